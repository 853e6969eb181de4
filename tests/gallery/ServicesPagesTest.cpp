/*
 * Taps the buttons of the sound, language and score pages and checks that the services behind them
 * react. Each test opens its page through the fixture's Open, clicks by object path, and then
 * reads the service's state or the texts on the page. Sound checks are spaced by stepped time,
 * since fades run over many frames. The score test also leaves the page and returns, to see what
 * survives the page's objects.
 */
#include "gallery/Gallery.h"
#include "i18n/InternationalizationScript.h"
#include "platform/harness/Harness.h"
#include "platform/harness/HarnessUi.h"
#include "platform/prefs/Prefs.h"
#include "scores/ScoreListScript.h"
#include "sound/SoundsScript.h"

#include <gtest/gtest.h>

namespace kwo::gallery {
namespace {

using namespace platform;

class ServicesPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AttachUi(h);
        h.Boot([&](Scene&) { mRoot = BuildGallery(); });
        h.Step(2);
    }
    // The scope ends before the frames are stepped; two of them pass so that the page stands when
    // the first click comes.
    void Open(const char* name)
    {
        {
            auto scope = h.MakeCurrent();
            ASSERT_TRUE(mRoot->GetComponent<GalleryScript>()->Open(name));
        }
        h.Step(2);
    }

    // Comes before mRoot, so the harness outlives the reference into its scene.
    Harness h;
    Ref<GameObject> mRoot;
};

TEST_F(ServicesPagesTest, SoundPageButtonsDriveTheSoundManager)
{
    Open("SoundPage");
    ASSERT_TRUE(Click(h, "Canvas/SoundPage/Overlay/FadeInButton"));
    // Half a second is short enough to catch the fade-in still running while the sound already
    // plays.
    h.StepSeconds(0.5);
    EXPECT_TRUE(SoundsScript::IsPlaying("Ton"));
    EXPECT_TRUE(SoundsScript::IsFading("Ton"));
    EXPECT_NE(TextOf(h, "Canvas/SoundPage/Overlay/Status").find("Ton spielt"), std::string::npos);
    h.StepSeconds(1.0);
    ASSERT_TRUE(Click(h, "Canvas/SoundPage/Overlay/MasterButton"));
    EXPECT_FLOAT_EQ(SoundsScript::MasterVolume(), 0.5f);
    // The same button pauses and resumes: the first tap silences Ton, the second brings it back.
    ASSERT_TRUE(Click(h, "Canvas/SoundPage/Overlay/PauseButton"));
    h.StepSeconds(0.5);
    EXPECT_FALSE(SoundsScript::IsPlaying());
    ASSERT_TRUE(Click(h, "Canvas/SoundPage/Overlay/PauseButton"));
    h.Step(2);
    EXPECT_TRUE(SoundsScript::IsPlaying("Ton"));
    ASSERT_TRUE(Click(h, "Canvas/SoundPage/Overlay/FadeOutButton"));
    // Longer than the fade-out takes, after which the sound must have stopped and not just be
    // quiet.
    h.StepSeconds(1.5);
    EXPECT_FALSE(SoundsScript::IsPlaying("Ton"));
}

TEST_F(ServicesPagesTest, LanguagePageSwitchesTheTextsAndFallsBack)
{
    Open("LanguagePage");
    EXPECT_EQ(TextOf(h, "Canvas/LanguagePage/Overlay/Devices"), "Spielger\xc3\xa4te");
    ASSERT_TRUE(Click(h, "Canvas/LanguagePage/Overlay/EnglishButton"));
    EXPECT_EQ(TextOf(h, "Canvas/LanguagePage/Overlay/Devices"), "Gaming machines");
    ASSERT_TRUE(Click(h, "Canvas/LanguagePage/Overlay/FrenchButton"));
    // English is already shown from the tap before, so the flag checked next is what proves that
    // French was requested and replaced.
    EXPECT_EQ(TextOf(h, "Canvas/LanguagePage/Overlay/Devices"), "Gaming machines") << "French falls back";
    EXPECT_TRUE(InternationalizationScript::IsGlobalAlternativeLanguageUsedFlag());
    ASSERT_TRUE(Click(h, "Canvas/LanguagePage/Overlay/GermanButton"));
    EXPECT_EQ(TextOf(h, "Canvas/LanguagePage/Overlay/Devices"), "Spielger\xc3\xa4te");
    EXPECT_NE(TextOf(h, "Canvas/LanguagePage/Overlay/Status").find("Version 4"), std::string::npos);
}

TEST_F(ServicesPagesTest, ScoreListPageTakesANewEntryIntoTheGallerysOwnStore)
{
    Open("ScoreListPage");
    ASSERT_TRUE(Click(h, "Canvas/ScoreListPage/Overlay/ScoreButton"));
    h.Step(2);
    // The button has opened the name entry; the typed text goes there and Enter completes it.
    h.TypeText("Eva");
    h.Step();
    h.PressEnter();
    h.Step(2);
    Ref<GameObject> list = h.Find("Gallery/World/ScoreListPage/ScoreList");
    ASSERT_TRUE(list);
    // Looked at only before Back, since the list's component goes with the page.
    const auto& scores = list->GetComponent<ScoreListScript>()->Scores();
    EXPECT_EQ(scores.front().mName, "Eva");
    EXPECT_EQ(scores.front().mScore, 350);
    // The 350 of the new entry stands ahead of the 400.
    EXPECT_EQ(scores[1].mScore, 400) << "the Enter that ended the name started no second entry";
    {
        auto scope = h.MakeCurrent();
        // The first and the last of ten places, to show that neither the new entry nor the rest of
        // the list was written there.
        for (const char* key : {"Galleryname0", "Galleryscore0", "Galleryname9"})
            EXPECT_FALSE(Prefs::HasKey(key)) << key << " reached the app's settings store";
        mRoot->GetComponent<GalleryScript>()->Back();
    }
    h.Step(2);
    Open("ScoreListPage");
    // Looked up again, because the reopened page has a new list object.
    list = h.Find("Gallery/World/ScoreListPage/ScoreList");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetComponent<ScoreListScript>()->Scores().front().mName, "Eva")
        << "the entry outlives a visit of the page";
}

} // namespace
} // namespace kwo::gallery
