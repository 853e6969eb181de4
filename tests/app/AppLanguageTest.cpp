/*
 * Checks which language the app's texts appear in and where they come from. The first test parses
 * the packaged table on its own. The others seed a phone, boot it, let it settle or log in, and
 * then compare header and label texts by object name. Whatever is meant to decide the starting
 * language (system language, stored preference, run override, table file) is set before Boot.
 * Direct calls to app_language and Prefs are made inside a MakeCurrent scope, because they take no
 * phone as an argument.
 */
#include "app/scene/AppLanguage.h"
#include "AppHarness.h"
#include "i18n/CsvParser.h"
#include "i18n/InternationalizationScript.h"
#include "platform/ble/BleErrorTexts.h"
#include "platform/device/DeviceInfo.h"
#include "screens/account/ChangePasswordPageScript.h"
#include "screens/account/LoginTexts.h"
#include "screens/account/SimplifiedLoginPageScript.h"
#include "screens/devices/CodeInfoPageScript.h"
#include "screens/devices/SendDeviceListPageScript.h"
#include "session/IntegrityCheck.h"
#include "session/MainScript.h"
#include "session/StartScript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace kwo::test {
namespace {

TEST(AppLanguageTableTest, EveryIdHasBothTextsAndTheTableReadsWhole)
{
    const CsvTable table = CsvParser::ParseTable(app_language::PackagedTable()->mText, u';', u'"');
    // Record 0 is the header row, so at least two records are needed. With the header alone the
    // loop below would pass without checking a single text.
    ASSERT_GT(table.RecordCount(), 1u);
    ASSERT_EQ(table.Field(0, 0), "TextId");
    ASSERT_EQ(table.Field(0, 1), "German");
    ASSERT_EQ(table.Field(0, 2), "English");
    std::set<std::string> ids;
    for (size_t r = 1; r < table.RecordCount(); ++r) {
        SCOPED_TRACE(std::string(table.Field(r, 0)));
        // Stops the test before a missing column is read. It also catches an unquoted semicolon
        // inside a text, which would split the row into four fields.
        ASSERT_EQ(table.FieldCount(r), 3u);
        EXPECT_TRUE(ids.emplace(table.Field(r, 0)).second) << "id twice";
        EXPECT_FALSE(table.Field(r, 1).empty());
        EXPECT_FALSE(table.Field(r, 2).empty());
    }
}

class AppLanguageTest : public ::testing::Test {
protected:
    // The system language is set through a static call and belongs to no phone, so without this
    // reset the "en" of one test would carry over into the next.
    void TearDown() override { platform::DeviceInfo::Reset(); }
};

TEST_F(AppLanguageTest, GermanWhateverTheSystemLanguageUntilEnglishIsChosen)
{
    // English is the telling value here: with a German system the checks below would pass even if
    // the app followed the system language.
    platform::DeviceInfo::SetSystemLanguage("en");
    AppHarness phone;
    phone.Seed();
    phone.Boot();
    phone.Settle();
    ASSERT_EQ(phone.CurrentPage(), "AdminLoginPage");
    EXPECT_EQ(phone.Header(), "Anmeldung");
    EXPECT_EQ(phone.TextOf("LoginButton"), "Anmelden");
    EXPECT_EQ(phone.TextOf("Hint"), "Bitte das Administrator-Passwort eingeben.");

    {
        auto scope = phone.MakeCurrent();
        app_language::Choose(LanguageId::English);
    }
    // One step with no page change in between, so the labels already on screen have to take the
    // new texts themselves.
    phone.Step();
    EXPECT_EQ(phone.TextOf("LoginButton"), "Log in") << "the page on screen switches at once";
    EXPECT_EQ(phone.TextOf("Hint"), "Please enter the administrator password.");
    phone.Type("Password", "Falsch123x");
    phone.Settle();
    EXPECT_EQ(phone.TextOf("Error"), "Invalid password!") << "a message the code sets";
    {
        auto scope = phone.MakeCurrent();
        EXPECT_EQ(platform::Prefs::GetString(app_language::kPrefsKey), "en") << "kept in the settings store";
    }
}

TEST_F(AppLanguageTest, TheSettingsHubSwitchesAndKeepsTheLanguage)
{
    AppHarness phone;
    phone.Seed();
    phone.Boot();
    phone.LogInFully();
    phone.OpenSettings();
    ASSERT_EQ(phone.CurrentPage(), "SettingsPage");
    EXPECT_EQ(phone.TextOf("LanguageButton"), "English") << "the other language, in its own words";
    phone.Press("LanguageButton");
    phone.Step();
    EXPECT_EQ(phone.TextOf("LanguageButton"), "Deutsch");
    EXPECT_EQ(phone.TextOf("AdminPasswordButton"), "Change the administrator password");
    phone.Press("BackButton");
    phone.Settle();
    EXPECT_EQ(phone.CurrentPage(), "DeviceInfoListPage");
    EXPECT_EQ(phone.Header(), "Gaming machines") << "the next page's header follows";
    {
        auto scope = phone.MakeCurrent();
        EXPECT_EQ(platform::Prefs::GetString(app_language::kPrefsKey), "en");
    }
    // The second press goes the other way, which shows that the button toggles. The return to
    // German is stored as "de", not by removing the key.
    phone.OpenSettings();
    phone.Press("LanguageButton");
    phone.Step();
    // The escapes are the two UTF-8 bytes of "ä". The literal can run on because "n" is no hex
    // digit; a letter from a to f would be read as part of the escape.
    EXPECT_EQ(phone.TextOf("AdminPasswordButton"), "Administrator-Passwort \xc3\xa4ndern");
    auto scope = phone.MakeCurrent();
    EXPECT_EQ(platform::Prefs::GetString(app_language::kPrefsKey), "de");
}

TEST_F(AppLanguageTest, TheStoredChoiceAndTheRunOverrideDecideTheStart)
{
    AppHarness phone;
    phone.Seed();
    {
        auto scope = phone.MakeCurrent();
        platform::Prefs::SetString(app_language::kPrefsKey, "en");
    }
    phone.Boot();
    phone.Settle();
    EXPECT_EQ(phone.Header(), "Login");
    EXPECT_EQ(phone.TextOf("LoginButton"), "Log in");

    // No preference is written for this second phone, so its English texts have to come from the
    // run override.
    AppHarness other;
    other.Seed();
    {
        auto scope = other.MakeCurrent();
        app_language::SetRunLanguage(LanguageId::English);
    }
    other.Boot();
    other.Settle();
    EXPECT_EQ(other.Header(), "Login") << "--ui-language en for this run";
}

// The messages the code sets in German, many of them on no page of the
// tour: each must have its English text in the table.
TEST_F(AppLanguageTest, EveryMessageTheCodeSetsHasAnEnglishText)
{
    AppHarness phone;
    phone.Seed();
    {
        auto scope = phone.MakeCurrent();
        app_language::SetRunLanguage(LanguageId::English);
    }
    phone.Boot();
    phone.Settle();
    auto scope = phone.MakeCurrent();
    // The list is kept by hand: a new message constant is only checked once it is added here.
    const std::string_view messages[]
        = {login_texts::mcPleaseWait, login_texts::mcInvalidPassword, login_texts::mcInvalidPasswordWait,
            ChangePasswordPageScript::mcMismatch, ChangePasswordPageScript::mcChangeFailed,
            ChangePasswordPageScript::mcAdminChanged, ChangePasswordPageScript::mcUserChanged,
            ChangePasswordPageScript::mcSimplifiedLoginOff, SimplifiedLoginPageScript::mcFailed,
            CodeInfoPageScript::mcCodeError, CodeInfoPageScript::mcNoUsableKey, CodeInfoPageScript::mcExpired,
            SendDeviceListPageScript::mcTooLargeText, IntegrityCheck::mcLockMessage,
            StartScript::mcCameraMissing, StartScript::mcLocationMissing, StartScript::mcBluetoothScanMissing,
            MainScript::mcUserLoginsUsedUp, platform::BleErrorTexts::mcNoService,
            platform::BleErrorTexts::mcNoAdapter, platform::BleErrorTexts::mcAdapterOff,
            platform::BleErrorTexts::mcNoBackend, platform::BleErrorTexts::mcConnectionLost};
    // The German text is itself the lookup argument, and getting it back unchanged counts as
    // untranslated. A message spelled the same in both languages would therefore fail too.
    for (const std::string_view german : messages)
        EXPECT_NE(app_language::Text(german), german) << german;
}

TEST_F(AppLanguageTest, ADownloadedTableInTheDataFolderReplacesThePackagedOne)
{
    AppHarness phone;
    phone.Seed();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Boot. Its German texts differ from the packaged "Anmelden" and "Anmeldung", so the
    // checks can tell which table was used.
    std::ofstream(phone.H().DataFolder() + "/" + app_language::kTableFileName)
        << "version_7\nTextId;German;English\nLoginButton;Einloggen;Sign in\nHeaderLogin;Start;Start\n";
    phone.Boot();
    phone.Settle();
    EXPECT_EQ(phone.TextOf("LoginButton"), "Einloggen");
    EXPECT_EQ(phone.Header(), "Start") << "headers the code sets follow the downloaded texts too";
    auto scope = phone.MakeCurrent();
    // The 7 comes from the "version_7" line that precedes the column header.
    EXPECT_EQ(InternationalizationScript::GlobalLanguageDataVersion(), 7);
}

} // namespace
} // namespace kwo::test
