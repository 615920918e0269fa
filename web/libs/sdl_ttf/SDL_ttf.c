/* The part of SDL_ttf 2.0.11 that a 16-bit SDL 1.2 game needs in the page, for Debian's
 * SDL_ttf.h: opening scalable fonts, their metrics, TTF_Size* and the Blended renderers.
 *
 * Debian's package registry here does not serve the sdl-ttf2.0 source package, so this file
 * stands in for it. It lays text out by SDL_ttf 2.0.11's rules (FreeType's glyphs hinted
 * with FT_LOAD_DEFAULT and rendered in 8-bit grey, whole-pixel metrics rounded as SDL_ttf
 * rounds them, kerning in whole pixels, the surface `maxx` wide and the font's height
 * tall, filled with the colour at alpha 0, coverage ORed into the alpha byte), so that its
 * surfaces equal the desktop's byte for byte; web/proof checks that against Debian's
 * library. Normal style only: bold, italic, underline, strike-through and outlines are
 * accepted by TTF_SetFontStyle/TTF_SetFontOutline and not drawn. Whatever is not here is
 * left out on purpose, so that a program using it fails to link rather than draws otherwise. */
#include <string.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "SDL.h"
#include "SDL_ttf.h"

#define FT_FLOOR(X) (((X) & -64) / 64)
#define FT_CEIL(X) ((((X) + 63) & -64) / 64)

typedef struct {
	int known;
	FT_UInt index;
	int minx, maxx, miny, maxy, yoffset, advance;
	int width, rows, pitch; /* the grey pixmap */
	unsigned char *pixels;
} Glyph;

struct _TTF_Font {
	FT_Face face;
	unsigned char *file; /* the face reads from it */
	int height, ascent, descent, lineskip;
	int style, outline, kerning, hinting;
	Glyph cache[256];
	Glyph other; /* a character beyond Latin-1, kept until the next one */
	Uint16 otherChar;
};

static FT_Library library;
static int initCount;

static void setFreeTypeError(const char *what, FT_Error error)
{
	SDL_SetError("%s: FreeType error %d", what, (int)error);
}

const SDL_version *TTF_Linked_Version(void)
{
	static SDL_version linked;
	SDL_TTF_VERSION(&linked);
	return &linked;
}

void TTF_ByteSwappedUNICODE(int swapped)
{
	(void)swapped;
}

int TTF_Init(void)
{
	if (initCount == 0) {
		FT_Error error = FT_Init_FreeType(&library);
		if (error) {
			setFreeTypeError("Couldn't init FreeType engine", error);
			return -1;
		}
	}
	++initCount;
	return 0;
}

int TTF_WasInit(void)
{
	return initCount;
}

void TTF_Quit(void)
{
	if (initCount && --initCount == 0) {
		FT_Done_FreeType(library);
		library = NULL;
	}
}

static void forgetGlyph(Glyph *glyph)
{
	SDL_free(glyph->pixels);
	SDL_memset(glyph, 0, sizeof *glyph);
}

TTF_Font *TTF_OpenFontIndexRW(SDL_RWops *src, int freesrc, int ptsize, long index)
{
	TTF_Font *font;
	FT_Face face;
	FT_Error error;
	Sint64 size;
	int i;

	if (!initCount) {
		SDL_SetError("Library not initialized");
		if (src && freesrc) SDL_RWclose(src);
		return NULL;
	}
	if (!src) {
		SDL_SetError("Passed a NULL font source");
		return NULL;
	}
	font = (TTF_Font *)SDL_malloc(sizeof *font);
	if (!font) {
		SDL_OutOfMemory();
		if (freesrc) SDL_RWclose(src);
		return NULL;
	}
	SDL_memset(font, 0, sizeof *font);

	/* The whole file in memory: FreeType reads it from there. */
	size = SDL_RWseek(src, 0, RW_SEEK_END);
	SDL_RWseek(src, 0, RW_SEEK_SET);
	font->file = size > 0 ? (unsigned char *)SDL_malloc((size_t)size) : NULL;
	if (!font->file || SDL_RWread(src, font->file, 1, (int)size) != (int)size) {
		SDL_SetError("Couldn't read the font");
		if (freesrc) SDL_RWclose(src);
		SDL_free(font->file);
		SDL_free(font);
		return NULL;
	}
	if (freesrc) SDL_RWclose(src);

	error = FT_New_Memory_Face(library, font->file, (FT_Long)size, index, &font->face);
	if (error) {
		setFreeTypeError("Couldn't load font file", error);
		SDL_free(font->file);
		SDL_free(font);
		return NULL;
	}
	face = font->face;

	/* A Unicode character map, as SDL_ttf picks it. */
	for (i = 0; i < face->num_charmaps; ++i) {
		FT_CharMap charmap = face->charmaps[i];
		if ((charmap->platform_id == 3 && charmap->encoding_id == 1) ||
		    (charmap->platform_id == 3 && charmap->encoding_id == 0) ||
		    (charmap->platform_id == 2 && charmap->encoding_id == 1) ||
		    charmap->platform_id == 0) {
			FT_Set_Charmap(face, charmap);
			break;
		}
	}

	if (!FT_IS_SCALABLE(face)) {
		SDL_SetError("Only scalable fonts are supported here");
		TTF_CloseFont(font);
		return NULL;
	}
	error = FT_Set_Char_Size(face, 0, ptsize * 64, 0, 0);
	if (error) {
		setFreeTypeError("Couldn't set font size", error);
		TTF_CloseFont(font);
		return NULL;
	}
	{
		const FT_Fixed scale = face->size->metrics.y_scale;
		font->ascent = FT_CEIL(FT_MulFix(face->ascender, scale));
		font->descent = FT_CEIL(FT_MulFix(face->descender, scale));
		font->height = font->ascent - font->descent + /* baseline */ 1;
		font->lineskip = FT_CEIL(FT_MulFix(face->height, scale));
	}
	font->style = TTF_STYLE_NORMAL;
	font->kerning = 1;
	font->hinting = TTF_HINTING_NORMAL;
	return font;
}

