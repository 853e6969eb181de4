#include "platform/device/OS.h"

#include "platform/base/AppContext.h"
#include "platform/base/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <thread>

extern char** environ;

namespace kwo::platform {

namespace {
struct State {
    std::set<std::string, std::less<>> schemes{"http", "https"};
    OS::Opener opener;
};
State& S()
{
    return AppContext::Current().Get<State>();
}

constexpr size_t kMaxUrlLength = 8192;

bool LaunchXdgOpen(const std::string& url)
{
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reap it in the background so no zombie is left; the handler's exit
    // status says nothing the app could act on.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
} // namespace

bool OS::IsOpenableUrl(std::string_view url)
{
    if (url.empty() || url.size() > kMaxUrlLength)
        return false;
    // Control characters and spaces have no place in a URL and would let a
    // handler split it into something else.
    if (std::any_of(url.begin(), url.end(),
            [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
        return false;
    const size_t colon = url.find(':');
    // A scheme starts with a letter, which also keeps the argument from
    // reading as an option to xdg-open.
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!S().schemes.contains(scheme))
        return false;
    // A web URL needs a host after "//".
    if (scheme == "http" || scheme == "https")
        return url.substr(colon).rfind("://", 0) == 0 && url.size() > colon + 3;
    return true;
}

bool OS::OpenUrl(std::string_view url)
{
    if (!IsOpenableUrl(url)) {
        Log::Warning("OpenUrl refused a URL with a scheme that is not allowed or with invalid characters");
        return false;
    }
    const std::string text(url);
    if (S().opener)
        return S().opener(text);
    return LaunchXdgOpen(text);
}

void OS::AllowUrlScheme(std::string_view scheme)
{
    std::string s;
    for (char c : scheme)
        s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "file" || s == "javascript" || s == "data" || s.empty())
        return;
    S().schemes.insert(std::move(s));
}

void OS::SetUrlOpener(Opener opener)
{
    S().opener = std::move(opener);
}

void OS::Reset()
{
    S() = State{};
}

} // namespace kwo::platform
