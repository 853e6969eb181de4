#include "store/SimplifiedLoginSettings.h"

#include "util/DebugScript.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

namespace kwo {

namespace {

SimplifiedLoginSettings& CurrentSettings()
{
    static SimplifiedLoginSettings settings;
    return settings;
}

} // namespace

SimplifiedLoginSettings::SimplifiedLoginSettings()
    : SimplifiedLoginSettings(mcDefaultPassword, mcDefaultSalt)
{
}

SimplifiedLoginSettings::SimplifiedLoginSettings(std::string_view password, std::string_view salt)
    : mPassword(password)
    , mSalt(salt)
{
}

const SimplifiedLoginSettings& SimplifiedLoginSettings::Current()
{
    return CurrentSettings();
}

void SimplifiedLoginSettings::Install(SimplifiedLoginSettings settings)
{
    CurrentSettings() = std::move(settings);
}

std::optional<SimplifiedLoginSettings> SimplifiedLoginSettings::Parse(std::string_view json)
{
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;
    std::string password(mcDefaultPassword);
    std::string salt(mcDefaultSalt);
    if (auto found = document.find("Password"); found != document.end()) {
        if (!found->is_string() || found->get_ref<const std::string&>().empty())
            return std::nullopt;
        password = found->get<std::string>();
    }
    if (auto found = document.find("Salt"); found != document.end()) {
        if (!found->is_string() || found->get_ref<const std::string&>().empty())
            return std::nullopt;
        salt = found->get<std::string>();
    }
    SimplifiedLoginSettings settings(password, salt);
    platform::Wipe(password);
    return settings;
}

bool SimplifiedLoginSettings::LoadInstallation(const std::filesystem::path& dataFolder)
{
    const auto path = dataFolder / mcFileName;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return true;
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto settings = in.bad() ? std::nullopt : Parse(text);
    platform::Wipe(text);
    if (!settings) {
        DebugScript::LogError(
            "Simplified-login settings file is damaged; using the defaults:", path.string());
        return false;
    }
    Install(std::move(*settings));
    return true;
}

} // namespace kwo
