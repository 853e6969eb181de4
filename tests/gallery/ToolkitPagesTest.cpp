// The sprite, animation, digit and video pages run on the samples the
// build made: every picture they name is in the atlas, the atlases load
// their textures, and the pages move.
#include "gallery/Gallery.h"
#include "platform/harness/Harness.h"
#include "platform/harness/HarnessUi.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "render/SpriteDigitsScript.h"
#include "render/SpriteScript.h"
#include "render/TexAtlasScript.h"
#include "render/VideoSpriteScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace kwo::gallery {
namespace {

using namespace platform;

// Boots a gallery for each test and offers helpers to open a page and to reach components in its
// world part.
class ToolkitPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AttachUi(h);
        h.Boot([&](Scene&) { mRoot = BuildGallery(); });
        h.Step(2);
    }
    // Returns the page's world root, which may be empty. It checks with EXPECT because gtest's
    // ASSERT macros need a function that returns void, so callers look at the result themselves.
    Ref<GameObject> Open(const std::string& name)
    {
        {
            auto scope = h.MakeCurrent();
            EXPECT_TRUE(mRoot->GetComponent<GalleryScript>()->Open(name));
        }
        h.Step(2);
        return h.Find("Gallery/World/" + name);
    }
    // Gives null when the world or the named descendant is missing, so callers need a single null
    // check before use.
    template <class T> T* On(Ref<GameObject> world, const std::string& name)
    {
        Ref<GameObject> go = world ? world->FindDescendant(name) : Ref<GameObject>();
        return go ? go->GetComponent<T>() : nullptr;
    }

    Harness h;
    Ref<GameObject> mRoot;
};

TEST_F(ToolkitPagesTest, AtlasPagesNameOnlyPicturesTheSampleAtlasHolds)
{
    for (const char* name : {"SpritePage", "FrameAniPage", "DigitsPage"}) {
        SCOPED_TRACE(name);
        Ref<GameObject> world = Open(name);
        ASSERT_TRUE(world);
        int sprites = 0;
        for (SpriteScript* s : world->GetComponentsInChildren<SpriteScript>()) {
            // Only sprites with an atlas can name a picture in it.
            if (!s->TextureAtlas)
                continue;
            ++sprites;
            EXPECT_TRUE(s->IsValidTextureName()) << s->GetGameObject().Path() << " names " << s->TextureName;
            // The material is asserted first because its texture is read on the next line.
            ASSERT_NE(s->GetRenderer()->SharedMaterial(), nullptr);
            EXPECT_NE(s->GetRenderer()->SharedMaterial()->MainTexture(), nullptr)
                << s->GetGameObject().Path() << ": the atlas texture did not load";
        }
        // Guards against a pass by an empty loop: each page must have at least six atlas sprites.
        EXPECT_GT(sprites, 5);
    }
}

TEST_F(ToolkitPagesTest, DigitsShowTheirValuesAndTheScoreCountsToItsTarget)
{
    Ref<GameObject> world = Open("DigitsPage");
    auto* blank = On<SpriteDigitsScript>(world, "Blank");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->Value(), 2024);
    EXPECT_EQ(blank->NrOfVisibleDigits(), 4);
    auto* score = On<SpriteDigitsScript>(world, "Score");
    ASSERT_NE(score, nullptr);
    // The count starts with the page and must still be running two frames after it opened.
    EXPECT_TRUE(score->IsAnimatingFlag());
    // At most 1.5 s of counting, and frames of 1/60 s round each step's wait up.
    h.StepSeconds(2.5);
    EXPECT_FALSE(score->IsAnimatingFlag());
    EXPECT_EQ(score->NrOfVisibleDigits(), 4) << "1250 shown";
}

TEST_F(ToolkitPagesTest, VideoPagePlaysTheSampleClip)
{
    Ref<GameObject> world = Open("VideoPage");
    auto* video = On<VideoSpriteScript>(world, "PlayingVideo");
    ASSERT_NE(video, nullptr);
    // The wait has a real-time limit, as the number of steps until a picture is ready is not
    // fixed: with at least 5 ms of sleep per pass, five seconds allow about 1000 passes at most.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // -1 stands for no picture yet, so that frame 0 can count as the first one.
    int64_t first = -1;
    while (std::chrono::steady_clock::now() < until) {
        h.Step(1, 0.05f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (video->IsFrameReady() && first < 0)
            first = video->Frame();
        // Later frames prove that the clip moves: with a first frame of 2, the loop ends once
        // frame 6 is reached.
        if (first >= 0 && video->Frame() > first + 3)
            break;
    }
    ASSERT_GE(first, 0) << "the clip never showed a picture";
    EXPECT_GT(video->Frame(), first + 3);
    EXPECT_TRUE(video->GetSprite()->Visible());
    EXPECT_EQ(video->GetSprite()->TexWidth, 320);
}

} // namespace
} // namespace kwo::gallery
