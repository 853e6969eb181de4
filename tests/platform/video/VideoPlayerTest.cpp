/*
 * Checks that a video player shows the right pictures in the right order, using short clips
 * written by the tests themselves, in which red tells the frame and green tells top from bottom.
 * MakePlayer puts a player into the harness's scene, the tests step the harness until a condition
 * holds, and frame-ready callbacks record what arrived. ShownFrame turns the target texture back
 * into a frame number. The last test leaves the player out and reads its clips straight from the
 * decoder.
 */
#include "platform/video/VideoPlayer.h"
#include "platform/base/Log.h"
#include "platform/camera/VideoDecoder.h"
#include "platform/harness/Harness.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/GameObject.h"
#include "support/VideoTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kwo::test {
namespace {

namespace fs = std::filesystem;
using platform::VideoPlayer;

class VideoPlayerTest : public VideoTest {
protected:
    VideoPlayerTest()
        : dir(h.DataFolder())
    {
    }
    VideoPlayer* MakePlayer(const std::string& path)
    {
        auto scope = h.MakeCurrent();
        auto go = platform::GameObject::Create("Video");
        // Inactive while the fields are filled in, so the component first becomes active with its
        // source, flags and texture all set.
        go->SetActive(false);
        auto* p = go->AddComponent<VideoPlayer>();
        p->Source = platform::VideoSource::Url;
        p->Url = path;
        p->PlayOnAwake = false;
        // The tests expect an unbroken run of frame numbers, which a player that drops late frames
        // could not promise.
        p->SkipOnDrop = false;
        p->SendFrameReadyEvents = true;
        // The size is only a start: the tests expect the texture to have the clip's size once a
        // picture is in it.
        p->TargetTexture = platform::Texture2D::Create(1, 1);
        go->SetActive(true);
        return p;
    }
    // Call it only after a frame is ready, since pixel (8, 8) lies outside the 1 x 1 texture the
    // player starts with.
    int ShownFrame(const VideoPlayer& p) const { return ClipFrameOf(p.TargetTexture->GetPixel32(8, 8).r); }

