/* The PNG part of SDL_image 1.2.12 for the page, for Debian's SDL_image.h: IMG_Load and
 * its RWops forms for PNG files, decoded by libpng.
 *
 * Debian's package registry here does not serve the sdl-image1.2 source package, so this
 * file stands in for it. It makes the surfaces SDL_image 1.2.12 makes, so that a program
 * converting them to its screen's format gets the desktop's pixels: 8-bit palettized for
 * palette and grey images (a grey ramp for grey), 24-bit RGB or 32-bit RGBA with the bytes
 * in R, G, B, A order otherwise, 16-bit channels cut to 8; a colour key for a single fully
 * transparent palette entry or a tRNS colour, full alpha for any other transparency. Other
 * image formats fail with "Unsupported image format". web/proof checks the pixels against
 * Debian's library. */
#include <png.h>
#include <setjmp.h>

#include "SDL.h"
#include "SDL_image.h"

const SDL_version *IMG_Linked_Version(void)
{
	static SDL_version linked;
	SDL_IMAGE_VERSION(&linked);
	return &linked;
}

int IMG_Init(int flags)
{
	return flags & IMG_INIT_PNG;
}

void IMG_Quit(void)
{
}

int IMG_isPNG(SDL_RWops *src)
{
	unsigned char magic[4];
	int start, is = 0;
	if (!src) return 0;
	start = SDL_RWtell(src);
	if (SDL_RWread(src, magic, 1, sizeof magic) == sizeof magic)
		is = magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G';
	SDL_RWseek(src, start, RW_SEEK_SET);
	return is;
}

static void readFromRWops(png_structp png, png_bytep area, png_size_t size)
{
	SDL_RWops *src = (SDL_RWops *)png_get_io_ptr(png);
	if (SDL_RWread(src, area, (int)size, 1) != 1) png_error(png, "Read error");
}

SDL_Surface *IMG_LoadPNG_RW(SDL_RWops *src)
{
	int start;
	png_structp png = NULL;
	png_infop info = NULL;
	png_uint_32 width, height;
	int depth, colorType, channels, row, colorKey = -1;
	png_color_16 *transparentColour = NULL;
	/* Set after setjmp: volatile, as a longjmp would leave them undefined otherwise. */
	volatile Uint32 Rmask = 0, Gmask = 0, Bmask = 0, Amask = 0;
	SDL_Surface *volatile surface = NULL;
	png_bytep *volatile rows = NULL;

	if (!src) return NULL;
	start = SDL_RWtell(src);

	png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
	if (png) info = png_create_info_struct(png);
	if (!png || !info) {
		IMG_SetError("Couldn't allocate memory for PNG file or incompatible PNG dll");
		goto failed;
	}
	if (setjmp(png_jmpbuf(png))) {
		IMG_SetError("Error reading the PNG file.");
		goto failed;
	}
	png_set_read_fn(png, src, readFromRWops);
	png_read_info(png, info);
	png_get_IHDR(png, info, &width, &height, &depth, &colorType, NULL, NULL, NULL);

	png_set_strip_16(png);
	png_set_packing(png);
	if (colorType == PNG_COLOR_TYPE_GRAY) png_set_expand(png);

	if (png_get_valid(png, info, PNG_INFO_tRNS)) {
		int count;
		png_bytep alphas;
		png_get_tRNS(png, info, &alphas, &count, &transparentColour);
		if (colorType == PNG_COLOR_TYPE_PALETTE) {
			/* A colour key when exactly one entry is transparent and the rest opaque. */
			int i, transparent = -1;
			for (i = 0; i < count; ++i) {
				if (alphas[i] == 0) {
					if (transparent >= 0) break;
					transparent = i;
				} else if (alphas[i] != 255) {
					break;
				}
			}
			if (i == count) colorKey = transparent;
			else png_set_expand(png);
		} else {
			colorKey = 0; /* mapped once the surface exists */
		}
	}
	if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);

	png_read_update_info(png, info);
	png_get_IHDR(png, info, &width, &height, &depth, &colorType, NULL, NULL, NULL);

	channels = png_get_channels(png, info);
	if (colorType != PNG_COLOR_TYPE_PALETTE) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
		Rmask = 0x000000FF;
		Gmask = 0x0000FF00;
		Bmask = 0x00FF0000;
		Amask = channels == 4 ? 0xFF000000 : 0;
#else
		const int shift = channels == 4 ? 0 : 8;
		Rmask = 0xFF000000 >> shift;
		Gmask = 0x00FF0000 >> shift;
		Bmask = 0x0000FF00 >> shift;
		Amask = 0x000000FF >> shift;
#endif
	}
	surface = SDL_AllocSurface(SDL_SWSURFACE, (int)width, (int)height, depth * channels,
	                           Rmask, Gmask, Bmask, Amask);
	if (!surface) {
		IMG_SetError("Out of memory");
		goto failed;
	}
	if (colorKey != -1) {
		if (colorType != PNG_COLOR_TYPE_PALETTE)
			colorKey = (int)SDL_MapRGB(surface->format, (Uint8)transparentColour->red,
			                           (Uint8)transparentColour->green, (Uint8)transparentColour->blue);
		SDL_SetColorKey(surface, SDL_SRCCOLORKEY, (Uint32)colorKey);
	}

	rows = (png_bytep *)SDL_malloc(sizeof(png_bytep) * height);
	if (!rows) {
		IMG_SetError("Out of memory");
		goto failed;
	}
	for (row = 0; row < (int)height; ++row)
		rows[row] = (png_bytep)surface->pixels + row * surface->pitch;
	png_read_image(png, rows);

	if (surface->format->palette) {
		SDL_Palette *palette = surface->format->palette;
		int i, count;
		png_colorp colours;
		if (colorType == PNG_COLOR_TYPE_GRAY) {
			palette->ncolors = 256;
			for (i = 0; i < 256; ++i) {
				palette->colors[i].r = palette->colors[i].g = palette->colors[i].b = (Uint8)i;
			}
		} else if (png_get_PLTE(png, info, &colours, &count) && count > 0) {
			palette->ncolors = count;
			for (i = 0; i < count; ++i) {
				palette->colors[i].r = colours[i].red;
				palette->colors[i].g = colours[i].green;
				palette->colors[i].b = colours[i].blue;
			}
		}
	}
	SDL_free(rows);
	png_destroy_read_struct(&png, &info, NULL);
	return surface;

failed:
	SDL_RWseek(src, start, RW_SEEK_SET);
	SDL_free(rows);
	if (surface) SDL_FreeSurface(surface);
	if (png) png_destroy_read_struct(&png, info ? &info : NULL, NULL);
	return NULL;
}

SDL_Surface *IMG_LoadTyped_RW(SDL_RWops *src, int freesrc, char *type)
{
	SDL_Surface *image = NULL;
	(void)type;
	if (!src) return NULL;
	if (IMG_isPNG(src)) image = IMG_LoadPNG_RW(src);
	else IMG_SetError("Unsupported image format");
	if (freesrc) SDL_RWclose(src);
	return image;
}

SDL_Surface *IMG_Load_RW(SDL_RWops *src, int freesrc)
{
	return IMG_LoadTyped_RW(src, freesrc, "");
}

SDL_Surface *IMG_Load(const char *file)
{
	SDL_RWops *src = SDL_RWFromFile(file, "rb");
	if (!src) return NULL;
	return IMG_LoadTyped_RW(src, 1, "");
}
