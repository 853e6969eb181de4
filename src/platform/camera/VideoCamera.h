// A camera as the app sees it: open, play, stop, and once per frame the
// newest picture as 32-bit RGBA. (The scene's Camera, which looks at the
// scene to draw it, is another thing.)
//
// Every source (a webcam, a picture, folder or video file, a test's
// script) delivers into the camera's FrameSlot, from whatever thread it
// runs on. The main thread calls BeginFrame() once at the start of every
// frame; only then does a delivered picture become the camera's frame, so
// Width(), Height(), Frame() and DidUpdateThisFrame() stay the same for
// the whole frame. Before the first picture the size is 0 x 0. Stop()
// keeps the last picture; Play() again starts from the source's
// beginning.
#pragma once

#include "platform/base/RgbaImage.h"
#include "platform/camera/FrameSlot.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kwo::platform {

class VideoCamera {
public:
    virtual ~VideoCamera() = default;
    VideoCamera(const VideoCamera&) = delete;
    VideoCamera& operator=(const VideoCamera&) = delete;

    // Opens the source and starts delivering; false (and one log line)
    // when the source cannot be opened. Playing again is a no-op.
    [[nodiscard]] bool Play();
    void Stop();
    bool IsPlaying() const { return mPlayingFlag; }

    // Main thread, once per frame before anyone reads the camera.
    void BeginFrame();
    // True when BeginFrame() of this frame took a new picture.
    bool DidUpdateThisFrame() const { return mUpdatedFlag; }
    int Width() const { return mFrame.mWidth; }
    int Height() const { return mFrame.mHeight; }
    // The current picture, rows from the top, Width() * Height() * 4 bytes.
    const RgbaImage& Frame() const { return mFrame; }
    std::span<const uint8_t> Pixels() const { return mFrame.mPixels; }
    // Hands the current picture's bytes over without copying them: they
    // are exchanged with `pixels`, which must hold as many bytes (false,
    // nothing exchanged, otherwise). Frame() keeps its size but holds the
    // bytes given in exchange until the next picture; those go back to the
    // source to be filled again.
    [[nodiscard]] bool ExchangePixels(std::vector<uint8_t>& pixels);

    // Degrees the picture must be turned clockwise to stand upright, as
    // the camera reports it: 0, 90, 180 or 270.
    int VideoRotationAngle() const { return mRotationAngle.load(); }
    // Any angle is taken modulo 360 and rounded to a quarter turn.
    void SetVideoRotationAngle(int degrees);

    // What the camera shows in logs ("/dev/video0", a file name).
    const std::string& Name() const { return mName; }
    // Frames delivered and frames the main thread never saw (overwritten
    // by a newer one), over the camera's life.
    int64_t DeliveredCount() const { return mSlot.PublishedCount(); }
    int64_t DroppedCount() const { return mSlot.DroppedCount(); }

protected:
    explicit VideoCamera(std::string name)
        : mName(std::move(name))
    {
    }
    // Opens and starts the source; false when it cannot.
    virtual bool Start() = 0;
    // Stops delivering; after it returns the source writes nothing more.
    virtual void Halt() = 0;
    FrameSlot& Slot() { return mSlot; }

private:
    std::string mName;
    FrameSlot mSlot;
    RgbaImage mFrame;
    bool mPlayingFlag = false;
    bool mUpdatedFlag = false;
    std::atomic<int> mRotationAngle{0};
};

} // namespace kwo::platform
