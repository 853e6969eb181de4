/*
 * Feeds the frame slot from a single picture, a folder or a video. OpenSource runs on the caller's
 * thread, finds out which it is and leaves the answer in the members: mVideo is set for a video,
 * mFirstPicture is filled for a single still, and otherwise mPictures lists a folder. Capture runs
 * on the worker, branches on these members and sends frames out through mBuffer, which each
 * delivery swaps for another buffer. Waits go through SleepUntil, so a stop request cuts them
 * short.
 */
#include "platform/camera/FileCamera.h"

#include "platform/base/Log.h"
#include "platform/camera/VideoDecoder.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace kwo::platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

SteadyClock::duration Seconds(double s)
{
    return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(s));
}

// Copies the pixels into the buffer that goes out next; Deliver() swaps
// buffers, so a still must be copied for each delivery.
void CopyInto(const RgbaImage& picture, RgbaImage& buffer)
{
    buffer.mWidth = picture.mWidth;
    buffer.mHeight = picture.mHeight;
    buffer.mPixels.assign(picture.mPixels.begin(), picture.mPixels.end());
}

} // namespace

FileCamera::FileCamera(std::filesystem::path path, FileCameraTiming timing)
    : ThreadedCamera(path.string())
    , mPath(std::move(path))
    , mTiming(timing)
{
    // The limits keep the divisions and clock sums in Hold() finite: a still rate of 0 becomes
    // 0.1, one delivery in ten seconds.
    mTiming.mPictureSeconds = std::clamp(mTiming.mPictureSeconds, 0.01, 3600.0);
    mTiming.mStillFramesPerSecond = std::clamp(mTiming.mStillFramesPerSecond, 0.1, 120.0);
}

FileCamera::~FileCamera()
{
    Stop();
}

