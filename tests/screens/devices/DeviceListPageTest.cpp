// The device list and the code screen on the real pages: rows rebuilt in
// the list's order at the previous scroll position, the empty list, the
// panel that the settings button shows, and the code of a device (or
// "Fehler!" for a key that cannot give one), computed once per opening.
#include "screens/ScreenScene.h"

#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "screens/account/AdminPasswordPanelScript.h"
#include "screens/devices/CodeInfoPageScript.h"
#include "screens/devices/DeviceInfoListElementScript.h"
#include "screens/devices/DeviceInfoListPageScript.h"
#include "store/Device.h"

#include <cstdio>
#include <regex>
#include <vector>

namespace kwo::screens_test {
namespace {

// Works on the device list with a fresh scene per test and no login. Tests add their devices
// before they open the page, because the rows are built when it opens.
class DeviceListPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mScene = std::make_unique<ScreenScene>();
        mScene->Settle();
        // Readable devices without the cost of a login: the list page
        // only needs the cipher.
        ASSERT_TRUE(InitRandomMasterCipher());
    }

    DeviceListManagerScript& Devices() { return *DeviceListManagerScript::Instance(); }
    // Returns the shared pointer that was handed to the manager, so a test can later find the row
    // of exactly this device by comparing pointers instead of texts.
    std::shared_ptr<Device> AddDevice(const std::string& name, const std::string& place,
        const std::string& id, const std::string& key = kDeviceKey)
    {
        auto device = std::make_shared<Device>(name, place, id, key);
        Devices().AddDevice(device);
        return device;
    }
    DeviceInfoListPageScript* List()
    {
        return mScene->PageScript<DeviceInfoListPageScript>(mScene->mDeviceList);
    }
    // The code page is created for each opening and gone after the return, so a pointer from here
    // must not be kept across a visit to the list.
    CodeInfoPageScript* CodePage() { return mScene->PageScript<CodeInfoPageScript>(mScene->mCodeInfo); }

    // What the rows show, "place name" each, top to bottom.
    std::vector<std::string> RowTexts()
    {
        std::vector<std::string> out;
        for (const auto& row : List()->Rows()) {
            // An empty row is reported and skipped instead of crashing the test; the shorter
            // result then also fails the comparison with the expected texts.
            EXPECT_TRUE(row);
            if (row)
                out.push_back(row->PlaceNr->GetText() + " " + row->DeviceName->GetText());
        }
        return out;
    }
    // Rows as children of the list's content, in child order (the old
    // rows must be gone, not merely forgotten).
    size_t RowObjectsUnderContent()
    {
        // Counts objects in the scene, independently of the row list kept by the script. Other
        // children of the content, which carry no row script, are left out.
        auto& content = *List()->ContentContainer;
        size_t n = 0;
        for (int i = 0; i < content.GetTransform().ChildCount(); ++i)
            if (content.GetTransform()
                    .GetChild(i)
                    ->GetGameObject()
                    .GetComponent<DeviceInfoListElementScript>())
                ++n;
        return n;
    }

    std::unique_ptr<ScreenScene> mScene;
};

TEST_F(DeviceListPageTest, EmptyListHasNoRowsAndNoScrollbar)
{
    mScene->Open(mScene->mDeviceList);
    ASSERT_EQ(mScene->CurrentName(), "DeviceInfoListPage");
    EXPECT_EQ(mScene->Header(), "Spielgeräte");
    EXPECT_TRUE(List()->Rows().empty());
    EXPECT_EQ(RowObjectsUnderContent(), 0u);
    platform::ScrollRect* scroll = List()->ScrollViewObj.Get();
    // No hidden height means there is nothing to scroll to, and the scrollbar is expected to
    // disappear with it.
    EXPECT_FLOAT_EQ(scroll->HiddenHeight(), 0.f);
    EXPECT_FALSE(scroll->VerticalScrollbar()->GetGameObject().ActiveInHierarchy());
    EXPECT_TRUE(mScene->Screenshot("DeviceInfoListPage-empty"));
}

