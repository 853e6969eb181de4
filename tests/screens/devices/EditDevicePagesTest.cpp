// The device editing list and the editor on the real pages: what apply
// stores (trimmed, re-sorted, deleted when the toggle is on whatever was
// typed), what cancel leaves, and the rebuilt list at its scroll position.
#include "screens/ScreenScene.h"

#include "platform/ui/ScrollRect.h"
#include "platform/ui/Toggle.h"
#include "screens/devices/DeviceInfoListPageScript.h"
#include "screens/devices/EditDeviceListElementScript.h"
#include "screens/devices/EditDeviceListPageScript.h"
#include "screens/devices/EditDevicePageScript.h"
#include "store/Device.h"
#include "store/DeviceListManager.h"

#include <cstdio>
#include <vector>

namespace kwo::screens_test {
namespace {

class EditDevicePagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mScene = std::make_unique<ScreenScene>();
        mScene->Settle();
        ASSERT_TRUE(InitRandomMasterCipher());
        for (int i = 1; i <= 30; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "ID%04d", i);
            Devices().AddDevice(
                std::make_shared<Device>("Gerät " + std::to_string(i), std::to_string(i), id, kDeviceKey));
        }
        mScene->Open(mScene->mEditList);
        ASSERT_EQ(mScene->CurrentName(), "EditDeviceListPage");
    }

    DeviceListManagerScript& Devices() { return *DeviceListManagerScript::Instance(); }
    EditDeviceListPageScript* List()
    {
        return mScene->PageScript<EditDeviceListPageScript>(mScene->mEditList);
    }
    EditDevicePageScript* Editor() { return mScene->PageScript<EditDevicePageScript>(mScene->mEditDevice); }

    // "place name" of every row, top to bottom.
    std::vector<std::string> RowTexts()
    {
        std::vector<std::string> out;
        for (const auto& row : List()->Rows())
            out.push_back(row->PlaceNr->GetText() + " " + row->DeviceName->GetText());
        return out;
    }
    // "place name" of every device as the settings store holds it now.
    std::vector<std::string> StoredTexts()
    {
        std::vector<std::string> out;
        // A second manager reads the store by itself, so a change that was made only in the live
        // manager and not saved would show up as a difference.
        DeviceListManager stored;
        for (const auto& device : stored.GetDeviceList())
            out.push_back(device->PlaceNr() + " " + device->DeviceName());
        return out;
    }
    // Gives null for an unknown id, which the tests use to show that a device was deleted or that
    // an id was not taken over.
    std::shared_ptr<Device> DeviceWithId(const std::string& id)
    {
        for (const auto& device : Devices().GetDeviceList())
            if (device->DeviceId() == id)
                return device;
        return nullptr;
    }
    // Opens the editor from the row of device `id`.
    void OpenEditor(const std::string& id)
    {
        const auto device = DeviceWithId(id);
        ASSERT_TRUE(device);
        // The row is found by its device object and not by its text, because the cases change
        // names and places.
        for (const auto& row : List()->Rows())
            if (row->GetDevice() == device) {
                row->DeviceButton->Press();
                mScene->Settle();
                ASSERT_EQ(mScene->CurrentName(), "EditDevicePage");
                // Without this return the loop would end in the FAIL() below although the row was
                // found.
                return;
            }
        FAIL() << "no row for " << id;
    }
    // The button reference can point into the editor itself, so it is used only before Settle(),
    // after which the editor is gone.
    void Leave(const platform::Ref<platform::Button>& button)
    {
        button->Press();
        mScene->Settle();
        ASSERT_EQ(mScene->CurrentName(), "EditDeviceListPage");
        EXPECT_FALSE(mScene->Switcher().GetPageClone(mScene->mEditDevice)) << "the editor is destroyed";
    }

    std::unique_ptr<ScreenScene> mScene;
};

