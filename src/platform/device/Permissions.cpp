/*
 * Keeps a deny list and request counters per app: a permission counts as granted unless its name
 * is listed, so unknown names are granted too.
 */
#include "platform/device/Permissions.h"

#include "platform/base/AppContext.h"

#include <map>
#include <set>

namespace kwo::platform {

namespace {
struct State {
    std::set<std::string, std::less<>> denied;
    std::map<std::string, int, std::less<>> requests;
    bool grantOnRequest = false;
};
State& S()
{
    return AppContext::Current().Get<State>();
}
} // namespace

bool Permissions::Has(std::string_view name)
{
    return !S().denied.contains(name);
}

void Permissions::Request(std::string_view name)
{
    State& s = S();
    auto it = s.requests.find(name);
    if (it == s.requests.end())
        it = s.requests.emplace(std::string(name), 0).first;
    ++it->second;
    // Runs after counting, so the request is recorded either way. For a name that is not denied,
    // only the counter changes.
    if (s.grantOnRequest)
        Grant(name);
}

void Permissions::Deny(std::string_view name)
{
    S().denied.emplace(name);
}

// Removes the name from the deny list; granting one that is not there does nothing.
void Permissions::Grant(std::string_view name)
{
    auto& d = S().denied;
    if (auto it = d.find(name); it != d.end())
        d.erase(it);
}

void Permissions::SetGrantOnRequest(bool grant)
{
    S().grantOnRequest = grant;
}

int Permissions::RequestCount(std::string_view name)
{
    const auto& r = S().requests;
    const auto it = r.find(name);
    return it == r.end() ? 0 : it->second;
}

void Permissions::Reset()
{
    S() = State{};
}

} // namespace kwo::platform
