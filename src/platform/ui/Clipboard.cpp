/*
 * Both calls check on each use whether SDL video is available, and otherwise work on a string held
 * by the current AppContext.
 */
#include "platform/ui/Clipboard.h"

#include "platform/base/AppContext.h"
#include "platform/render/SdlLibrary.h"

#include <SDL.h>

namespace kwo::platform {

namespace {
// Without a desktop clipboard each app (phone) has its own.
struct LocalText {
    std::string text;
};
std::string& Local()
{
    return AppContext::Current().Get<LocalText>().text;
}
} // namespace

std::string Clipboard::Get()
{
    if (SdlLibrary::VideoAvailable()) {
        char* t = SDL_GetClipboardText();
        // SDL may return null, which becomes empty text, and the buffer must be copied before it
        // is freed.
        std::string out = t ? t : "";
        SDL_free(t);
        return out;
    }
    return Local();
}

void Clipboard::Set(std::string_view text)
{
    if (SdlLibrary::VideoAvailable()) {
        const std::string s(text);
        SDL_SetClipboardText(s.c_str());
        return;
    }
    Local() = std::string(text);
}

} // namespace kwo::platform
