/*
 * Streams RGB frames from a V4L2 device through buffers shared with the driver. OpenSource agrees
 * on a format, maps the buffers, queues them all and starts the stream; Capture then takes out a
 * filled buffer, converts it into mFrame, delivers that and queues the buffer again. CloseSource
 * undoes the opening, and also cleans up through Fail when the opening stops halfway. The worker
 * uses the descriptor and the mappings without a lock, so they are released only after it has been
 * joined.
 */
#include "platform/camera/V4l2Camera.h"

#include "platform/base/Log.h"

#include <libv4l2.h>
#include <linux/videodev2.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kwo::platform {

namespace {

// ioctl that retries when a signal interrupts it.
int Xioctl(int fd, unsigned long request, void* arg)
{
    int rc;
    do {
        rc = v4l2_ioctl(fd, request, arg);
    } while (rc == -1 && errno == EINTR);
    return rc;
}

// Asked of the plain device, not through libv4l2, which would complain
// on stderr about every file that is no camera.
bool HasCaptureCaps(int fd)
{
    v4l2_capability cap{};
    int rc;
    do {
        rc = ::ioctl(fd, VIDIOC_QUERYCAP, &cap);
    } while (rc == -1 && errno == EINTR);
    if (rc == -1) {
        return false;
    }
    // One physical device can have several nodes. When device_caps is filled it describes the node
    // that was opened, while capabilities covers the whole device, so a webcam's metadata node
    // would otherwise pass as a camera.
    const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if ((caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING)) {
        return true;
    }
    // The query succeeded and left no error behind, but Fail() prints errno, so a reason is set
    // here.
    errno = ENOTSUP;
    return false;
}

// The N of "videoN", or -1 for any other name.
int VideoNumber(const std::string& name)
{
    // At most three digits are taken, which keeps the number within 0..999: "video12" gives 12,
    // while "video" and "video1234" give -1.
    if (name.rfind("video", 0) != 0 || name.size() == 5 || name.size() > 8) {
        return -1;
    }
    int n = 0;
    for (size_t i = 5; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return -1;
        }
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

constexpr int kBufferCount = 4;
// A stop request does not wake poll(), so this timeout bounds how long Stop() waits for a worker
// whose camera sends nothing.
constexpr int kPollMs = 100;

} // namespace

V4l2Camera::V4l2Camera(std::string devicePath)
    : ThreadedCamera(std::move(devicePath))
{
}

V4l2Camera::~V4l2Camera()
{
    Stop();
}

bool V4l2Camera::CanCapture(const std::string& devicePath)
{
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd == -1) {
        return false;
    }
    const bool ok = HasCaptureCaps(fd);
    ::close(fd);
    return ok;
}

std::optional<std::string> V4l2Camera::FindFirst(const std::string& devDir)
{
    std::vector<std::pair<int, std::string>> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(devDir, ec)) {
        const int n = VideoNumber(entry.path().filename().string());
        if (n >= 0) {
            found.emplace_back(n, entry.path().string());
        }
    }
    // The number is compared first, so video2 comes before video10, which sorting by name would
    // reverse.
    std::sort(found.begin(), found.end());
    for (const auto& [n, path] : found) {
        if (CanCapture(path)) {
            return path;
        }
    }
    return std::nullopt;
}

bool V4l2Camera::Fail(const std::string& what)
{
    // The message is logged before closing, because the calls in CloseSource() can overwrite
    // errno. Closing is needed here: after a failed open, Start() returns at once and Stop() does
    // nothing.
    Log::Warning("camera " + Name() + ": " + what + " (" + std::strerror(errno) + ")");
    CloseSource();
    return false;
}

bool V4l2Camera::OpenSource()
{
    if (!CanCapture(Name())) {
        return Fail("cannot be opened as a video capture device");
    }
    // Non-blocking mode makes a dequeue without a ready buffer return EAGAIN instead of holding up
    // the worker.
    mFd = v4l2_open(Name().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (mFd == -1) {
        return Fail("cannot be opened");
    }
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = kWantedWidth;
    fmt.fmt.pix.height = kWantedHeight;
    fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    if (Xioctl(mFd, VIDIOC_S_FMT, &fmt) == -1) {
        return Fail("refuses every picture format");
    }
    // The driver may accept the request and answer with another format or size. The reply in fmt
    // is what counts, so the format is checked here and the size is read from it below.
    if (fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24) {
        errno = ENOTSUP;
        return Fail("offers no format that converts to RGB");
    }
    mWidth = static_cast<int>(fmt.fmt.pix.width);
    mHeight = static_cast<int>(fmt.fmt.pix.height);
    // A row of 1280 pixels takes 3840 bytes. A smaller reported length, 0 included, is raised to
    // that, since Rgb24ToRgba() refuses rows shorter than their pixels.
    mBytesPerLine = std::max(static_cast<int>(fmt.fmt.pix.bytesperline), mWidth * 3);
    if (mWidth < 1 || mHeight < 1 || mWidth > 8192 || mHeight > 8192) {
        errno = ERANGE;
        return Fail("reports a picture size out of range");
    }

    v4l2_requestbuffers req{};
    req.count = kBufferCount;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (Xioctl(mFd, VIDIOC_REQBUFS, &req) == -1 || req.count < 1) {
        return Fail("gives no capture buffers");
    }
    // The driver may grant another number of buffers than asked, so the loop runs over req.count.
    // Buffer i lands at mBuffers[i], which lets Capture() look it up by the driver's index.
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (Xioctl(mFd, VIDIOC_QUERYBUF, &buf) == -1) {
            return Fail("capture buffer cannot be queried");
        }
        void* start = v4l2_mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, mFd, buf.m.offset);
        if (start == MAP_FAILED) {
            return Fail("capture buffer cannot be mapped");
        }
        // Recorded before queueing, so that a failure in the next step still unmaps it.
        mBuffers.push_back({start, buf.length});
        if (Xioctl(mFd, VIDIOC_QBUF, &buf) == -1) {
            return Fail("capture buffer cannot be queued");
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Xioctl(mFd, VIDIOC_STREAMON, &type) == -1) {
        return Fail("does not start streaming");
    }
    mStreamingFlag = true;
    return true;
}