    std::string dir;
};

TEST_F(VideoPlayerTest, EveryFrameArrivesInOrderWhenNothingIsSkipped)
{
    const std::string clip = dir + "/clip.mp4";
    ASSERT_TRUE(WriteTestClip(clip, 8));
    VideoPlayer* p = MakePlayer(clip);
    std::vector<int64_t> ready;
    std::vector<int> seen;
    p->AddFrameReady([&](VideoPlayer& v, int64_t frame) {
        ready.push_back(frame);
        // Read inside the callback, which proves the picture is already in the texture when its
        // event is sent.
        seen.push_back(ShownFrame(v));
    });
    p->Play();
    ASSERT_TRUE(StepUntil([&] { return ready.size() == 8; }));
    EXPECT_EQ(ready, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(p->Width(), 64);
    EXPECT_EQ(p->Height(), 48);
    EXPECT_EQ(p->FrameCount(), 8u);
    EXPECT_NEAR(p->FrameRate(), 10.f, 0.01f);
    ASSERT_TRUE(StepUntil([&] { return !p->IsPlaying(); })) << "a clip that does not loop ends";
    // Counted again after the end, so an extra event sent while the clip finishes would show.
    EXPECT_EQ(ready.size(), 8u);
}

TEST_F(VideoPlayerTest, SeekingShowsThePictureAskedForWhilePausedAndLoopingStartsAgain)
{
    const std::string clip = dir + "/clip.mp4";
    ASSERT_TRUE(WriteTestClip(clip, 6));
    VideoPlayer* p = MakePlayer(clip);
    p->Prepare();
    ASSERT_TRUE(StepUntil([&] { return p->IsPrepared(); }));
    std::vector<int64_t> ready;
    p->AddFrameReady([&](VideoPlayer&, int64_t frame) { ready.push_back(frame); });
    // The order matters: a jump ahead, a jump back, one step from 1 to 2, then a jump to the last
    // frame. StepForward only yields 2 because 1 is shown before it.
    for (int64_t f : {4, 1, 2, 5}) {
        SCOPED_TRACE(f);
        ready.clear();
        if (f == 2)
            p->StepForward();
        else
            p->SetFrame(f);
        ASSERT_TRUE(StepUntil([&] { return !ready.empty(); }));
        EXPECT_EQ(ready, std::vector<int64_t>{f});
        EXPECT_EQ(ShownFrame(*p), f);
        EXPECT_FALSE(p->IsPlaying());
    }
    // The player stands on frame 5, the last of six, so playing on has to wrap round to 0.
    p->IsLooping = true;
    ready.clear();
    p->Play();
    ASSERT_TRUE(StepUntil([&] { return ready.size() >= 4; }));
    // One step may deliver more than the fourth picture, so only the first four are compared.
    EXPECT_EQ(std::vector<int64_t>(ready.begin(), ready.begin() + 4), (std::vector<int64_t>{0, 1, 2, 3}));
}

TEST_F(VideoPlayerTest, MissingOrDamagedFilesAreOneLogLineAndNeverPrepared)
{
    std::ofstream(dir + "/damaged.mp4") << "this is no video at all";
    std::vector<std::string> lines;
    platform::Log::SetSink([&](platform::LogLevel, std::string_view line) { lines.emplace_back(line); });
    for (const std::string& path : {dir + "/missing.mp4", dir + "/damaged.mp4"}) {
        SCOPED_TRACE(path);
        lines.clear();
        VideoPlayer* p = MakePlayer(path);
        p->Play();
        h.Step(1);
        // The result is not checked here, because the count below fails if no line ever came.
        StepUntil([&] { return !lines.empty(); });
        // Further steps give a player that keeps retrying the chance to log a second line.
        h.Step(10);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
        EXPECT_FALSE(p->IsPrepared());
        EXPECT_FALSE(p->IsPlaying());
    }
    // The sink writes to the local vector by reference, so it has to go before the vector does.
    platform::Log::SetSink({});
}

TEST_F(VideoPlayerTest, WaitingForAPictureWakesForEachInTurnAndReturnsAtTheEnd)
{
    const std::string clip = dir + "/clip.mp4";
    ASSERT_TRUE(WriteTestClip(clip, 6));
    VideoPlayer* p = MakePlayer(clip);
    std::vector<int64_t> ready;
    p->AddFrameReady([&](VideoPlayer&, int64_t frame) { ready.push_back(frame); });
    p->Play();
    // No sleeping between frames: each waits for the worker's next picture.
    for (int i = 0; i < 100 && ready.size() < 6; ++i) {
        ASSERT_TRUE(p->WaitForPicture(std::chrono::seconds(5))) << "after " << ready.size() << " pictures";
        // A tenth of a second is one frame of a clip at 10 frames a second, so each step makes the
        // next picture due.
        h.Step(1, 0.1f);
    }
    EXPECT_EQ(ready, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
    ASSERT_TRUE(StepUntil([&] { return !p->IsPlaying(); }));
    // No further picture can come, yet the answer must be true, as a loop like the one above would
    // take false for a failure.
    EXPECT_TRUE(p->WaitForPicture(std::chrono::seconds(5))) << "an ended clip has nothing to wait for";
}

// Pictures reach the texture bottom row first, as every texture holds
// them, whether the row length lets the conversion write in place or not.
TEST_F(VideoPlayerTest, PicturesStandUprightInTheTexture)
{
    for (const int width : {64, 40}) {
        SCOPED_TRACE(width);
        const std::string clip = dir + "/upright" + std::to_string(width) + ".mp4";
        ASSERT_TRUE(WriteTestClip(clip, 3, width, 32));
        VideoPlayer* p = MakePlayer(clip);
        std::vector<int64_t> ready;
        p->AddFrameReady([&](VideoPlayer&, int64_t frame) { ready.push_back(frame); });
        p->Prepare();
        ASSERT_TRUE(StepUntil([&] { return p->IsPrepared(); }));
        // Frame 2 is the last of three, so a red level that decodes to 2 cannot come from the
        // opening picture.
        p->SetFrame(2);
        ASSERT_TRUE(StepUntil([&] { return !ready.empty(); }));
        const auto& tex = *p->TargetTexture;
        ASSERT_EQ(tex.Width(), width);
        ASSERT_EQ(tex.Height(), 32);
        // Both edges and the middle, for instance 0, 20 and 39 at width 40, so a badly converted
        // end of a row is noticed.
        for (const int x : {0, width / 2, width - 1}) {
            // Texture rows count from the bottom, so row 31 of 32 is the top of the picture.
            EXPECT_TRUE(IsClipTop(tex.GetPixel32(x, 31).g)) << x;
            EXPECT_FALSE(IsClipTop(tex.GetPixel32(x, 0).g)) << x;
            EXPECT_EQ(ClipFrameOf(tex.GetPixel32(x, 16).r), 2) << x;
        }
    }
}

TEST(VideoWriterTest, WrittenClipDecodesTopRowFirstWithItsSizeAndCount)
{
    struct Case {
        int width, height; // asked for
        int decodedWidth, decodedHeight;
    };
    // Odd sizes are cut to even ones for the encoder; 40 is a row length
    // that does not end on a whole group of the converter's vector code.
    for (const Case c : {Case{33, 21, 32, 20}, Case{40, 30, 40, 30}}) {
        SCOPED_TRACE(c.width);
        // The process id keeps test programs running side by side from writing the same file.
        const fs::path path
            = fs::temp_directory_path() / ("kwo_writer_" + std::to_string(::getpid()) + ".mp4");
        ASSERT_TRUE(WriteTestClip(path.string(), 5, c.width, c.height));
        std::string error;
        auto decoder = platform::VideoDecoder::Open(path.string(), error);
        ASSERT_NE(decoder, nullptr) << error;
        platform::RgbaImage frame;
        int count = 0;
        while (decoder->Next(frame)) {
            ASSERT_EQ(frame.mWidth, c.decodedWidth);
            ASSERT_EQ(frame.mHeight, c.decodedHeight);
            // The count is also the index of the frame just read, so it may only go up after the
            // checks.
            EXPECT_EQ(ClipFrameOf(frame.mPixels[0]), count);
            EXPECT_TRUE(IsClipTop(frame.Row(0)[1]));
            EXPECT_FALSE(IsClipTop(frame.Row(frame.mHeight - 1)[1]));
            ++count;
        }
        EXPECT_EQ(count, 5);
        EXPECT_EQ(decoder->FrameCount(), 5);
        fs::remove(path);
    }
}

} // namespace
} // namespace kwo::test
