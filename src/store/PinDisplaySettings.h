// The installation setting of the PIN displays: the fixed identifier that
// opens every message written to a display. The display's firmware accepts
// only messages with the identifier it was built with, so an installation
// whose displays expect another one says so in a file "pin-display.json"
// in the data folder, beside the simplified-login settings:
//   {"UUID": "4B574F50-494E-4449-5350-4C4159303031"}
// The value is written in canonical form (8-4-4-4-12 hexadecimal digits),
// upper case; lower-case digits in the file are accepted and raised.
// Missing file or member: the default. A file that is there but unusable
// (damaged, not a canonical UUID, a link, over 4 KiB) keeps the default and
// LoadInstallation answers false, so the program can say so at start-up.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kwo {

class PinDisplaySettings {
public:
    static constexpr std::string_view mcDefaultUUID = "4B574F50-494E-4449-5350-4C4159303031";
    static constexpr std::string_view mcFileName = "pin-display.json";

    // The identifier in force in the current app.
    static const std::string& UUID();
    static void Install(std::string_view uuid);
    [[nodiscard]] static bool LoadInstallation(const std::filesystem::path& dataFolder);
    // The canonical upper-case form of a UUID text, or none.
    [[nodiscard]] static std::optional<std::string> CanonicalUUID(std::string_view text);
    // The identifier from the file's JSON text (default when not named), or none.
    [[nodiscard]] static std::optional<std::string> Parse(std::string_view json);
};

} // namespace kwo
