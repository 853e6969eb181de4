// A webcam through Video4Linux2, via libv4l2 so that every format the
// camera offers (YUYV, MJPEG, …) reaches us as RGB through libv4lconvert.
//
// Capture runs on the camera's worker: it waits for a filled buffer,
// turns its RGB rows into RGBA and hands the picture over; only the newest
// reaches the main thread. A camera pulled out while playing stops
// delivering and says so once in the log; Play() again opens it anew.
#pragma once

#include "platform/camera/ThreadedCamera.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kwo::platform {

class V4l2Camera final : public ThreadedCamera {
public:
    // The picture size asked of the driver; it may give another.
    static constexpr int kWantedWidth = 1280;
    static constexpr int kWantedHeight = 720;

    explicit V4l2Camera(std::string devicePath);
    ~V4l2Camera() override;

    // True when the device can capture video by streaming.
    [[nodiscard]] static bool CanCapture(const std::string& devicePath);
    // The first /dev/videoN (lowest N) of `devDir` that can capture.
    [[nodiscard]] static std::optional<std::string> FindFirst(const std::string& devDir = "/dev");
    // A driver's RGB24 rows (each bytesPerLine long, padding skipped) as
    // RGBA; false, `out` untouched, for a buffer too short for the size.
    [[nodiscard]] static bool Rgb24ToRgba(
        std::span<const uint8_t> bytes, int width, int height, int bytesPerLine, RgbaImage& out);

protected:
    bool OpenSource() override;
    void Capture(std::stop_token stop) override;
    void CloseSource() override;

private:
    struct Buffer {
        void* mStart = nullptr;
        size_t mLength = 0;
    };
    bool Fail(const std::string& what);

    int mFd = -1;
    int mWidth = 0;
    int mHeight = 0;
    int mBytesPerLine = 0;
    bool mStreamingFlag = false;
    std::vector<Buffer> mBuffers;
    RgbaImage mFrame;
};

} // namespace kwo::platform