TEST_F(DeviceListPageTest, RowsFollowTheListOrderAndKeepTheScrollPositionOnReturn)
{
    // Added from 30 down to 1, so that the rows can only come out right if they follow the list's
    // order and not the order of adding. The ids are padded: 7 gives ID0007.
    for (int i = 30; i >= 1; --i) {
        char id[16];
        std::snprintf(id, sizeof id, "ID%04d", i);
        AddDevice("Gerät " + std::to_string(i), std::to_string(i), id);
    }
    mScene->Open(mScene->mDeviceList);
    std::vector<std::string> expected;
    // The expectation comes from the list itself; the check of its first entry makes sure that the
    // list really starts with place 1.
    for (const auto& device : Devices().GetDeviceList())
        expected.push_back(device->PlaceNr() + " " + device->DeviceName());
    ASSERT_EQ(expected.size(), 30u);
    EXPECT_EQ(expected.front(), "1 Gerät 1");
    EXPECT_EQ(RowTexts(), expected);
    EXPECT_TRUE(mScene->Screenshot("DeviceInfoListPage"));

    // This pointer is used again after the visit to the code screen, which relies on the list page
    // staying alive behind it.
    platform::ScrollRect* scroll = List()->ScrollViewObj.Get();
    ASSERT_GT(scroll->HiddenHeight(), 0.f) << "30 rows must not fit the screen";
    EXPECT_TRUE(scroll->VerticalScrollbar()->GetGameObject().ActiveInHierarchy());
    // A value away from both ends, so that a list jumping to its top or bottom on return would be
    // noticed.
    scroll->SetVerticalNormalizedPosition(0.4f);
    mScene->Step(2);

    // A device added and one removed while the code screen is open show
    // when the list comes back.
    List()->Rows()[5]->DeviceButton->Press();
    mScene->Settle();
    ASSERT_EQ(mScene->CurrentName(), "CodeInfoPage");
    AddDevice("Neues Gerät", "15a", "ID9999");
    // One device added and one removed keep the count at 30. The content is as high as before, so
    // 0.4 still stands for the same place in it.
    Devices().RemoveDevice(Devices().GetDeviceList().back());
    CodePage()->BackButton->Press();
    mScene->Settle();
    ASSERT_EQ(mScene->CurrentName(), "DeviceInfoListPage");

    expected.clear();
    for (const auto& device : Devices().GetDeviceList())
        expected.push_back(device->PlaceNr() + " " + device->DeviceName());
    EXPECT_EQ(RowTexts(), expected);
    // Makes sure the device removed as the last entry was not the new one.
    EXPECT_NE(std::find(expected.begin(), expected.end(), "15a Neues Gerät"), expected.end());
    // Had the rows of the first visit stayed in the scene, there would be 60 objects here instead
    // of 30.
    EXPECT_EQ(RowObjectsUnderContent(), expected.size());
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.4f, 0.01f);
}

TEST_F(DeviceListPageTest, CodeScreenShowsTheCodeOfTheMinuteOrFehler)
{
    struct Case {
        const char* label;
        std::string key;
        bool codeExpected;
    };
    // The last key has the full 32 characters and differs from a valid one only in its first two,
    // so it tests the digits and not the length.
    const Case cases[] = {
        {"hex key", kDeviceKey, true},
        {"two characters", "ab", false},
        {"not hexadecimal", "zz112233445566778899AABBCCDDEEFF", false},
    };
    std::vector<std::shared_ptr<Device>> devices;
    for (size_t i = 0; i < std::size(cases); ++i)
        devices.push_back(AddDevice("Spielgerät Ä" + std::to_string(i), std::to_string(7 + i),
            "ID" + std::to_string(100 + i), cases[i].key));
    mScene->Open(mScene->mDeviceList);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        const auto& device = devices[i];
        // Fetched anew in each round, as returning to the list rebuilds the rows. The local copy
        // also gives find_if a begin and an end from the same container.
        auto rows = List()->Rows();
        // Searches by device, so the test does not depend on where the list sorts the three
        // entries.
        auto row
            = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r->GetDevice() == device; });
        ASSERT_NE(row, rows.end());
        (*row)->DeviceButton->Press();
        mScene->Settle();
        ASSERT_EQ(mScene->CurrentName(), "CodeInfoPage");
        CodeInfoPageScript* page = CodePage();
        EXPECT_EQ(mScene->Header(), "PIN-CODE");
        EXPECT_EQ(page->DeviceName->GetText(), device->DeviceName());
        EXPECT_EQ(page->PlaceNr->GetText(), device->PlaceNr());
        const std::string shown = page->Code->GetText();
        if (c.codeExpected) {
            // The pattern has to match the whole text: exactly four digits, leading zeros kept.
            EXPECT_TRUE(std::regex_match(shown, std::regex("Code [0-9]{4}"))) << shown;
            EXPECT_EQ(shown, "Code " + device->GetCode());
            EXPECT_TRUE(mScene->Screenshot("CodeInfoPage"));
            // The code belongs to the moment of opening; it does not move.
            mScene->H().StepSeconds(61.0, 0.5f);
            // The 61 s have crossed a minute boundary, so a code computed again would normally
            // differ by now.
            EXPECT_EQ(page->Code->GetText(), shown);
        } else {
            // The error text replaces the whole line, without the "Code " in front.
            EXPECT_EQ(shown, "Fehler!");
        }
        page->BackButton->Press();
        mScene->Settle();
        EXPECT_EQ(mScene->CurrentName(), "DeviceInfoListPage");
        // The clone must be gone after the return; a page kept alive could show the code of the
        // previous device.
        EXPECT_FALSE(mScene->Switcher().GetPageClone(mScene->mCodeInfo)) << "each opening gets a fresh page";
    }
}

