/*
 * Decodes a video on a worker thread and shows its pictures on the main thread at the pace of a
 * clock. Prepare starts the worker on Shared::Run, which fills a short queue; Update notices the
 * open or the failure, advances the clock and has TakeFrame pull the due picture, convert it and
 * tell the listeners. The threads meet in Shared under its mutex. Seeks go through RequestFrame,
 * which uses a picture already queued or starts a new generation for the worker to decode.
 */
#include "platform/video/VideoPlayer.h"

#include "platform/base/Log.h"
#include "platform/base/Time.h"
#include "platform/camera/VideoDecoder.h"
#include "platform/ffmpeg/Ffmpeg.h"
#include "platform/render/Texture2D.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kwo::platform {

namespace {

// Pictures decoded ahead of the one on screen.
constexpr size_t kAhead = 3;

struct Decoded {
    // As the decoder gave it: only a picture that reaches the screen is
    // turned into RGBA, on the main thread, straight into the texture, so
    // the RGBA rows are still in that core's cache when the frame draws them.
    ffmpeg::Frame picture;
    int64_t index = 0;
    double time = 0;
    uint64_t generation = 0;
};

} // namespace

// What both threads touch. The mutex guards the fields they exchange; path is written before the
// thread starts and only read afterwards, so it needs no lock.
struct VideoPlayer::Shared {
    std::mutex mutex;
    // Main thread to worker: room in the queue, a seek, stop.
    std::condition_variable wake;
    // Worker to main thread: a picture queued, the end reached, opened or failed.
    std::condition_variable ready;
    std::thread worker;
    std::string path;

    // Worker to main thread.
    bool opened = false;
    bool failed = false;
    std::string error;
    int width = 0, height = 0;
    double frameDuration = 1.0 / 25;
    int64_t frameCount = 0;
    std::deque<Decoded> frames;
    bool endOfFile = false;

    // Main thread to worker. A seek starts a new generation: pictures of an
    // older one are dropped wherever they are found.
    bool stop = false;
    bool looping = false;
    int64_t seekTo = -1;
    uint64_t generation = 0;

    // The main thread's own.
    ffmpeg::RgbaConverter converter;
    bool convertFailedFlag = false;

    void DropStale()
    {
        while (!frames.empty() && frames.front().generation != generation)
            frames.pop_front();
    }
    void Run();
};

void VideoPlayer::Shared::Run()
{
    uint64_t gen = 0;
    {
        // The first picture belongs to the generation asked for at the start.
        std::lock_guard lock(mutex);
        gen = generation;
    }
    std::string openError;
    std::unique_ptr<VideoDecoder> decoder = VideoDecoder::Open(path, openError);
    ffmpeg::Frame picture;
    if (decoder && !decoder->NextPicture(picture)) {
        openError = path + ": no picture could be decoded";
        decoder.reset();
    }
    if (!decoder) {
        {
            std::lock_guard lock(mutex);
            failed = true;
            error = openError;
        }
        ready.notify_all();
        return;
    }
    // Times count from the first picture, whatever the stream's own start.
    const double start = decoder->FrameTime();
    {
        std::lock_guard lock(mutex);
        width = picture->width;
        height = picture->height;
        frameDuration = decoder->FrameDuration();
        frameCount = decoder->FrameCount();
        frames.push_back({std::move(picture), 0, 0.0, gen});
        opened = true;
    }
    ready.notify_all();
    int64_t next = 1;
    for (;;) {
        int64_t seek = -1;
        bool loop = false;
        {
            std::unique_lock lock(mutex);
            // A seek wakes the worker even with a full queue or after the end; otherwise it sleeps
            // until fewer than kAhead pictures wait.
            wake.wait(lock, [&] { return stop || seekTo >= 0 || (frames.size() < kAhead && !endOfFile); });
            if (stop)
                return;
            // Seek and generation are taken under one lock, so the pictures that follow carry the
            // number of the seek they answer.
            seek = seekTo;
            seekTo = -1;
            gen = generation;
            loop = looping;
        }
        if (seek >= 0) {
            // next is the index the decoder will give next. With next at 10, a seek to 4 rewinds
            // and passes over 0 to 3, while a seek to 12 passes over 10 and 11.
            if (seek < next) {
                if (!decoder->Rewind()) {
                    {
                        std::lock_guard lock(mutex);
                        endOfFile = true;
                    }
                    ready.notify_all();
                    continue;
                }
                next = 0;
            }
            // Pictures before the one asked for are decoded and passed over.
            while (next < seek && decoder->NextPicture(picture))
                ++next;
        }
        if (!decoder->NextPicture(picture)) {
            // The test of next keeps a stream that gives nothing after a rewind from rewinding
            // forever: it counts as ended instead.
            if (loop && next > 0 && decoder->Rewind()) {
                next = 0;
                continue;
            }
            {
                std::lock_guard lock(mutex);
                // A seek made during the decode has cleared endOfFile; setting it for the old
                // generation would make TakeFrame stop playback while the new picture is on its
                // way.
                if (gen == generation)
                    endOfFile = true;
            }
            ready.notify_all();
            continue;
        }
        {
            std::lock_guard lock(mutex);
            if (gen == generation)
                frames.push_back(
                    {std::move(picture), next, std::max(0.0, decoder->FrameTime() - start), gen});
        }
        ready.notify_all();
        ++next;
    }
}

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer()
{
    StopWorker();
}

