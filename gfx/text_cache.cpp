/*
 * Keeps blended text by font, colour and string, so a repeated request costs a hash lookup. On a
 * miss cachedText renders the text, stores it and has findRuns scan its pixels once for the
 * stretches worth blending. The returned pointer belongs to the map and dies at the next clear,
 * which a later miss can trigger.
 */
#include "gfx/text_cache.h"

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

namespace {

struct TextKey {
    TTF_Font* font;
    Uint32 rgb;
    std::string text;
    bool operator==(const TextKey& o) const { return font == o.font && rgb == o.rgb && text == o.text; }
};
struct TextKeyHash {
    size_t operator()(const TextKey& k) const {
        return std::hash<std::string>()(k.text) ^ (std::hash<const void*>()(k.font) * 31) ^ k.rgb;
    }
};

constexpr size_t TextCacheLimit = 512;
std::unordered_map<TextKey, CachedText, TextKeyHash> textCache;

// SDL_ttf's blended text: one colour, 8-bit alpha, ARGB 8888.
bool isArgb8888(const SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    return f->BytesPerPixel == 4 && f->Amask == 0xFF000000u && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
           f->Bmask == 0x000000FFu;
}

// Gaps this short inside a row are taken into the run (as pixels that change nothing):
// fewer, longer runs cost less than many short ones.
constexpr int RunGap = 6;

void findRuns(CachedText& t) {
    SDL_Surface* s = t.rendering.get();
    if (!isArgb8888(s) || SDL_MUSTLOCK(s)) return;
    for (int y = 0; y < s->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        auto covered = [row](int x) { return (row[x] >> 27) != 0; };
        for (int x = 0; x < s->w;) {
            if (!covered(x)) {
                ++x;
                continue;
            }
            if (!t.hasRuns) {
                const Uint32 p = row[x];
                // Green goes to bits 21-26, red to 11-15, blue to 0-4: the space between lets one
                // multiplication by a 5-bit alpha scale all three without overlap.
                t.colour = ((p & 0xfc00) << 11) + (p >> 8 & 0xf800) + (p >> 3 & 0x1f);
                t.hasRuns = true;
            }
            // The run ends where the next covered pixel is more than a short gap away.
            int end = x + 1, gap = 0;
            // Six clear pixels between covered ones are bridged, seven split the run; a trailing
            // gap is left out because end moves only on a covered pixel.
            for (int i = x + 1; i < s->w && gap <= RunGap; ++i) {
                if (covered(i)) end = i + 1, gap = 0;
                else ++gap;
            }
            t.runs.push_back({Sint16(x), Sint16(y), Sint16(end - x), int(t.alpha.size())});
            for (; x < end; ++x) {
                const Uint32 a = row[x] >> 27;
                t.alpha.push_back(Uint8(a));
                // Full alpha skips the multiplication, which would darken it: 31 * 31 >> 5 is 30.
                const Uint32 onBlack = a == 31 ? t.colour : (t.colour * a >> 5) & 0x07e0f81f;
                t.overBlack.push_back(Uint16(onBlack | onBlack >> 16));
            }
        }
    }
}

}  // namespace

CachedText* cachedText(TTF_Font* font, const char* text, int r, int g, int b) {
    if (!font || !text || !*text) return nullptr;
    TextKey key{font, Uint32(r << 16 | g << 8 | b), text};
    auto found = textCache.find(key);
    // A failed rendering stays as an empty entry, so it is not tried again until a clear.
    if (found != textCache.end()) return found->second.rendering ? &found->second : nullptr;
    // Clearing must come before the insertion below, or t would dangle.
    if (textCache.size() >= TextCacheLimit) clearTextCache();
    SDL_Color colour{Uint8(r), Uint8(g), Uint8(b), 0};
    CachedText& t = textCache[std::move(key)];
    t.rendering.reset(TTF_RenderText_Blended(font, text, colour));
    if (!t.rendering) return nullptr;
    findRuns(t);
    return &t;
}

void clearTextCache() {
    textCache.clear();
}
