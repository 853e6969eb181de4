/*
 * Lets RunTour write its pictures into a folder of this process, once without a language and once
 * in English, and checks the outcome. Reported problems become test failures, and each expected
 * picture must exist under its orientation and page name. The folder is removed before and after
 * the run, so old pictures cannot satisfy the checks.
 */
#include "app/Tour.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace kwo::test {
namespace {

// The walk also reports every text on a page that is not in the page's
// language, so an English walk without problems is a fully translated app.
class TourTest : public ::testing::TestWithParam<std::optional<LanguageId>> { };

TEST_P(TourTest, WalksEveryPageInBothOrientationsAndWritesItsPictures)
{
    const auto dir
        = std::filesystem::temp_directory_path() / ("kwopin-tour-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const TourResult result = RunTour(dir, GetParam());
    // ADD_FAILURE does not stop the test, so one run shows all problems and still checks the
    // pictures.
    for (const auto& problem : result.mProblems)
        ADD_FAILURE() << problem;

    std::set<std::string> written;
    for (const auto& p : result.mWritten) {
        EXPECT_GT(std::filesystem::file_size(p), 1000u) << p;
        // Keeps the last two path parts, such as "portrait/SettingsPage.png", to match the names
        // built below.
        written.insert(p.parent_path().filename().string() + "/" + p.filename().string());
    }
    // Two orientations times 22 names make 44 required pictures; additional ones are accepted.
    for (const char* orientation : {"portrait", "landscape"})
        for (const char* page : {"AdminLoginPage", "UserLoginPage", "ChangeAdminPasswordPage",
                 "ChangeUserPasswordPage", "DeviceInfoListPage", "CodeInfoPage", "SettingsPage",
                 "SimplifiedLoginPage", "AdminPasswordPanel", "AdminLoginPage-Warten",
                 "StartPermissionDialog", "DeviceInfoListPage-Leer", "CodeInfoPage-Abgelaufen",
                 "CodeInfoPage-Fehler", "SettingsPage-PasswortGeaendert", "EditDeviceListPage",
                 "EditDevicePage", "QRCodeScannerPage", "NewDevicePage", "SendDeviceListPage-Auswahl",
                 "QRCodeSendDataPage", "QRCodeReceiveDataPage-Teilweise"}) {
            const std::string name = std::string(orientation) + "/" + page + ".png";
            EXPECT_TRUE(written.count(name)) << name;
        }
    std::filesystem::remove_all(dir);
}

// The suffix becomes part of the test name, where GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Languages, TourTest, ::testing::Values(std::nullopt, LanguageId::English),
    [](const auto& info) { return info.param ? std::string("English") : std::string("AppLanguage"); });

} // namespace
} // namespace kwo::test
