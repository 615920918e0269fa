/*
 * Looks up each pixel's colour in a table built on the first call, fills one static buffer and
 * gives the page that buffer's address, so the next frame overwrites it.
 */
#include "platform/web_canvas.h"

#include <emscripten.h>

namespace platform {

namespace {

constexpr int Width = 320, Height = 240;
Uint32 rgbaOf565[65536];
Uint32 canvas[Width * Height];

void makeWideningTable() {
    for (Uint32 p = 0; p < 65536; ++p) {
        const Uint32 r = ((p >> 11) & 31) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
        // Red takes the low byte, so WebAssembly's little-endian memory holds R, G, B, A.
        rgbaOf565[p] = r | g << 8 | b << 16 | 0xFF000000u;
    }
}

}  // namespace

void showOnPage(const SDL_Surface* screen) {
    if (!screen || screen->w != Width || screen->h != Height) return;
    // White widens to 0xFFFFFFFF, so zero here means the table is not built.
    if (rgbaOf565[0xFFFF] == 0) makeWideningTable();
    const Uint8* row = static_cast<const Uint8*>(screen->pixels);
    Uint32* out = canvas;
    for (int y = 0; y < Height; ++y, row += screen->pitch) {
        const Uint16* p = reinterpret_cast<const Uint16*>(row);
        for (int x = 0; x < Width; ++x) *out++ = rgbaOf565[p[x]];
    }
    EM_ASM({ if (Module.showFrame) Module.showFrame($0); }, canvas);
}

}  // namespace platform
