// The quick way to see the app: a scripted walk, headless, through every
// page of the main scene with sample data in a temporary data folder,
// writing one PNG per page (named after the page, e.g.
// "ChangeAdminPasswordPage.png", and "AdminLoginPage-Warten.png" for a
// state of it) into DIR/portrait and DIR/landscape.
//
//   kwopin --tour /tmp/kwopin-tour
//
// The passwords and device keys of the walk are samples made up for it;
// nothing of the user's own data folder is touched.
#pragma once

#include "util/LanguageId.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kwo {

struct TourResult {
    std::vector<std::filesystem::path> mWritten;
    // Steps that did not end where the script expected (the walk goes on).
    std::vector<std::string> mProblems;
};

// With a language the walk's pages show it (--ui-language); without, the
// app's own start language (German).
TourResult RunTour(const std::filesystem::path& outDir, std::optional<LanguageId> uiLanguage = std::nullopt);

} // namespace kwo