TTF_Font *TTF_OpenFontRW(SDL_RWops *src, int freesrc, int ptsize)
{
	return TTF_OpenFontIndexRW(src, freesrc, ptsize, 0);
}

TTF_Font *TTF_OpenFontIndex(const char *file, int ptsize, long index)
{
	SDL_RWops *rw = SDL_RWFromFile(file, "rb");
	return rw ? TTF_OpenFontIndexRW(rw, 1, ptsize, index) : NULL;
}

TTF_Font *TTF_OpenFont(const char *file, int ptsize)
{
	return TTF_OpenFontIndex(file, ptsize, 0);
}

void TTF_CloseFont(TTF_Font *font)
{
	int i;
	if (!font) return;
	for (i = 0; i < 256; ++i) forgetGlyph(&font->cache[i]);
	forgetGlyph(&font->other);
	if (font->face) FT_Done_Face(font->face);
	SDL_free(font->file);
	SDL_free(font);
}

int TTF_GetFontStyle(const TTF_Font *font) { return font->style; }
void TTF_SetFontStyle(TTF_Font *font, int style) { font->style = style; }
int TTF_GetFontOutline(const TTF_Font *font) { return font->outline; }
void TTF_SetFontOutline(TTF_Font *font, int outline) { font->outline = outline; }
int TTF_GetFontHinting(const TTF_Font *font) { return font->hinting; }
int TTF_GetFontKerning(const TTF_Font *font) { return font->kerning; }
void TTF_SetFontKerning(TTF_Font *font, int allowed) { font->kerning = allowed; }
int TTF_FontHeight(const TTF_Font *font) { return font->height; }
int TTF_FontAscent(const TTF_Font *font) { return font->ascent; }
int TTF_FontDescent(const TTF_Font *font) { return font->descent; }
int TTF_FontLineSkip(const TTF_Font *font) { return font->lineskip; }
long TTF_FontFaces(const TTF_Font *font) { return font->face->num_faces; }
int TTF_FontFaceIsFixedWidth(const TTF_Font *font) { return FT_IS_FIXED_WIDTH(font->face); }
char *TTF_FontFaceFamilyName(const TTF_Font *font) { return font->face->family_name; }
char *TTF_FontFaceStyleName(const TTF_Font *font) { return font->face->style_name; }

void TTF_SetFontHinting(TTF_Font *font, int hinting)
{
	int i;
	font->hinting = hinting;
	for (i = 0; i < 256; ++i) forgetGlyph(&font->cache[i]);
	forgetGlyph(&font->other);
}

static int loadFlags(const TTF_Font *font)
{
	switch (font->hinting) {
	case TTF_HINTING_LIGHT: return FT_LOAD_TARGET_LIGHT;
	case TTF_HINTING_MONO: return FT_LOAD_TARGET_MONO;
	case TTF_HINTING_NONE: return FT_LOAD_NO_HINTING;
	default: return FT_LOAD_DEFAULT;
	}
}

