// The buttons page played with a finger: the held button's repeats are
// counted where they can be read, and a finished slide goes back after a
// while so that it can be tried again.
#include "gallery/Gallery.h"
#include "gallery/GalleryKit.h"
#include "platform/harness/Harness.h"
#include "platform/harness/HarnessUi.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "ui/OnButtonScript.h"

#include <gtest/gtest.h>

#include <string>

namespace kwo::gallery {
namespace {

using namespace platform;

class ButtonsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AttachUi(h);
        h.Boot([&](Scene&) { mRoot = BuildGallery(); });
        // Touch emulations ignore the first half second of an app.
        h.StepSeconds(0.6);
        auto scope = h.MakeCurrent();
        ASSERT_TRUE(mRoot->GetComponent<GalleryScript>()->Open("ButtonsPage"));
        mPage = mRoot->GetComponent<GalleryScript>()->Page();
    }
    template <class T> T* On(const char* name)
    {
        auto scope = h.MakeCurrent();
        Ref<GameObject> go = mPage.World->FindDescendant(name);
        if (!go)
            go = mPage.Overlay->FindDescendant(name);
        return go ? go->GetComponent<T>() : nullptr;
    }

    Harness h;
    Ref<GameObject> mRoot;
    GalleryPage mPage;
};

TEST_F(ButtonsPageTest, HeldRepeatsAreCountedInTheCaption)
{
    Text* count = On<Text>("HeldCount");
    ASSERT_TRUE(count);
    TourDrag(h, mPage, {0.f, 270.f}, {0.f, 270.f}, 1, true);
    h.StepSeconds(1.0);
    h.TouchUp(TourScreenPoint(mPage, {0.f, 270.f}));
    // A press, then a repeat every frame from 0.4 s on.
    const int counted = std::stoi(count->GetText());
    EXPECT_GE(counted, 30) << count->GetText();
    EXPECT_LE(counted, 45) << count->GetText();
}

TEST_F(ButtonsPageTest, AFinishedSlideGoesBackAndSlidesAgain)
{
    OnButtonScript* slider = On<OnButtonScript>("Slider");
    MeshRenderer* track = On<MeshRenderer>("SlideTrack");
    ASSERT_TRUE(slider && track);
    const float start = slider->GetTransform().LocalPosition().x;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TourDrag(h, mPage, {-380.f, -420.f}, {420.f, -420.f}, 10);
        h.Step(2);
        EXPECT_TRUE(slider->SlideButtonOnFlag);
        EXPECT_NEAR(slider->GetTransform().LocalPosition().x, 380.f, 1.f);
        EXPECT_GT(track->GetMaterial().GetColor().g, track->GetMaterial().GetColor().r) << "green";
        h.StepSeconds(1.6);
        EXPECT_FALSE(slider->SlideButtonOnFlag);
        EXPECT_FLOAT_EQ(slider->GetTransform().LocalPosition().x, start);
    }
}

} // namespace
} // namespace kwo::gallery