void V4l2Camera::CloseSource()
{
    if (mFd == -1) {
        return;
    }
    // Streaming stops before the buffers are unmapped, so the driver no longer fills them. After a
    // failed open the flag is still false and this step is skipped.
    if (mStreamingFlag) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Xioctl(mFd, VIDIOC_STREAMOFF, &type);
        mStreamingFlag = false;
    }
    for (const Buffer& b : mBuffers) {
        v4l2_munmap(b.mStart, b.mLength);
    }
    mBuffers.clear();
    v4l2_close(mFd);
    mFd = -1;
}

bool V4l2Camera::Rgb24ToRgba(
    std::span<const uint8_t> bytes, int width, int height, int bytesPerLine, RgbaImage& out)
{
    if (width < 1 || height < 1 || bytesPerLine < width * 3) {
        return false;
    }
    // The last row needs no padding after its pixels.
    const size_t needed = static_cast<size_t>(bytesPerLine) * static_cast<size_t>(height - 1)
        + static_cast<size_t>(width) * 3;
    // For 2 x 3 pixels in rows of 8 bytes, 8 * 2 + 6 = 22 bytes are needed, not 24.
    if (bytes.size() < needed) {
        return false;
    }
    // The buffer that came back from the slot may be empty or of another size; once the sizes
    // match, it is reused without allocating.
    if (out.mWidth != width || out.mHeight != height) {
        out = RgbaImage(width, height);
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(bytesPerLine);
        uint8_t* px = out.Row(y);
        for (int x = 0; x < width; ++x) {
            px[0] = in[0];
            px[1] = in[1];
            px[2] = in[2];
            px[3] = 255;
            in += 3;
            px += 4;
        }
    }
    return true;
}

void V4l2Camera::Capture(std::stop_token stop)
{
    // Said once: the worker ends right after it.
    auto lost = [this](const std::string& why) {
        Log::Warning("camera " + Name() + ": disconnected, no more pictures (" + why + ")");
    };
    while (!stop.stop_requested()) {
        pollfd pfd{mFd, POLLIN, 0};
        const int ready = poll(&pfd, 1, kPollMs);
        if (ready == -1 && errno == EINTR) {
            continue;
        }
        if (ready == -1 || (pfd.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            lost(ready == -1 ? std::strerror(errno) : "device gone");
            return;
        }
        if (ready == 0) {
            continue;
        }
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        if (Xioctl(mFd, VIDIOC_DQBUF, &buf) == -1) {
            // No buffer was taken out in this case, so there is none to give back.
            if (errno == EAGAIN) {
                continue;
            }
            lost(std::strerror(errno));
            return;
        }
        // A frame the driver marks as damaged is not shown, but its buffer still reaches the
        // queueing step below.
        if (buf.index < mBuffers.size() && !(buf.flags & V4L2_BUF_FLAG_ERROR)) {
            const Buffer& b = mBuffers[buf.index];
            // The limit keeps the span inside the mapping whatever length the driver reports.
            const size_t used = std::min<size_t>(buf.bytesused, b.mLength);
            // A frame the driver cut short is skipped, not shown torn.
            if (Rgb24ToRgba(
                    {static_cast<const uint8_t*>(b.mStart), used}, mWidth, mHeight, mBytesPerLine, mFrame)) {
                Deliver(mFrame);
            }
        }
        // Every dequeued buffer goes back, even when its frame was skipped, or the driver would
        // run out of buffers to fill. This comes after the conversion because the driver may
        // overwrite the buffer as soon as it is queued.
        if (Xioctl(mFd, VIDIOC_QBUF, &buf) == -1) {
            lost(std::strerror(errno));
            return;
        }
    }
}

} // namespace kwo::platform