TEST_F(DeviceListPageTest, SettingsButtonOnlyShowsThePanelWhichHidesOnReturn)
{
    AddDevice("Merkur", "1", "ID0001");
    mScene->Open(mScene->mDeviceList);
    DeviceInfoListPageScript* list = List();
    // Hidden at first, so the change seen after the press comes from the button.
    ASSERT_FALSE(list->AdminPasswordPanel->ActiveSelf());
    list->SettingsButton->Press();
    mScene->Settle();
    EXPECT_TRUE(list->AdminPasswordPanel->ActiveInHierarchy());
    EXPECT_EQ(mScene->CurrentName(), "DeviceInfoListPage");
    EXPECT_TRUE(mScene->Screenshot("AdminPasswordPanel"));

    // Press() works on the button directly, so the panel lying over the rows does not get in the
    // way as it could with a tap.
    list->Rows()[0]->DeviceButton->Press();
    mScene->Settle();
    CodePage()->BackButton->Press();
    mScene->Settle();
    // The list is the current page again, so the panel's own switch must have been turned off.
    EXPECT_FALSE(list->AdminPasswordPanel->ActiveSelf());
}

TEST_F(DeviceListPageTest, RowsComeInTheFrameAfterTheUserLoginsKeyDerivation)
{
    for (int i = 1; i <= 3; ++i)
        AddDevice("Gerät " + std::to_string(i), std::to_string(i), "ID000" + std::to_string(i));
    // Calls the controller directly and checks its result, so the test is about the moment the
    // page opens and not about the login pages.
    ASSERT_EQ(mScene->Main().AdminLogin(kAdminPassword), LoginResultType::SUCCEEDED);
    mScene->Settle();
    ASSERT_EQ(mScene->Main().UserLogin(kUserPassword), LoginResultType::SUCCEEDED);
    // The login (its key derivation) has opened the page, but the rows are
    // not built in the same frame.
    ASSERT_NE(List(), nullptr);
    // No frame may be stepped between the login and this line: a single one is enough for the
    // three rows to appear, as the next check shows.
    EXPECT_TRUE(List()->Rows().empty());
    mScene->Step(1);
    EXPECT_EQ(List()->Rows().size(), 3u);
}

TEST_F(DeviceListPageTest, LogoutButtonReturnsToTheUserLogin)
{
    ASSERT_EQ(mScene->Main().AdminLogin(kAdminPassword), LoginResultType::SUCCEEDED);
    mScene->Settle();
    ASSERT_EQ(mScene->Main().UserLogin(kUserPassword), LoginResultType::SUCCEEDED);
    mScene->Settle();
    ASSERT_EQ(mScene->CurrentName(), "DeviceInfoListPage");
    // Logging out here takes back the user login alone. The administrator stays logged in, which
    // is why the scene lands on the user login page and not on the first one.
    List()->LogoutButton->Press();
    mScene->Settle();
    EXPECT_EQ(mScene->CurrentName(), "UserLoginPage");
    EXPECT_FALSE(mScene->Main().IsUserLoggedIn());
    EXPECT_TRUE(mScene->Main().IsAdminLoggedIn());
}

} // namespace
} // namespace kwo::screens_test