void VideoPlayer::Start()
{
    if (PlayOnAwake)
        Play();
}

void VideoPlayer::OnDestroy()
{
    StopWorker();
}

// Does nothing when repeated, as when the destructor follows OnDestroy. The join lasts until the
// decoding in hand is done, since stop is checked only at the wait.
void VideoPlayer::StopWorker()
{
    if (!mShared)
        return;
    {
        std::lock_guard lock(mShared->mutex);
        mShared->stop = true;
    }
    mShared->wake.notify_all();
    if (mShared->worker.joinable())
        mShared->worker.join();
    mShared.reset();
}

// After a failed open mShared is gone, so a repeated call with the same path tries again.
// mWantPlayFlag is kept, because Play sets it before coming here.
void VideoPlayer::Prepare()
{
    const std::string& path = Source == VideoSource::Url ? Url : Clip;
    if (mShared && path == mPreparedPath)
        return;
    StopWorker();
    mPreparedPath = path;
    mPreparedFlag = false;
    mPlayingFlag = false;
    mFrame = -1;
    mTime = mClock = 0;
    mError.clear();
    if (path.empty()) {
        mError = "video player: no source set";
        Log::Error(mError);
        return;
    }
    mShared = std::make_shared<Shared>();
    mShared->path = path;
    mShared->looping = IsLooping;
    Shared* shared = mShared.get();
    // Joined in StopWorker before the shared state goes.
    mShared->worker = std::thread([shared] { shared->Run(); });
}

void VideoPlayer::Play()
{
    mWantPlayFlag = true;
    if (!mPreparedFlag) {
        Prepare();
        return;
    }
    if (!mPlayingFlag) {
        // Found out in its own lock scope because RequestFrame takes the same mutex, which is not
        // recursive.
        bool ended = false;
        {
            std::lock_guard lock(mShared->mutex);
            mShared->DropStale();
            ended = mShared->endOfFile && mShared->frames.empty();
        }
        if (ended)
            RequestFrame(0);
        // After a restart this may lift the clock back to the last picture's time; TakeFrame
        // resets it when picture 0 arrives.
        mClock = std::max(mClock, mTime);
    }
    mPlayingFlag = true;
}

void VideoPlayer::Pause()
{
    mWantPlayFlag = false;
    mPlayingFlag = false;
}

void VideoPlayer::Stop()
{
    Pause();
    if (mShared)
        SetFrame(0);
}

void VideoPlayer::SetTime(double seconds)
{
    // Rounds to the nearest picture at an even rate: 1.05 s at 0.04 s a picture is 26.25, so 26.
    SetFrame(static_cast<int64_t>(std::llround(std::max(0.0, seconds) / mFrameDuration)));
}

void VideoPlayer::SetFrame(int64_t frame)
{
    if (!mShared)
        return;
    frame = std::max<int64_t>(0, frame);
    if (mFrameCount > 0)
        frame = std::min<int64_t>(frame, static_cast<int64_t>(mFrameCount) - 1);
    RequestFrame(frame);
}

void VideoPlayer::StepForward()
{
    SetFrame(mFrame + 1);
}

void VideoPlayer::RequestFrame(int64_t frame)
{
    Shared& s = *mShared;
    {
        std::lock_guard lock(s.mutex);
        s.DropStale();
        const bool ahead = std::any_of(
            s.frames.begin(), s.frames.end(), [&](const Decoded& d) { return d.index == frame; });
        // A queued target needs no decoding: with 5, 6 and 7 waiting, a request for 7 drops 5 and
        // 6, and the worker carries on from where it is.
        if (ahead) {
            while (s.frames.front().index != frame)
                s.frames.pop_front();
        } else {
            // Otherwise the new number makes the queued pictures stale, and one the worker is
            // still decoding is discarded instead of being queued.
            ++s.generation;
            s.DropStale();
            s.seekTo = frame;
            s.endOfFile = false;
        }
        s.looping = IsLooping;
    }
    s.wake.notify_all();
    mShowPendingFlag = true;
    mClock = static_cast<double>(frame) * mFrameDuration;
}

