/*
 * Tests the way of a picture from its source to the main thread: the hand-over slot, the worker
 * thread, scripted pictures, files, folders, videos and video devices, and then the choice of a
 * source and its tie to an app. Pictures are made so that their bytes tell which one they are,
 * which reveals mixed, old or reordered frames. A camera has to be played first, and its pictures
 * then show only at BeginFrame, so most waiting is done by RunFramesUntil. LogCapture and TempDir
 * put the log sink and the disk back in order when they go.
 */
#include "platform/camera/TestMedia.h"

#include "platform/base/AppContext.h"
#include "platform/base/Log.h"
#include "platform/camera/AppCamera.h"
#include "platform/camera/CameraSource.h"
#include "platform/camera/FileCamera.h"
#include "platform/camera/FrameSlot.h"
#include "platform/camera/ScriptedCamera.h"
#include "platform/camera/ThreadedCamera.h"
#include "platform/camera/V4l2Camera.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kwo::platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A frame whose every byte tells its sequence number, so a torn or
// stale hand-over shows as mixed bytes or a number going back.
RgbaImage Numbered(int width, int height, uint8_t n)
{
    // The number fills the alpha bytes as well, so every byte can be checked the same way.
    RgbaImage frame(width, height);
    std::fill(frame.mPixels.begin(), frame.mPixels.end(), n);
    return frame;
}

bool AllBytesAre(const RgbaImage& frame, uint8_t n)
{
    return std::all_of(frame.mPixels.begin(), frame.mPixels.end(), [n](uint8_t b) { return b == n; });
}

// Runs frames (BeginFrame, a short sleep) until `done` says so or ten
// seconds pass; false on the time-out. A guard against a hang, not a
// measurement.
bool RunFramesUntil(VideoCamera& camera, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        // `done` is asked straight after BeginFrame, so it sees the update flag of exactly this
        // frame.
        camera.BeginFrame();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Log lines written while the test runs.
class LogCapture {
public:
    LogCapture()
    {
        // The sink may be called from a worker thread, hence the lock. It holds a pointer to this
        // object, so the destructor has to take it out again. There is one sink for the process,
        // so only one capture can be active at a time.
        Log::SetSink([this](LogLevel, std::string_view line) {
            std::lock_guard lock(mMutex);
            mLines.emplace_back(line);
        });
    }
    ~LogCapture() { Log::SetSink({}); }
    std::vector<std::string> Lines()
    {
        std::lock_guard lock(mMutex);
        return mLines;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "kwo-camera-XXXXXX").string();
        // mkdtemp writes the final name over the X's in the buffer it is given, so the pattern has
        // to be a modifiable string.
        mPath = ::mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        // The form with an error code does not throw on a file-system error, which in a destructor
        // would end the program.
        fs::remove_all(mPath, ec);
    }
    const fs::path& Path() const { return mPath; }

private:
    fs::path mPath;
};

TEST(FrameSlot, ACaptureThreadFasterThanTheReaderHandsOverWholeFramesNewestFirst)
{
    FrameSlot slot;
    // Stays below 256, so each number fits in one byte and a larger byte always means a later
    // picture.
    constexpr int kFrames = 250;
    std::thread producer([&] {
        RgbaImage buffer;
        for (int n = 1; n <= kFrames; ++n) {
            // Fill whatever buffer came back: a buffer the reader still
            // held would be written under its feet.
            if (buffer.mWidth != 64) {
                // True for the empty buffer at the start and for any other returned buffer that
                // does not have the right width yet.
                buffer = RgbaImage(64, 48);
            }
            std::fill(buffer.mPixels.begin(), buffer.mPixels.end(), static_cast<uint8_t>(n));
            slot.Publish(buffer);
        }
    });
    RgbaImage frame;
    int last = 0;
    int taken = 0;
    bool tornFlag = false;
    // Ends only when picture 250 has been taken. Pictures in between may be missed, but the newest
    // one must not be lost.
    while (last < kFrames) {
        if (slot.Take(frame)) {
            ++taken;
            const int n = frame.mPixels[0];
            ASSERT_GT(n, last) << "an older frame came after a newer one";
            tornFlag = tornFlag || !AllBytesAre(frame, frame.mPixels[0]);
            last = n;
            // The reader works on the frame while the producer goes on.
            std::this_thread::sleep_for(50us);
        }
    }
    // Joined before the counters are compared, so the producer can no longer change them.
    producer.join();
    EXPECT_FALSE(tornFlag) << "a frame mixed pixels of two pictures";
    EXPECT_EQ(last, kFrames) << "the last picture must reach the reader";
    EXPECT_FALSE(slot.Take(frame)) << "a frame is taken once";
    EXPECT_EQ(slot.PublishedCount(), kFrames);
    // Each published picture is either taken or dropped: with 40 taken, 210 must have been
    // dropped.
    EXPECT_EQ(slot.DroppedCount(), kFrames - taken);
}