/* The glyph of `ch` with its metrics and its grey pixmap, or NULL (SDL_GetError says why). */
static Glyph *findGlyph(TTF_Font *font, Uint16 ch)
{
	FT_Face face = font->face;
	FT_GlyphSlot slot;
	FT_Glyph_Metrics *metrics;
	FT_Bitmap *bitmap;
	FT_Error error;
	Glyph *glyph;
	int row;

	if (ch < 256) {
		glyph = &font->cache[ch];
	} else {
		glyph = &font->other;
		if (glyph->known && font->otherChar != ch) forgetGlyph(glyph);
		font->otherChar = ch;
	}
	if (glyph->known) return glyph;

	glyph->index = FT_Get_Char_Index(face, ch);
	error = FT_Load_Glyph(face, glyph->index, loadFlags(font));
	if (error) {
		setFreeTypeError("Couldn't find glyph", error);
		return NULL;
	}
	slot = face->glyph;
	metrics = &slot->metrics;
	glyph->minx = FT_FLOOR(metrics->horiBearingX);
	glyph->maxx = glyph->minx + FT_CEIL(metrics->width);
	glyph->maxy = FT_FLOOR(metrics->horiBearingY);
	glyph->miny = glyph->maxy - FT_CEIL(metrics->height);
	glyph->yoffset = font->ascent - glyph->maxy;
	glyph->advance = FT_CEIL(metrics->horiAdvance);

	error = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
	if (error) {
		setFreeTypeError("Couldn't render glyph", error);
		return NULL;
	}
	bitmap = &slot->bitmap;
	glyph->width = (int)bitmap->width;
	glyph->rows = (int)bitmap->rows;
	glyph->pitch = bitmap->pitch < 0 ? -bitmap->pitch : bitmap->pitch;
	glyph->pixels = NULL;
	if (glyph->rows > 0 && glyph->pitch > 0) {
		glyph->pixels = (unsigned char *)SDL_malloc((size_t)glyph->pitch * glyph->rows);
		if (!glyph->pixels) {
			SDL_OutOfMemory();
			return NULL;
		}
		/* Coverage as 0..255 whatever the bitmap's depth (an embedded bitmap may be mono). */
		for (row = 0; row < glyph->rows; ++row) {
			const unsigned char *from = bitmap->buffer + row * bitmap->pitch;
			unsigned char *to = glyph->pixels + row * glyph->pitch;
			int col;
			switch (bitmap->pixel_mode) {
			case FT_PIXEL_MODE_MONO:
				for (col = 0; col < glyph->width && col < glyph->pitch; ++col)
					to[col] = (from[col >> 3] & (0x80 >> (col & 7))) ? 0xFF : 0;
				break;
			case FT_PIXEL_MODE_GRAY2:
				for (col = 0; col < glyph->width && col < glyph->pitch; ++col)
					to[col] = (unsigned char)(((from[col >> 2] >> (6 - 2 * (col & 3))) & 3) * 0x55);
				break;
			case FT_PIXEL_MODE_GRAY4:
				for (col = 0; col < glyph->width && col < glyph->pitch; ++col)
					to[col] = (unsigned char)(((from[col >> 1] >> (4 - 4 * (col & 1))) & 15) * 0x11);
				break;
			default:
				memcpy(to, from, (size_t)glyph->pitch);
				break;
			}
		}
	}
	glyph->known = 1;
	return glyph;
}

/* One UCS-2 character of UTF-8 text, as SDL_ttf reads it (bad bytes become U+FFFD). */
static Uint16 nextUtf8(const char **text, size_t *left)
{
	const Uint8 *p = (const Uint8 *)*text;
	Uint32 ch = 0xFFFD;
	size_t take = 1;
	if (p[0] < 0x80) {
		ch = p[0];
	} else if (p[0] >= 0xC0 && p[0] < 0xE0 && *left >= 2 && (p[1] & 0xC0) == 0x80) {
		ch = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
		take = 2;
	} else if (p[0] >= 0xE0 && p[0] < 0xF0 && *left >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
		ch = ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
		take = 3;
	} else if (p[0] >= 0xF0 && *left >= 4) {
		take = 4;
	}
	*text += take;
	*left -= take;
	return (Uint16)ch;
}

static int isByteOrderMark(Uint16 ch)
{
	return ch == UNICODE_BOM_NATIVE || ch == UNICODE_BOM_SWAPPED;
}

