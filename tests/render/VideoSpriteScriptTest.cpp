#include "render/VideoSpriteScript.h"
#include "platform/base/Log.h"
#include "platform/harness/Harness.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/GameObject.h"
#include "platform/video/VideoPlayer.h"
#include "render/Resources.h"
#include "render/SpriteScript.h"
#include "support/VideoTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace kwo::test {
namespace {

namespace fs = std::filesystem;
using platform::GameObject;
using platform::Ref;

class VideoSpriteScriptTest : public VideoTest {
protected:
    VideoSpriteScriptTest()
    {
        fs::create_directories(fs::path(h.DataFolder()) / "clips");
        Resources::SetRoot(h.DataFolder());
    }
    // The root is static state shared by the whole process, so it is cleared here and does not
    // outlive the data folder it points into.
    ~VideoSpriteScriptTest() override { Resources::SetRoot(std::nullopt); }

    VideoSpriteScript* MakeVideo(const std::string& clip, bool playOnAwake = false)
    {
        auto scope = h.MakeCurrent();
        Ref<GameObject> go = GameObject::Create("Video");
        go->SetActive(false);
        auto* v = go->AddComponent<VideoSpriteScript>();
        v->Clip = clip;
        v->PlayOnAwakeFlag = playOnAwake;
        go->SetActive(true);
        return v;
    }
    static int ShownFrame(const VideoSpriteScript& v)
    {
        const auto& tex = v.GetSprite()->GetRenderer()->SharedMaterial()->MainTexture();
        return tex ? ClipFrameOf(tex->GetPixel32(4, 4).r) : -1;
    }
};

TEST_F(VideoSpriteScriptTest, PlayBeforePreparationShowsEveryFrameInOrderOnceTheFirstIsThere)
{
    ASSERT_TRUE(WriteTestClip(h.DataFolder() + "/clips/count.mp4", 8));
    VideoSpriteScript* v = MakeVideo("clips/count");
    v->Play();
    EXPECT_FALSE(v->IsPrepared());
    EXPECT_FALSE(v->GetSprite()->Visible()) << "hidden until the first picture";
    std::vector<int> shown;
    ASSERT_TRUE(StepUntil([&] {
        // A picture that stays for several steps is noted once: 0, 0, 1, 1, 2 becomes 0, 1, 2. A
        // skipped or repeated picture still shows up in the comparison below.
        if (v->IsFrameReady() && (shown.empty() || shown.back() != ShownFrame(*v)))
            shown.push_back(ShownFrame(*v));
        if (!v->IsFrameReady()) {
            EXPECT_FALSE(v->GetSprite()->Visible());
        }
        // The second condition ends the wait when playback stops early, so a lost picture fails in
        // the list comparison and not as a timeout.
        return shown.size() == 8 || (v->IsPrepared() && !v->IsPlaying() && !shown.empty());
    }));
    EXPECT_TRUE(v->GetSprite()->Visible());
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(v->GetSprite()->Width, 64.f);
    EXPECT_EQ(v->GetSprite()->Height, 48.f);

    // The sprite draws the video's picture.
    auto renderer = platform::Renderer2D::CreateOffscreen(200, 200);
    ASSERT_NE(renderer, nullptr);
    auto scope = h.MakeCurrent();
    Ref<GameObject> camObj = GameObject::Create("Camera");
    camObj->GetTransform().SetPosition({0.f, 0.f, -100.f});
    camObj->AddComponent<platform::Camera>()->SetOrthographicSize(100.f);
    renderer->BeginFrame(platform::Color::Black());
    platform::SceneRenderer::Draw(h.GetScene(), *renderer);
    // The middle of the 200 by 200 target looks down the camera's axis at the sprite. No step has
    // run since picture 7 was noted, so that one must be drawn.
    const auto px = renderer->ReadPixel(100, 100);
    renderer->EndFrame();
    ASSERT_TRUE(px.has_value());
    EXPECT_EQ(ClipFrameOf(px->r), 7);
}

TEST_F(VideoSpriteScriptTest, PauseBeforePreparationCancelsThePlayRequest)
{
    ASSERT_TRUE(WriteTestClip(h.DataFolder() + "/clips/count.mp4", 6));
    VideoSpriteScript* v = MakeVideo("clips/count", true);
    v->Pause();
    ASSERT_TRUE(StepUntil([&] { return v->IsFrameReady(); }));
    // Half a second would carry a playing clip several pictures on, so still showing picture 0
    // proves that the request was dropped.
    h.Step(5, 0.1f);
    EXPECT_FALSE(v->IsPlaying());
    EXPECT_EQ(ShownFrame(*v), 0) << "prepared at the first picture";
}

TEST_F(VideoSpriteScriptTest, SeeksReportTheirFrameOncePerRequest)
{
    ASSERT_TRUE(WriteTestClip(h.DataFolder() + "/clips/count.mp4", 6));
    VideoSpriteScript* v = MakeVideo("clips/count");
    std::vector<int64_t> heard;
    v->AddOnFrameReady([&](int64_t f) { heard.push_back(f); });
    ASSERT_TRUE(StepUntil([&] { return v->IsFrameReady(); }));
    EXPECT_EQ(heard, std::vector<int64_t>{0});
    struct Case {
        const char* name;
        void (*ask)(VideoSpriteScript&);
        int64_t frame;
    };
    // The order matters, since the cases share one player: stepping forward gives 4 because the
    // case before left it at 3. Time 0.2 s at 0.1 s per picture is frame 2.
    const Case cases[] = {
        {"frame", [](VideoSpriteScript& s) { s.SetFrame(3); }, 3},
        {"step", [](VideoSpriteScript& s) { s.StepForward(); }, 4},
        {"time", [](VideoSpriteScript& s) { s.SetTime(0.2); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        c.ask(*v);
        // The request must clear the ready flag at once, otherwise the wait below would end
        // immediately on the old picture.
        EXPECT_FALSE(v->IsFrameReady());
        ASSERT_TRUE(StepUntil([&] { return v->IsFrameReady(); }));
        // Extra steps give a repeated report the chance to appear in the list.
        h.Step(3, 0.1f);
        EXPECT_EQ(heard, std::vector<int64_t>{c.frame});
        EXPECT_EQ(ShownFrame(*v), c.frame);
    }
}

TEST_F(VideoSpriteScriptTest, SpriteTakesTheVideoSizeUnlessLocked)
{
    ASSERT_TRUE(WriteTestClip(h.DataFolder() + "/clips/wide.mp4", 2, 640, 360));
    VideoSpriteScript* v = MakeVideo("clips/wide");
    ASSERT_TRUE(StepUntil([&] { return v->IsFrameReady(); }));
    EXPECT_EQ(v->GetSprite()->Width, 640.f);
    EXPECT_EQ(v->GetSprite()->Height, 360.f);

    VideoSpriteScript* locked = MakeVideo("");
    locked->GetSprite()->LockWidthAndHeightFlag = true;
    locked->GetSprite()->Width = 320.f;
    locked->GetSprite()->Height = 90.f;
    locked->Clip = "clips/wide";
    locked->Apply();
    ASSERT_TRUE(StepUntil([&] { return locked->IsFrameReady(); }));
    // The texture width shows that the video did arrive, so the unchanged 320 comes from the lock
    // and not from a missing picture.
    EXPECT_EQ(locked->GetSprite()->TexWidth, 640);
    EXPECT_EQ(locked->GetSprite()->Width, 320.f);
}

// A page builds its videos inside a load scope, where Awake (and with it
// the player) comes only at the scope's end: what was asked for before
// must hold all the same.
TEST_F(VideoSpriteScriptTest, LoopingAndPlayAskedForBeforeAwakeHold)
{
    ASSERT_TRUE(WriteTestClip(h.DataFolder() + "/clips/count.mp4", 4));
    VideoSpriteScript* v = nullptr;
    {
        platform::Scene::LoadScope load(h.GetScene());
        Ref<GameObject> go = GameObject::Create("Video");
        v = go->AddComponent<VideoSpriteScript>();
        v->Clip = "clips/count";
        v->SetLooping(true);
        v->Play();
        EXPECT_TRUE(v->Looping());
    }
    std::vector<int> shown;
    ASSERT_TRUE(StepUntil([&] {
        if (v->IsFrameReady() && (shown.empty() || shown.back() != ShownFrame(*v)))
            shown.push_back(ShownFrame(*v));
        return shown.size() >= 7;
    })) << "stopped after "
        << shown.size() << " pictures";
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 0, 1, 2}));
}

TEST_F(VideoSpriteScriptTest, MissingClipIsALogLineAndTheSpriteStaysHidden)
{
    std::vector<std::string> lines;
    // Installed before the object exists, so that messages logged during activation are caught
    // too.
    platform::Log::SetSink([&](platform::LogLevel, std::string_view line) { lines.emplace_back(line); });
    VideoSpriteScript* v = MakeVideo("clips/none", true);
    h.Step(10, 0.1f);
    // The sink refers to the local vector, so it is removed before the assertions, which can leave
    // the test early.
    platform::Log::SetSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("clips/none"), std::string::npos) << lines[0];
    EXPECT_FALSE(v->IsPrepared());
    EXPECT_FALSE(v->GetSprite()->Visible());
}

} // namespace
} // namespace kwo::test
