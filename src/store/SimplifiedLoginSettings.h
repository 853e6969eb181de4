// The two installation settings of the simplified login: the passphrase
// and the Base64 salt from which its cipher key is derived.
//
// They are fixed for an installation (changing either makes a stored
// simplified password unreadable) and not user input, so they are not in
// the settings store. An installation that wants its own values puts a
// file "simplified-login.json" into the data folder, e.g.
//   {"Password": "…39 characters…", "Salt": "16 Base64 characters"}
// (mode 0600), and the app or tool calls LoadInstallation(dataFolder) at
// start-up, before the first login. Missing file or members: the defaults.
// A file that is there but cannot be used (damaged, unreadable, a link,
// not a regular file, over 4 KiB) makes the simplified login unavailable
// and logs an error (never the values): falling back to the published
// defaults would store the administrator password under a key anyone
// knows. A file others may read is tightened to 0600, as the database is.
#pragma once

#include "platform/base/Secret.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kwo {

class SimplifiedLoginSettings {
public:
    static constexpr std::string_view mcDefaultPassword = "qwernmkl57264,zäpyht3vbcnmvqwertzhgtklx";
    static constexpr std::string_view mcDefaultSalt = "plokijuhzgtfRQ7t";
    static constexpr std::string_view mcFileName = "simplified-login.json";

    SimplifiedLoginSettings();
    SimplifiedLoginSettings(std::string_view password, std::string_view salt);
    SimplifiedLoginSettings(SimplifiedLoginSettings&&) noexcept = default;
    SimplifiedLoginSettings& operator=(SimplifiedLoginSettings&&) noexcept = default;

    std::string_view Password() const { return mPassword.View(); }
    const std::string& Salt() const { return mSalt; }

    // The settings in force in the current app; the defaults until Install
    // or LoadInstallation.
    static const SimplifiedLoginSettings& Current();
    // Installs usable settings (the simplified login is available again).
    static void Install(SimplifiedLoginSettings settings);
    // Reads the installation file of the data folder into Current(); false,
    // and the simplified login unavailable, when the file exists but cannot
    // be used.
    [[nodiscard]] static bool LoadInstallation(const std::filesystem::path& dataFolder);
    // False after LoadInstallation met an unusable file: then no simplified
    // password is kept, read or offered.
    static bool IsAvailable();
    [[nodiscard]] static std::optional<SimplifiedLoginSettings> Parse(std::string_view json);

private:
    platform::SecretString mPassword;
    std::string mSalt;
};

} // namespace kwo