// A source that delivers numbered frames from its worker thread, and can
// end by itself after `endAfter` frames (a camera pulled out).
class NumberingCamera final : public ThreadedCamera {
public:
    explicit NumberingCamera(int endAfter = 0, bool openFlag = true)
        : ThreadedCamera("numbering")
        , mEndAfter(endAfter)
        , mOpenFlag(openFlag)
    {
    }
    // Stop has to run here and not only in the base class: the worker calls functions of this
    // class, which no longer exist once the base destructor runs.
    ~NumberingCamera() override { Stop(); }
    // Atomic, so the counts can be read from the test whichever thread opened or closed the
    // source.
    std::atomic<int> mOpened{0};
    std::atomic<int> mClosed{0};

protected:
    bool OpenSource() override
    {
        ++mOpened;
        return mOpenFlag;
    }
    void Capture(std::stop_token stop) override
    {
        RgbaImage buffer;
        for (int n = 1; !stop.stop_requested(); ++n) {
            // Zero means no limit. With 3, the pictures 1 to 3 are delivered and the function
            // returns at n = 4, without any stop request.
            if (mEndAfter > 0 && n > mEndAfter) {
                return;
            }
            buffer = Numbered(32, 24, static_cast<uint8_t>(n));
            Deliver(buffer);
            // Sets a pace of about 2 ms per picture. A false result ends the capture at once
            // instead of delivering another picture.
            if (!SleepUntil(stop, std::chrono::steady_clock::now() + 2ms)) {
                return;
            }
        }
    }
    void CloseSource() override { ++mClosed; }

private:
    int mEndAfter;
    bool mOpenFlag;
};

TEST(ThreadedCamera, FramesAppearOnlyAtBeginFrameAndNothingArrivesAfterStop)
{
    NumberingCamera camera;
    EXPECT_EQ(camera.Width(), 0) << "no size before the first picture";
    camera.BeginFrame();
    EXPECT_FALSE(camera.DidUpdateThisFrame()) << "a camera that is not playing delivers nothing";
    ASSERT_TRUE(camera.Play());
    ASSERT_TRUE(camera.Play()) << "playing again is harmless";
    // The second Play did not open the source again.
    EXPECT_EQ(camera.mOpened, 1);

    ASSERT_TRUE(RunFramesUntil(camera, [&] { return camera.DidUpdateThisFrame(); }));
    EXPECT_EQ(camera.Width(), 32);
    EXPECT_EQ(camera.Height(), 24);
    // Kept to compare with after the pause below, during which a worker at 2 ms per picture has
    // time for several more.
    const uint8_t seen = camera.Frame().mPixels[0];
    // The frame stays the same until the next BeginFrame, however many
    // pictures the worker delivers meanwhile.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(camera.Frame().mPixels[0], seen);
    EXPECT_TRUE(AllBytesAre(camera.Frame(), seen));

    camera.Stop();
    EXPECT_EQ(camera.mClosed, 1);
    EXPECT_FALSE(camera.IsPlaying());
    EXPECT_FALSE(camera.DidUpdateThisFrame());
    // Read after Stop has returned; a worker still running would raise it during the next 20 ms.
    const int64_t delivered = camera.DeliveredCount();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(camera.DeliveredCount(), delivered) << "the worker must be gone after Stop";
    camera.BeginFrame();
    EXPECT_FALSE(camera.DidUpdateThisFrame());
    EXPECT_EQ(camera.Width(), 32) << "the last picture is kept";

    // Played again, the source is opened anew and delivers again.
    ASSERT_TRUE(camera.Play());
    EXPECT_EQ(camera.mOpened, 2);
    ASSERT_TRUE(RunFramesUntil(camera, [&] { return camera.DidUpdateThisFrame(); }));
}

