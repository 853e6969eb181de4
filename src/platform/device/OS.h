// Opening a URL with the desktop's handler (xdg-open), as the phone hands a
// URL to the browser or another app. Only http, https and schemes the app
// registered with AllowUrlScheme (its own app scheme) are opened: a file:,
// javascript: or other scheme is refused, so text that reaches a URL cannot
// make the desktop open local files or programs. xdg-open is started
// without a shell, the URL as one argument. The allowed schemes and the
// launcher are the current app's (AppContext).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kwo::platform {

class OS {
public:
    // False when refused or the handler could not be started.
    static bool OpenUrl(std::string_view url);
    // Whether OpenUrl would pass the URL on.
    static bool IsOpenableUrl(std::string_view url);
    // Lower-case scheme without "://", e.g. "kwopin".
    static void AllowUrlScheme(std::string_view scheme);

    // Replaces the launcher (tests and the headless harness record the URL
    // instead of starting a browser); an empty function restores xdg-open.
    using Opener = std::function<bool(const std::string& url)>;
    static void SetUrlOpener(Opener opener);
    // Back to the defaults: http/https only, xdg-open.
    static void Reset();
};

} // namespace kwo::platform
