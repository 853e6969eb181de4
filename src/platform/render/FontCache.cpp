#include "platform/render/FontCache.h"

#include "platform/base/Log.h"
#include "platform/render/SdlLibrary.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <map>

namespace kwo::platform {

namespace {
struct State {
    std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::map<std::pair<int, int>, TTF_Font*> open;
    bool reportedMissing = false;
};

// Never destroyed: the faces stay open until the library shuts down, and a
// cache torn down by static destruction would drop them unclosed.
State& S()
{
    static State* s = new State;
    return *s;
}
} // namespace

TTF_Font* FontCache::Get(FontWeight weight, int pixelSize)
{
    pixelSize = std::clamp(pixelSize, 1, 2000);
    auto key = std::make_pair(static_cast<int>(weight), pixelSize);
    auto& s = S();
    if (auto it = s.open.find(key); it != s.open.end())
        return it->second;
    if (!TTF_WasInit()) {
        // Layout measures text without any renderer (headless tests): the
        // cache then keeps the font library up for the rest of the process.
        if (!SdlLibrary::Acquire(false))
            return nullptr;
    }
    const std::string& path = weight == FontWeight::Bold ? s.bold : s.regular;
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
    if (!f) {
        if (!s.reportedMissing)
            Log::Error("font not available: " + path + ": " + TTF_GetError());
        s.reportedMissing = true;
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    s.open.emplace(key, f);
    return f;
}

void FontCache::CloseAll()
{
    for (auto& [key, f] : S().open)
        TTF_CloseFont(f);
    S().open.clear();
}

void FontCache::SetFontFile(FontWeight weight, std::string path)
{
    CloseAll();
    (weight == FontWeight::Bold ? S().bold : S().regular) = std::move(path);
}

} // namespace kwo::platform