TEST(ThreadedCamera, ASourceThatEndsOrCannotOpenLeavesNoWorkerBehind)
{
    NumberingCamera ending(3);
    ASSERT_TRUE(ending.Play());
    // Delivering and playing are two states: the first ends with the capture function, the second
    // only with Stop.
    ASSERT_TRUE(RunFramesUntil(ending, [&] { return !ending.IsDelivering(); }));
    EXPECT_EQ(ending.DeliveredCount(), 3);
    ending.BeginFrame();
    EXPECT_TRUE(ending.IsPlaying()) << "the camera stays on; it only has nothing more";
    ending.Stop();
    // Closed exactly once, although the capture had returned by itself before Stop.
    EXPECT_EQ(ending.mClosed, 1);

    NumberingCamera refusing(0, false);
    EXPECT_FALSE(refusing.Play());
    EXPECT_FALSE(refusing.IsPlaying());
    refusing.Stop();
    EXPECT_EQ(refusing.mClosed, 0) << "what never opened is not closed";
}

TEST(ScriptedCamera, PushedFramesShowNewestFirstAndOnlyWhilePlaying)
{
    ScriptedCamera camera;
    camera.Push(Numbered(20, 20, 1));
    ASSERT_TRUE(camera.Play());
    camera.BeginFrame();
    EXPECT_FALSE(camera.DidUpdateThisFrame()) << "a picture pushed while off is not shown";

    camera.Push(Numbered(16, 16, 2));
    // Both arrive between two frames, so only the second is shown, in its own size, and the first
    // of them is the one counted as dropped. The picture pushed before Play is not in that count.
    camera.Push(Numbered(1280, 720, 3));
    camera.BeginFrame();
    EXPECT_TRUE(camera.DidUpdateThisFrame());
    EXPECT_EQ(camera.Width(), 1280);
    EXPECT_EQ(camera.Frame().mPixels[0], 3);
    EXPECT_EQ(camera.DroppedCount(), 1);
    camera.BeginFrame();
    EXPECT_FALSE(camera.DidUpdateThisFrame()) << "the flag holds for one frame";

    camera.Stop();
    camera.SetOpenFails(true);
    LogCapture log;
    EXPECT_FALSE(camera.Play());
    // Still 1 from the first Play: an opening that fails is not counted.
    EXPECT_EQ(camera.OpenCount(), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(ScriptedCamera, RotationAnglesAreQuarterTurns)
{
    // Angles go to the nearest quarter turn and are then brought into 0 to 270. So 89 becomes 90,
    // 314 (3.49 quarter turns) becomes 270, 450 becomes 90 and -90 becomes 270.
    const std::vector<std::pair<int, int>> cases{{0, 0}, {90, 90}, {180, 180}, {270, 270}, {360, 0},
        {-90, 270}, {450, 90}, {89, 90}, {-720, 0}, {314, 270}};
    ScriptedCamera camera;
    for (auto [given, reported] : cases) {
        SCOPED_TRACE(given);
        camera.SetVideoRotationAngle(given);
        EXPECT_EQ(camera.VideoRotationAngle(), reported);
    }
}

// Timing short enough for a folder to loop within a test.
constexpr FileCameraTiming kQuick{0.05, 100};

// Waits for pictures and notes each change of picture by `classify`.
std::vector<int> WatchChanges(
    VideoCamera& camera, const std::function<int(const RgbaImage&)>& classify, size_t changes)
{
    std::vector<int> seen;
    // The result is not looked at here. After a time-out the list is simply shorter than asked
    // for, which is why the callers check its size.
    RunFramesUntil(camera, [&] {
        if (camera.DidUpdateThisFrame()) {
            const int id = classify(camera.Frame());
            // Repeats of the same picture are merged, so the list holds changes and not frames.
            if (seen.empty() || seen.back() != id) {
                seen.push_back(id);
            }
        }
        return seen.size() >= changes;
    });
    return seen;
}

TEST(FileCamera, AStillPictureIsDeliveredAgainAndAgainUnchanged)
{
    TempDir dir;
    RgbaImage picture(96, 64);
    for (size_t i = 0; i < picture.mPixels.size(); ++i) {
        // Alpha is always 255; the other bytes follow i * 7 modulo 256. A row has 384 bytes, so
        // neighbouring rows differ by 2688, which is 128 modulo 256. A picture turned upside down
        // would put odd rows in place of even ones and fail the comparison.
        picture.mPixels[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i * 7);
    }
    ASSERT_TRUE(test::WritePng(dir.Path() / "label.PNG", picture));
    // The upper-case ending has to be recognised too.
    FileCamera camera(dir.Path() / "label.PNG", kQuick);
    ASSERT_TRUE(camera.Play());
    int updates = 0;
    // The flag adds 0 or 1, so this waits for three separate deliveries of the one picture.
    ASSERT_TRUE(RunFramesUntil(camera, [&] { return (updates += camera.DidUpdateThisFrame()) >= 3; }));
    EXPECT_EQ(camera.Width(), 96);
    EXPECT_EQ(camera.Height(), 64);
    EXPECT_EQ(camera.Frame().mPixels, picture.mPixels) << "PNG is lossless; rows must come from the top";
}

TEST(FileCamera, AFolderShowsItsPicturesInNameOrderAndLoops)
{
    TempDir dir;
    // Written out of order; a file that is no picture is passed over.
    ASSERT_TRUE(test::WritePng(dir.Path() / "b.png", test::Solid(40, 30, 0, 255, 0)));
    ASSERT_TRUE(test::WriteJpeg(dir.Path() / "c.jpg", test::Solid(40, 30, 0, 0, 255)));
    ASSERT_TRUE(test::WritePng(dir.Path() / "a.png", test::Solid(40, 30, 255, 0, 0)));
    std::ofstream(dir.Path() / "notes.txt") << "not a picture";
    // Each picture stays long enough that a busy machine cannot skip one
    // between two looks; the first may already be gone by the first look,
    // so the order is checked from wherever the watch comes in.
    FileCamera camera(dir.Path(), FileCameraTiming{0.2, 100});
    ASSERT_TRUE(camera.Play());
    // Names a picture by the strongest colour channel of its centre pixel: 0 for red (a), 1 for
    // green (b), 2 for blue (c). One picture is a JPEG, whose colours need not come back exactly,
    // so exact values would be the wrong test.
    auto dominant = [](const RgbaImage& f) {
        const uint8_t* p = f.Row(f.mHeight / 2) + f.mWidth / 2 * 4;
        return static_cast<int>(std::max_element(p, p + 3) - p);
    };
    const std::vector<int> seen = WatchChanges(camera, dominant, 5);
    ASSERT_EQ(seen.size(), 5u);
    for (size_t i = 1; i < seen.size(); ++i) {
        // Coming in at b, for instance, gives 1, 2, 0, 1, 2. Five entries always include the step
        // from c back to a.
        EXPECT_EQ(seen[i], (seen[i - 1] + 1) % 3) << "a, b, c, then a again; change " << i;
    }
}

TEST(FileCamera, AVideoPlaysItsFramesInOrderAndLoops)
{
    TempDir dir;
    const std::vector<RgbaImage> frames{test::Solid(160, 120, 250, 10, 10),
        test::Solid(160, 120, 10, 250, 10), test::Solid(160, 120, 10, 10, 250),
        test::Solid(160, 120, 250, 250, 250)};
    ASSERT_TRUE(test::WriteVideo(dir.Path() / "clip.avi", frames, 25));
    FileCamera camera(dir.Path() / "clip.avi");
    ASSERT_TRUE(camera.Play());
    // Read after Play, when the first picture may already have been showing for a while. The limit
    // of 150 ms at the end leaves room for that.
    const auto started = std::chrono::steady_clock::now();
    auto which = [](const RgbaImage& f) {
        const uint8_t* p = f.Row(f.mHeight / 2) + f.mWidth / 2 * 4;
        // White is strong in every channel, so it is picked out first; the others are then told
        // apart by their strongest channel.
        if (p[0] > 128 && p[1] > 128) {
            return 3;
        }
        return static_cast<int>(std::max_element(p, p + 3) - p);
    };
    const std::vector<int> seen = WatchChanges(camera, which, 6);
    // The main thread may miss a picture (only the newest is handed
    // over), but never sees them out of order within a loop.
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(camera.Width(), 160);
    EXPECT_EQ(camera.Height(), 120);
    int loops = 0;
    for (size_t i = 1; i < seen.size(); ++i) {
        // A smaller number after a larger one means that the video began again: 0, 1, 2, 3, 0, 1
        // has one such step.
        loops += seen[i] < seen[i - 1];
    }
    EXPECT_GE(loops, 1) << "the video must start again after its last picture";
    // Six entries have five steps between them. Played backwards, 3, 2, 1, 0, 3, 2 would give four
    // falls and fail here.
    EXPECT_LE(loops, 3);
    // Played at 25 pictures a second, five changes of picture take at
    // least 200 ms (a slow machine only makes it longer); a decoder that
    // ran free would be through in a few milliseconds.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 150ms);
}

TEST(FileCamera, SourcesThatCannotBeFilmedRefuseToPlayWithOneLogLine)
{
    TempDir dir;
    fs::create_directory(dir.Path() / "empty");
    // The endings promise a picture and a video but the contents are neither, so the refusal has
    // to come from reading the file.
    std::ofstream(dir.Path() / "fake.png") << "no picture at all";
    std::ofstream(dir.Path() / "fake.mp4") << "no video either";
    const std::vector<fs::path> cases{
        dir.Path() / "missing.png", dir.Path() / "empty", dir.Path() / "fake.png", dir.Path() / "fake.mp4"};
    for (const auto& path : cases) {
        SCOPED_TRACE(path.string());
        // New for each path and declared before the camera, so it counts only this camera's lines
        // and outlives it.
        LogCapture log;
        FileCamera camera(path);
        EXPECT_FALSE(camera.Play());
        EXPECT_FALSE(camera.IsPlaying());
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

TEST(V4l2Camera, OnlyDevicesThatCanCaptureAreFound)
{
    TempDir dir;
    // Names like the kernel's, but files that are no video device.
    for (const char* name : {"video0", "video10", "videox", "video"}) {
        std::ofstream(dir.Path() / name) << "";
    }
    // A fitting name is not enough to be found. A folder that does not exist gives the same empty
    // answer and no exception.
    EXPECT_EQ(V4l2Camera::FindFirst(dir.Path().string()), std::nullopt);
    EXPECT_EQ(V4l2Camera::FindFirst((dir.Path() / "missing").string()), std::nullopt);
    EXPECT_FALSE(V4l2Camera::CanCapture("/dev/null"));

    LogCapture log;
    V4l2Camera camera("/dev/null");
    EXPECT_FALSE(camera.Play());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("/dev/null"), std::string::npos);
}

TEST(V4l2Camera, DriverRowsBecomeRgbaWithoutTheirPadding)
{
    // 3 x 2 pixels; each byte tells its row, column and channel.
    auto rows = [](int bytesPerLine) {
        // The padding is filled with 0xEE, a value that no pixel byte has, so padding copied into
        // the picture would show.
        std::vector<uint8_t> bytes(static_cast<size_t>(bytesPerLine) * 2, 0xEE);
        for (int y = 0; y < 2; ++y) {
            for (int i = 0; i < 9; ++i) {
                // The value depends on row and column but not on the stride: row 0 holds 0 to 8
                // and row 1 holds 16 to 24. One expected result therefore serves every layout.
                bytes[static_cast<size_t>(y * bytesPerLine + i)] = static_cast<uint8_t>(y * 16 + i);
            }
        }
        return bytes;
    };
    const std::vector<uint8_t> expected{
        0, 1, 2, 255, 3, 4, 5, 255, 6, 7, 8, 255, 16, 17, 18, 255, 19, 20, 21, 255, 22, 23, 24, 255};
    struct Case {
        const char* what;
        int bytesPerLine;
        int dropAtEnd; // bytes the driver left out
        bool okFlag;
    };
    // A row needs 3 x 3 = 9 bytes. With a stride of 16 the last row may end after its pixels, so
    // 16 + 9 = 25 of the 32 bytes suffice: 7 may be missing, 8 may not.
    const std::vector<Case> cases{
        {"tight rows", 9, 0, true},
        {"padded rows", 16, 0, true},
        {"last row without its padding", 16, 7, true},
        {"one byte short", 16, 8, false},
        {"stride narrower than a row", 8, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // For the stride of 8 the buffer is still built with 9 bytes a row, because the filling
        // loop would otherwise write past its end. The conversion is told 8 all the same.
        const std::vector<uint8_t> bytes = rows(std::max(c.bytesPerLine, 9));
        // Starts as a 1 x 1 picture, so a refused conversion can be seen to have left it alone.
        RgbaImage out = Numbered(1, 1, 7);
        const bool ok = V4l2Camera::Rgb24ToRgba(
            std::span(bytes.data(), bytes.size() - c.dropAtEnd), 3, 2, c.bytesPerLine, out);
        EXPECT_EQ(ok, c.okFlag);
        if (c.okFlag) {
            EXPECT_EQ(out.mPixels, expected);
        } else {
            EXPECT_EQ(out.mWidth, 1) << "a refused buffer leaves the frame alone";
        }
    }
}

TEST(CameraSource, TheChoiceSelectsTheSourceAndTheAngle)
{
    EXPECT_EQ(CameraSource::Make("none"), nullptr);
    // The test does not create this file: making a source does not need it to exist, only playing
    // would.
    auto file = CameraSource::Make("/tmp/some-label.png", 90);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(dynamic_cast<FileCamera*>(file.get()), nullptr);
    EXPECT_EQ(file->VideoRotationAngle(), 90);
    auto device = CameraSource::Make("/dev/video7");
    ASSERT_NE(device, nullptr);
    EXPECT_NE(dynamic_cast<V4l2Camera*>(device.get()), nullptr);
    EXPECT_EQ(device->Name(), "/dev/video7");

    // The text must be one of the four angles exactly. Unlike SetVideoRotationAngle, nothing is
    // rounded or wrapped, so 45, 360 and -90 are refused, and so is a trailing blank.
    const std::vector<std::pair<const char*, std::optional<int>>> angles{{"0", 0}, {"90", 90}, {"180", 180},
        {"270", 270}, {"45", std::nullopt}, {"", std::nullopt}, {"-90", std::nullopt}, {"90 ", std::nullopt},
        {"360", std::nullopt}};
    for (auto [text, angle] : angles) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CameraSource::ParseRotationAngle(text), angle);
    }
}

TEST(AppCamera, EachAppFilmsWithItsOwnCameraAndStopsItWhenItGoes)
{
    auto first = std::make_shared<ScriptedCamera>("first");
    auto second = std::make_shared<ScriptedCamera>("second");
    auto phoneA = std::make_unique<AppContext>();
    auto phoneB = std::make_unique<AppContext>();
    {
        // While the scope lives, this context is the current one, and Install and Get work on its
        // camera. After the block the process is back to having none.
        AppContext::Scope scope(*phoneA);
        EXPECT_EQ(AppCamera::Get(), nullptr) << "an app that installed none has no camera";
        AppCamera::Install(first);
        ASSERT_TRUE(AppCamera::Get()->Play());
    }
    {
        AppContext::Scope scope(*phoneB);
        AppCamera::Install(second);
        EXPECT_EQ(AppCamera::Get(), second);
    }
    {
        AppContext::Scope scope(*phoneA);
        EXPECT_EQ(AppCamera::Get(), first);
    }
    EXPECT_EQ(AppCamera::Get(), nullptr) << "the process itself has no camera";

    // Replacing a playing camera stops it: it would go on filming for nobody.
    {
        AppContext::Scope scope(*phoneB);
        ASSERT_TRUE(second->Play());
        AppCamera::Install(nullptr);
        EXPECT_FALSE(second->IsPlaying());
    }
    // The test still holds `first`, so the camera object itself lives on and can be asked. It was
    // stopped by the end of its app, not by its own destructor.
    phoneA.reset();
    EXPECT_FALSE(first->IsPlaying()) << "the app's camera stops with the app";
}

} // namespace
} // namespace kwo::platform
