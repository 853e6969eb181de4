/*
 * Runs the app's tour once into an empty temporary folder and checks that it reported no problem
 * and wrote the expected picture for each listed page in both orientations.
 */
#include "app/Tour.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace kwo::test {
namespace {

TEST(TourTest, WalksEveryPageInBothOrientationsAndWritesItsPictures)
{
    // The process id in the folder name keeps test runs at the same time out of each other's
    // pictures.
    const auto dir
        = std::filesystem::temp_directory_path() / ("kwopin-tour-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const TourResult result = RunTour(dir);
    for (const auto& problem : result.mProblems)
        ADD_FAILURE() << problem;

    std::set<std::string> written;
    // Keeps only the orientation folder and the file name, for example portrait/CodeInfoPage.png,
    // so the lookup below does not depend on the temporary path. A picture of 1000 bytes or fewer
    // fails as empty or cut short.
    for (const auto& p : result.mWritten) {
        EXPECT_GT(std::filesystem::file_size(p), 1000u) << p;
        written.insert(p.parent_path().filename().string() + "/" + p.filename().string());
    }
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

} // namespace
} // namespace kwo::test