int TTF_SizeUTF8(TTF_Font *font, const char *text, int *w, int *h)
{
	const int useKerning = FT_HAS_KERNING(font->face) && font->kerning;
	FT_UInt previous = 0;
	size_t left = SDL_strlen(text);
	int x = 0, minx = 0, maxx = 0;

	while (left > 0) {
		const Uint16 ch = nextUtf8(&text, &left);
		Glyph *glyph;
		int z;
		if (isByteOrderMark(ch)) continue;
		glyph = findGlyph(font, ch);
		if (!glyph) return -1;
		if (useKerning && previous && glyph->index) {
			FT_Vector delta;
			FT_Get_Kerning(font->face, previous, glyph->index, FT_KERNING_DEFAULT, &delta);
			x += delta.x >> 6;
		}
		z = x + glyph->minx;
		if (minx > z) minx = z;
		z = x + (glyph->advance > glyph->maxx ? glyph->advance : glyph->maxx);
		if (maxx < z) maxx = z;
		x += glyph->advance;
		previous = glyph->index;
	}
	/* SDL_ttf's sizes: ink reaching left of the pen widens the text (the renderer moves it
	 * right by as much), and the height is the font's. */
	if (w) *w = maxx - minx;
	if (h) *h = font->height;
	return 0;
}

/* Latin-1 to UTF-8, for the TTF_*Text calls. The caller frees the result. */
static char *latin1ToUtf8(const char *text)
{
	const size_t n = SDL_strlen(text);
	char *utf8 = (char *)SDL_malloc(2 * n + 1);
	char *to = utf8;
	const Uint8 *from = (const Uint8 *)text;
	if (!utf8) {
		SDL_OutOfMemory();
		return NULL;
	}
	for (; *from; ++from) {
		if (*from < 0x80) {
			*to++ = (char)*from;
		} else {
			*to++ = (char)(0xC0 | (*from >> 6));
			*to++ = (char)(0x80 | (*from & 0x3F));
		}
	}
	*to = '\0';
	return utf8;
}

int TTF_SizeText(TTF_Font *font, const char *text, int *w, int *h)
{
	char *utf8 = latin1ToUtf8(text);
	int status;
	if (!utf8) return -1;
	status = TTF_SizeUTF8(font, utf8, w, h);
	SDL_free(utf8);
	return status;
}

SDL_Surface *TTF_RenderUTF8_Blended(TTF_Font *font, const char *text, SDL_Color fg)
{
	const int useKerning = FT_HAS_KERNING(font->face) && font->kerning;
	const Uint32 pixel = ((Uint32)fg.r << 16) | ((Uint32)fg.g << 8) | fg.b;
	FT_UInt previous = 0;
	SDL_Surface *surface;
	Uint32 *end;
	size_t left;
	int width, height, xstart = 0, first = 1;

	if (TTF_SizeUTF8(font, text, &width, &height) < 0 || !width) {
		SDL_SetError("Text has zero width");
		return NULL;
	}
	surface = SDL_AllocSurface(SDL_SWSURFACE, width, height, 32,
	                           0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
	if (!surface) return NULL;
	end = (Uint32 *)surface->pixels + surface->pitch / 4 * surface->h;
	SDL_FillRect(surface, NULL, pixel); /* the colour everywhere, at alpha 0 */

	left = SDL_strlen(text);
	while (left > 0) {
		const Uint16 ch = nextUtf8(&text, &left);
		Glyph *glyph;
		int row, columns;
		if (isByteOrderMark(ch)) continue;
		glyph = findGlyph(font, ch);
		if (!glyph) {
			SDL_FreeSurface(surface);
			return NULL;
		}
		/* FreeType may report a pixmap wider than the glyph's box. */
		columns = glyph->width;
		if (columns > glyph->maxx - glyph->minx) columns = glyph->maxx - glyph->minx;
		if (useKerning && previous && glyph->index) {
			FT_Vector delta;
			FT_Get_Kerning(font->face, previous, glyph->index, FT_KERNING_DEFAULT, &delta);
			xstart += delta.x >> 6;
		}
		/* A first glyph that reaches left of the pen moves the text right. */
		if (first && glyph->minx < 0) xstart -= glyph->minx;
		first = 0;
		for (row = 0; row < glyph->rows; ++row) {
			const Uint8 *from = glyph->pixels + glyph->pitch * row;
			Uint32 *to;
			int col;
			if (row + glyph->yoffset < 0 || row + glyph->yoffset >= surface->h) continue;
			to = (Uint32 *)surface->pixels + (row + glyph->yoffset) * surface->pitch / 4 + xstart + glyph->minx;
			for (col = columns; col > 0 && to < end; --col) *to++ |= pixel | ((Uint32)*from++ << 24);
		}
		xstart += glyph->advance;
		previous = glyph->index;
	}
	return surface;
}

SDL_Surface *TTF_RenderText_Blended(TTF_Font *font, const char *text, SDL_Color fg)
{
	char *utf8 = latin1ToUtf8(text);
	SDL_Surface *surface;
	if (!utf8) return NULL;
	surface = TTF_RenderUTF8_Blended(font, utf8, fg);
	SDL_free(utf8);
	return surface;
}
