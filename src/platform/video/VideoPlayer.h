// Plays a video file into a texture: decoding runs on a worker thread
// (VideoDecoder), a few pictures ahead; the component's per-frame update
// puts the picture that is due into TargetTexture (rows bottom-up, as every
// Texture2D) on the main thread and tells FrameReady listeners.
//
//   auto* p = go->AddComponent<VideoPlayer>();
//   p->Url = "clip.mp4";
//   p->AddPrepareCompleted([](VideoPlayer& v) { v.TargetTexture = Texture2D::Create(v.Width(), v.Height());
//   }); p->Prepare(); p->Play();                          // plays once prepared
//
// Preparing opens the file and decodes its first picture; IsPrepared(),
// Width() and Height() hold from then on. A file that cannot be opened or
// decoded is one log line and a player that never becomes prepared.
// Seeking (SetTime, SetFrame, StepForward) shows the picture asked for
// even while paused. Without SkipOnDrop every picture is shown, in order,
// even when the app's frames are slower than the video's.
#pragma once

#include "platform/render/Forward.h"
#include "platform/scene/Behaviour.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kwo::platform {

enum class VideoSource : int32_t { VideoClip = 0, Url = 1 };
enum class VideoTimeReference : int32_t { Freerun = 0, InternalTime = 1, ExternalTime = 2 };

class VideoPlayer : public Behaviour<VideoPlayer> {
public:
    using PrepareCompleted = std::function<void(VideoPlayer&)>;
    using FrameReady = std::function<void(VideoPlayer&, int64_t frame)>;

    // ---- set in the scene ----
    VideoSource Source = VideoSource::VideoClip;
    // A file path for either kind; a Url may also be what FFmpeg opens.
    std::string Clip;
    std::string Url;
    bool PlayOnAwake = true;
    bool WaitForFirstFrame = true;
    bool SkipOnDrop = true;
    bool IsLooping = false;
    // Whether FrameReady listeners hear of each picture put in the texture.
    bool SendFrameReadyEvents = false;
    float PlaybackSpeed = 1.f;
    VideoTimeReference TimeReference = VideoTimeReference::Freerun;
    std::shared_ptr<Texture2D> TargetTexture;

    VideoPlayer();
    ~VideoPlayer() override;
    KWO_SCENE_FIELDS(VideoPlayer, Component, Source, Clip, Url, PlayOnAwake, WaitForFirstFrame, SkipOnDrop,
        IsLooping, SendFrameReadyEvents, PlaybackSpeed, TimeReference, TargetTexture)

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Opens the source on the worker; a changed source is opened afresh
    // (the player is unprepared until then), the same one is left alone.
    void Prepare();
    bool IsPrepared() const { return mPreparedFlag; }
    // Prepares first if needed; playing starts once prepared.
    void Play();
    void Pause();
    // Pauses and goes back to the first picture.
    void Stop();
    bool IsPlaying() const { return mPlayingFlag; }

    double Time() const { return mTime; }
    void SetTime(double seconds);
    int64_t Frame() const { return mFrame; }
    void SetFrame(int64_t frame);
    void StepForward();
    uint64_t FrameCount() const { return mFrameCount; }
    float FrameRate() const { return mFrameDuration > 0 ? static_cast<float>(1.0 / mFrameDuration) : 0.f; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // For a frame loop with nothing else to do: blocks until the worker holds
    // a picture not yet taken (due or not), the stream has ended or failed,
    // or `timeout` has passed. True unless it timed out.
    bool WaitForPicture(std::chrono::microseconds timeout) const;
    // The last error line, empty when none.
    const std::string& Error() const { return mError; }

    // Listeners; the id removes one again. Both run on the main thread.
    int AddPrepareCompleted(PrepareCompleted f);
    void RemovePrepareCompleted(int id);
    int AddFrameReady(FrameReady f);
    void RemoveFrameReady(int id);

private:
    struct Shared;
    void StopWorker();
    void RequestFrame(int64_t frame);
    bool TakeFrame(bool showAnyFlag);

    std::shared_ptr<Shared> mShared;
    std::string mPreparedPath;
    bool mPreparedFlag = false;
    bool mPlayingFlag = false;
    bool mWantPlayFlag = false;
    // A seek asked for a picture to be shown even while paused.
    bool mShowPendingFlag = false;
    double mClock = 0;
    double mTime = 0;
    int64_t mFrame = -1;
    uint64_t mFrameCount = 0;
    double mFrameDuration = 1.0 / 25;
    int mWidth = 0;
    int mHeight = 0;
    std::string mError;
    int mNextListenerId = 1;
    std::vector<std::pair<int, PrepareCompleted>> mPrepareCompleted;
    std::vector<std::pair<int, FrameReady>> mFrameReady;
};

} // namespace kwo::platform