void VideoPlayer::Update()
{
    if (!mShared)
        return;
    if (!mPreparedFlag) {
        {
            std::lock_guard lock(mShared->mutex);
            if (mShared->failed) {
                mError = "video " + mShared->error;
            } else if (!mShared->opened) {
                return;
            } else {
                mWidth = mShared->width;
                mHeight = mShared->height;
                mFrameDuration = mShared->frameDuration;
                mFrameCount = static_cast<uint64_t>(std::max<int64_t>(0, mShared->frameCount));
            }
        }
        if (!mError.empty()) {
            // One line, then the player stays unprepared.
            Log::Error(mError);
            StopWorker();
            return;
        }
        mPreparedFlag = true;
        const auto listeners = mPrepareCompleted;
        for (const auto& [id, f] : listeners)
            f(*this);
        if (!mShared)
            return;
        if (mWantPlayFlag)
            mPlayingFlag = true;
    }
    if (mPlayingFlag) {
        mClock += static_cast<double>(Time::UnscaledDeltaTime()) * PlaybackSpeed;
        TakeFrame(false);
    } else if (mShowPendingFlag) {
        TakeFrame(true);
    }
}

bool VideoPlayer::TakeFrame(bool showAnyFlag)
{
    Shared& s = *mShared;
    Decoded picked;
    {
        std::lock_guard lock(s.mutex);
        s.looping = IsLooping;
        s.DropStale();
        if (s.frames.empty()) {
            // The end counts only once the queue is empty, so the last pictures are still shown.
            if (s.endOfFile && mPlayingFlag && !IsLooping)
                mPlayingFlag = false;
            return false;
        }
        // Picture 0 after a later one means a loop or a return to the start, so the clock starts
        // over with it.
        const bool wrapped = s.frames.front().index < mFrame && s.frames.front().index == 0;
        if (wrapped)
            mClock = s.frames.front().time;
        if (!showAnyFlag) {
            // The clock is a sum of small steps and may land just under a picture's time.
            constexpr double kSlack = 1e-6;
            // Skips while the following picture is due as well: with 0.00, 0.04 and 0.08 queued
            // and the clock at 0.05, 0.00 goes and 0.04 is shown.
            if (SkipOnDrop)
                while (s.frames.size() >= 2 && s.frames[1].time <= mClock + kSlack)
                    s.frames.pop_front();
            if (s.frames.front().time > mClock + kSlack)
                return false;
        }
        picked = std::move(s.frames.front());
        s.frames.pop_front();
    }
    // The lock is released before the conversion, so the worker can refill the free place
    // meanwhile.
    s.wake.notify_all();
    const AVFrame& picture = *picked.picture;
    if (TargetTexture) {
        if (TargetTexture->Width() != picture.width || TargetTexture->Height() != picture.height)
            TargetTexture->Reinitialize(picture.width, picture.height);
        if (s.converter.Convert(picture, TargetTexture->RawData(), true)) {
            TargetTexture->Apply();
        } else if (!s.convertFailedFlag) {
            s.convertFailedFlag = true;
            Log::Error("video " + s.path + ": a picture could not be turned into RGBA");
        }
    }
    mFrame = picked.index;
    // When nothing is skipped, a clock at 1.50 over a picture at 1.00 falls back to 1.04 for a
    // 0.04 s picture, so the next one is due and the remaining lag is forgotten.
    mTime = picked.time;
    // Without skipping the video waits for the app instead of racing ahead.
    if (!SkipOnDrop)
        mClock = std::min(mClock, mTime + mFrameDuration);
    mShowPendingFlag = false;
    if (SendFrameReadyEvents) {
        const auto listeners = mFrameReady;
        for (const auto& [id, f] : listeners)
            f(*this, mFrame);
    }
    return true;
}

// With no worker there is nothing to wait for, so it returns at once. Stale pictures do not count,
// as TakeFrame would drop them.
bool VideoPlayer::WaitForPicture(std::chrono::microseconds timeout) const
{
    if (!mShared)
        return true;
    Shared& s = *mShared;
    std::unique_lock lock(s.mutex);
    return s.ready.wait_for(lock, timeout, [&] {
        return s.failed || s.endOfFile
            || std::any_of(s.frames.begin(), s.frames.end(),
                [&](const Decoded& d) { return d.generation == s.generation; });
    });
}

// Both listener lists draw ids from one counter, so an id handed to the wrong Remove method
// matches nothing.
int VideoPlayer::AddPrepareCompleted(PrepareCompleted f)
{
    mPrepareCompleted.emplace_back(mNextListenerId, std::move(f));
    return mNextListenerId++;
}

void VideoPlayer::RemovePrepareCompleted(int id)
{
    std::erase_if(mPrepareCompleted, [id](const auto& e) { return e.first == id; });
}

int VideoPlayer::AddFrameReady(FrameReady f)
{
    mFrameReady.emplace_back(mNextListenerId, std::move(f));
    return mNextListenerId++;
}

void VideoPlayer::RemoveFrameReady(int id)
{
    std::erase_if(mFrameReady, [id](const auto& e) { return e.first == id; });
}

} // namespace kwo::platform