bool FileCamera::IsPictureFile(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    // The cast to unsigned char matters, since tolower is undefined for negative values.
    // "LABEL.JPG" is accepted this way.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

bool FileCamera::OpenSource()
{
    std::error_code ec;
    mPictures.clear();
    if (std::filesystem::is_directory(mPath, ec)) {
        for (const auto& entry : std::filesystem::directory_iterator(mPath, ec)) {
            if (entry.is_regular_file(ec) && IsPictureFile(entry.path())) {
                mPictures.push_back(entry.path());
            }
        }
        // A directory is listed in no particular order. Sorting is by text, so "10.png" is shown
        // before "2.png".
        std::sort(mPictures.begin(), mPictures.end());
        if (mPictures.empty()) {
            Log::Warning("camera " + Name() + ": no PNG or JPEG pictures in the folder");
            return false;
        }
        return true;
    }
    if (!std::filesystem::is_regular_file(mPath, ec)) {
        Log::Warning("camera " + Name() + ": no such file or folder");
        return false;
    }
    std::string error;
    if (IsPictureFile(mPath)) {
        // Decoded here, once, so a broken picture is known when the camera
        // opens and the worker only re-delivers it.
        auto picture = VideoDecoder::DecodePicture(mPath.string(), error);
        if (!picture) {
            Log::Warning("camera " + error);
            return false;
        }
        mFirstPicture = std::move(*picture);
        mPictures.push_back(mPath);
        return true;
    }
    mVideo = VideoDecoder::Open(mPath.string(), error);
    if (!mVideo) {
        Log::Warning("camera " + error);
        return false;
    }
    return true;
}

void FileCamera::CloseSource()
{
    // Capture() looks at mVideo first and PlayPictures() at mFirstPicture, so a leftover from this
    // run would win over what the path holds at the next Play(). mPictures may stay, as
    // OpenSource() clears it.
    mVideo.reset();
    mFirstPicture = {};
}

void FileCamera::Capture(std::stop_token stop)
{
    if (mVideo) {
        PlayVideo(stop);
    } else {
        PlayPictures(stop);
    }
}

bool FileCamera::Hold(std::stop_token stop, const RgbaImage& picture, SteadyClock::time_point until)
{
    const auto step = Seconds(1.0 / mTiming.mStillFramesPerSecond);
    // Due times are added up from one start instead of measured after each delivery, so the time
    // spent copying does not slow the rate. At 10 per second and a hold of 1 s, deliveries fall at
    // about 0, 0.1 and so on to 0.9 s.
    auto due = SteadyClock::now();
    do {
        CopyInto(picture, mBuffer);
        Deliver(mBuffer);
        due += step;
        // The last sleep is cut at the end of the hold, so a slow still rate does not stretch a
        // picture's time.
        if (!SleepUntil(stop, std::min(due, until))) {
            return false;
        }
    } while (SteadyClock::now() < until);
    return true;
}

void FileCamera::PlayPictures(std::stop_token stop)
{
    if (!mFirstPicture.Empty()) {
        // One still: held until the camera stops.
        Hold(stop, mFirstPicture, SteadyClock::time_point::max());
        return;
    }
    RgbaImage picture;
    size_t failed = 0;
    // The modulo needs a non-empty list, which OpenSource() ensures before the worker starts.
    for (size_t i = 0; !stop.stop_requested(); i = (i + 1) % mPictures.size()) {
        std::string error;
        auto decoded = VideoDecoder::DecodePicture(mPictures[i].string(), error);
        if (!decoded) {
            // Skipped; when no picture of the folder decodes, the camera
            // ends instead of spinning.
            Log::Warning("camera " + error);
            if (++failed >= mPictures.size()) {
                return;
            }
            continue;
        }
        // Only failures in a row count: one broken picture among three brings the count to 1, and
        // the next good one resets it.
        failed = 0;
        picture = std::move(*decoded);
        if (!Hold(stop, picture, SteadyClock::now() + Seconds(mTiming.mPictureSeconds))) {
            return;
        }
    }
}

void FileCamera::PlayVideo(std::stop_token stop)
{
    auto loopStart = SteadyClock::now();
    bool firstOfLoopFlag = true;
    double firstTime = 0;
    double lastTime = 0;
    int64_t framesThisLoop = 0;
    while (!stop.stop_requested()) {
        if (!mVideo->Next(mBuffer)) {
            if (framesThisLoop == 0) {
                Log::Warning("camera " + Name() + ": the video holds no picture that decodes");
                return;
            }
            if (!mVideo->Rewind()) {
                Log::Warning("camera " + Name() + ": the video cannot be played again from its start");
                return;
            }
            // The next loop starts one picture after the last one.
            loopStart += Seconds(lastTime - firstTime + mVideo->FrameDuration());
            // With frame times 0, 0.04 and 0.08 s and a frame duration of 0.04 s, the start has
            // just moved by 0.12 s, which keeps the rhythm across the seam. The new loop measures
            // its own first time again.
            firstOfLoopFlag = true;
            framesThisLoop = 0;
            continue;
        }
        if (firstOfLoopFlag) {
            firstTime = mVideo->FrameTime();
            firstOfLoopFlag = false;
        }
        // A frame time before the loop's first one would give a due time before the loop's start,
        // so it is raised to the first.
        lastTime = std::max(mVideo->FrameTime(), firstTime);
        ++framesThisLoop;
        auto due = loopStart + Seconds(lastTime - firstTime);
        const auto now = SteadyClock::now();
        // Delays up to one second are caught up by delivering without sleep. Beyond that the whole
        // loop shifts: a frame due at 10 s but reached at 13 s moves the start by 3 s, and one
        // 0.04 s later is due at 13.04 s.
        if (due + std::chrono::seconds(1) < now) {
            // Far behind (a slow machine, a paused debugger): play on from
            // here rather than rushing through the backlog.
            loopStart += now - due;
            due = now;
        }
        if (!SleepUntil(stop, due)) {
            return;
        }
        Deliver(mBuffer);
    }
}

} // namespace kwo::platform