TEST_F(EditDevicePagesTest, TheEditorShowsItsDeviceAndStoresWhatApplyTakes)
{
    EXPECT_EQ(mScene->Header(), "Bearbeiten");
    ASSERT_EQ(List()->Rows().size(), 30u);
    EXPECT_FALSE(List()->EmptyHint->ActiveSelf());

    struct Case {
        const char* label;
        std::string id;
        std::string typedName, typedPlace;
        bool deleteFlag;
        bool cancelFlag;
        // What the row of that id shows afterwards ("" = no row), and where.
        std::string expectedRow;
        size_t expectedIndex;
    };
    // The indices count on earlier cases. At first 1 and 10 to 19 take 0 to 10, and 2 and 20 to 29
    // take 11 to 21, so 3 is at 22. Place 205 then goes between 20 and 21, to 13, which moves 3 to
    // 23, 30 to 24, 5 to 25 and 6 to 26. Deleting 5 brings 6 back to 25. Reordering the cases
    // means working these out again.
    const Case cases[] = {
        {"trimmed name", "ID0003", "  Merkur Disc  ", "3", false, false, "3 Merkur Disc", 22},
        // Place numbers sort as text: "10" < "2" < "21" < "3".
        {"renumbered: the row moves to its place", "ID0004", "Gerät 4", "205", false, false, "205 Gerät 4",
            13},
        {"delete wins over typed changes", "ID0005", "Umbenannt", "99", true, false, "", 0},
        {"cancel leaves the device", "ID0006", "Umbenannt", "77", false, true, "6 Gerät 6", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OpenEditor(c.id);
        // Valid only until Leave(), so everything that is read from the editor or typed into it
        // comes before that call.
        EditDevicePageScript* editor = Editor();
        EXPECT_EQ(mScene->Header(), "Bearbeiten");
        EXPECT_EQ(editor->DeviceId->GetText(), c.id);
        EXPECT_FALSE(editor->DeviceId->IsInteractable()) << "the id is shown only";
        EXPECT_EQ(editor->DeviceName->GetText(), DeviceWithId(c.id)->DeviceName());
        EXPECT_EQ(editor->PlaceNr->GetText(), DeviceWithId(c.id)->PlaceNr());
        EndEdit(editor->DeviceName.Get(), c.typedName);
        EndEdit(editor->PlaceNr.Get(), c.typedPlace);
        // Typed into the id field, it is never taken back.
        editor->DeviceId->SetText("XXXX");
        // Set after the typing, so in the delete case the editor holds both changed texts and the
        // delete mark when apply is pressed.
        editor->DeleteDeviceButton->SetIsOn(c.deleteFlag);
        mScene->Step();
        Leave(c.cancelFlag ? editor->CancelButton : editor->ApplyButton);

        // Looked up again by id, since the id is the one field that apply leaves alone, whatever
        // happened to name and place.
        const auto device = DeviceWithId(c.id);
        const std::vector<std::string> rows = RowTexts();
        if (c.expectedRow.empty()) {
            EXPECT_FALSE(device);
            // 29 holds because just one of the cases deletes a device.
            EXPECT_EQ(rows.size(), 29u);
        } else {
            ASSERT_TRUE(device);
            // Stops the test before the index below could reach past the end of the rows.
            ASSERT_LT(c.expectedIndex, rows.size());
            EXPECT_EQ(rows[c.expectedIndex], c.expectedRow);
        }
        // The store holds what the rows show, in their order.
        EXPECT_EQ(StoredTexts(), rows);
    }
    // Checked after all cases: none of the applied edits may have taken over the id typed into the
    // field.
    EXPECT_FALSE(DeviceWithId("XXXX"));
}

TEST_F(EditDevicePagesTest, TheRebuiltListKeepsItsScrollPositionAndShowsADeviceAddedMeanwhile)
{
    platform::ScrollRect* scroll = List()->ScrollViewObj.Get();
    ASSERT_GT(scroll->HiddenHeight(), 0.f) << "30 rows must not fit the screen";
    scroll->SetVerticalNormalizedPosition(0.4f);
    mScene->Step(2);
    OpenEditor("ID0020");
    // What the scanner's new-device page does while the list is hidden.
    Devices().AddDevice(std::make_shared<Device>("Neues Gerät", "15a", "ID9999", kDeviceKey));
    Leave(Editor()->CancelButton);

    const std::vector<std::string> rows = RowTexts();
    EXPECT_EQ(rows.size(), 31u);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "15a Neues Gerät"), rows.end());
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.4f, 0.01f);
}

TEST_F(EditDevicePagesTest, AnEmptyListShowsItsHintAndBackLeavesThePage)
{
    // The list is fetched anew for each check and removal, so back() refers to the current last
    // device until none is left.
    while (!Devices().GetDeviceList().empty())
        Devices().RemoveDevice(Devices().GetDeviceList().back());
    // The page from the fixture was built with thirty rows. Going to the settings and opening it
    // again builds it from the empty list, and gives the back button the settings page to return
    // to.
    mScene->Open(mScene->mSettings);
    mScene->Open(mScene->mEditList);
    EXPECT_TRUE(List()->Rows().empty());
    EXPECT_TRUE(List()->EmptyHint->ActiveInHierarchy());
    List()->BackButton->Press();
    mScene->Settle();
    EXPECT_EQ(mScene->CurrentName(), "SettingsPage");
    // Back destroys the list page, unlike opening the editor, which only hides it.
    EXPECT_FALSE(mScene->Switcher().GetPageClone(mScene->mEditList));
}

} // namespace
} // namespace kwo::screens_test
