/*
 * Counts the users of SDL, SDL_ttf and SDL_image: the first Acquire starts the libraries and the
 * last Release stops them, with a second count for the video subsystem. A failed Acquire takes no
 * reference, so only a successful one is to be paired with Release, using the same video flag.
 */
#include "platform/render/SdlLibrary.h"

#include "platform/base/Log.h"
#include "platform/render/FontCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <string>

namespace kwo::platform {

namespace {
int gRefs = 0;
int gVideoRefs = 0;
} // namespace

bool SdlLibrary::Acquire(bool video)
{
    if (gRefs == 0) {
        if (SDL_Init(0) != 0) {
            Log::Error(std::string("SDL_Init failed: ") + SDL_GetError());
            return false;
        }
        if (TTF_Init() != 0) {
            Log::Error(std::string("TTF_Init failed: ") + TTF_GetError());
            SDL_Quit();
            return false;
        }
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    }
    if (video && gVideoRefs == 0) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            Log::Error(std::string("SDL video unavailable: ") + SDL_GetError());
            // Without earlier references this very call started the libraries, so it stops them
            // again; otherwise others still use them.
            if (gRefs == 0) {
                IMG_Quit();
                TTF_Quit();
                SDL_Quit();
            }
            return false;
        }
    }
    ++gRefs;
    if (video)
        ++gVideoRefs;
    return true;
}

void SdlLibrary::Release(bool video)
{
    if (video && gVideoRefs > 0 && --gVideoRefs == 0)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (gRefs > 0 && --gRefs == 0) {
        // Fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
        FontCache::CloseAll();
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
    }
}

bool SdlLibrary::VideoAvailable()
{
    return gVideoRefs > 0;
}

} // namespace kwo::platform
