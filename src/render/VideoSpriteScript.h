// Plays a video onto a sprite: the platform's video player decodes into a
// texture of the video's size, and the sprite shows that texture at the
// video's size (unless its size is locked). The sprite stays hidden until
// the first picture has been decoded, so no empty or stale picture flashes
// up. Play() may come before the video is prepared; playing starts as soon
// as it is.
//
// A packaged clip (Source 0) is a video resource path (see Resources); a
// URL (Source 1) is what the player opens as it is. A missing or damaged
// video is one log line and a sprite that stays hidden.
#pragma once

#include "platform/render/Forward.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/video/VideoPlayer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kwo {

class SpriteScript;

class VideoSpriteScript : public platform::Behaviour<VideoSpriteScript> {
public:
    using OnFrameReadyDelegate = std::function<void(int64_t frame)>;
    static constexpr const char* kShaderName = "kwo/UnlitTransparentAlpha";

    // ---- set in the scene ----
    // 0: packaged clip, 1: URL.
    int32_t Source = 0;
    std::string Clip;
    std::string Url;
    bool VisibleFlag = true;
    // The player may skip pictures to keep time.
    bool SkipOnDropFlag = false;
    bool PlayOnAwakeFlag = false;
    bool PlayOnEnableFlag = false;
    // Kept here too, so that looping asked for before the player exists
    // (a page built in a load scope, before Awake) holds once it does.
    bool LoopingFlag = false;

    VideoSpriteScript();
    ~VideoSpriteScript() override;
    KWO_SCENE_FIELDS(VideoSpriteScript, platform::Component, Source, Clip, Url, VisibleFlag, SkipOnDropFlag,
        PlayOnAwakeFlag, PlayOnEnableFlag, LoopingFlag)
    KWO_STATE_REFS(VideoSpriteScript, mSubscribedPlayer)

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Takes a changed source, clip or URL.
    void Apply();
    int32_t VPSource() const { return Source; }
    void SetVPSource(int32_t source) { Source = source; }
    const std::string& VPClip() const { return Clip; }
    void SetVPClip(std::string clip) { Clip = std::move(clip); }
    const std::string& VPUrl() const { return Url; }
    void SetVPUrl(std::string url) { Url = std::move(url); }

    bool Visible() const { return VisibleFlag; }
    // Before the first picture only the wish is kept: the sprite shows with it.
    void SetVisible(bool visible);
    platform::VideoPlayer* GetVideoPlayer() const;
    SpriteScript* GetSprite() const;
    bool IsPrepared() const;
    bool IsPlaying() const;
    bool IsFrameReady() const { return mFrameReadyFlag; }

    void Play();
    void Pause();
    void Stop();
    double Time() const;
    void SetTime(double seconds);
    int64_t Frame() const;
    void SetFrame(int64_t frame);
    void StepForward();
    uint64_t FrameCount() const;
    float FrameRate() const;
    bool Looping() const;
    void SetLooping(bool looping);

    // The id removes the subscriber again.
    int AddOnFrameReady(OnFrameReadyDelegate d);
    void RemoveOnFrameReady(int id);

private:
    void Init();
    void OnPrepareCompleted();
    void OnFrameReady(int64_t frame);
    // Asks the player for word of the next picture it puts on screen.
    void RequestFrameReady();

    std::vector<std::pair<int, OnFrameReadyDelegate>> mOnFrameReadyEvent;
    int mNextSubscriberId = 1;
    std::shared_ptr<platform::Material> mVideoMaterial;
    bool mFrameReadyFlag = false;
    bool mWantToPlayFlag = false;
    // The player the two subscriptions below belong to.
    platform::Ref<platform::VideoPlayer> mSubscribedPlayer;
    int mPrepareSubscription = 0;
    int mFrameReadySubscription = 0;
};

} // namespace kwo
