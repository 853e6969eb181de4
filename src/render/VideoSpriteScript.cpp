/*
 * Drives a video player and a sprite on the same object so that the sprite's material shows the
 * decoded picture. Init sets both up and asks the player to prepare; the prepare callback creates
 * the texture, gives it to material and player and requests the first picture; the frame callback
 * then reveals the sprite and tells the subscribers. Seeking and stepping call RequestFrameReady
 * first, because OnFrameReady switches the player's frame events off again. Between these steps
 * mWantToPlayFlag keeps a play wish that came too early, and mFrameReadyFlag tells whether the
 * requested picture has arrived.
 */
#include "render/VideoSpriteScript.h"

#include "platform/base/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/GameObject.h"
#include "platform/video/VideoPlayer.h"
#include "render/Resources.h"
#include "render/SpriteScript.h"

namespace kwo {

using namespace platform;

VideoSpriteScript::VideoSpriteScript() = default;
VideoSpriteScript::~VideoSpriteScript() = default;

void VideoSpriteScript::Awake()
{
    // Init comes first because Play looks the player up; if it is not prepared yet, Play only
    // records the wish and OnPrepareCompleted starts it.
    Init();
    if (PlayOnAwakeFlag)
        Play();
}

void VideoSpriteScript::OnEnable()
{
    if (PlayOnEnableFlag)
        Play();
}

void VideoSpriteScript::OnDestroy()
{
    if (VideoPlayer* p = GetVideoPlayer()) {
        p->RemovePrepareCompleted(mPrepareSubscription);
        p->RemoveFrameReady(mFrameReadySubscription);
    }
    mPrepareSubscription = mFrameReadySubscription = 0;
}

void VideoSpriteScript::Apply()
{
    Init();
}

VideoPlayer* VideoSpriteScript::GetVideoPlayer() const
{
    // The player lives on the same object; looked up, so a player removed
    // on its own is never reached through a stale pointer.
    return GetGameObject().GetComponent<VideoPlayer>();
}

SpriteScript* VideoSpriteScript::GetSprite() const
{
    return GetGameObject().GetComponent<SpriteScript>();
}

// Safe to repeat: it reuses the player, sprite and material it finds and creates only what is
// lacking. Awake and Apply both come through here, so a changed source field takes effect only
// with the next Apply.
void VideoSpriteScript::Init()
{
    GameObject& go = GetGameObject();
    VideoPlayer* player = go.GetComponent<VideoPlayer>();
    if (!player) {
        player = go.AddComponent<VideoPlayer>();
        // These two options are set only on a player created here; one already on the object keeps
        // its own. With PlayOnAwake off, playing starts through Play alone.
        player->PlayOnAwake = false;
        player->WaitForFirstFrame = true;
    }
    player->SkipOnDrop = SkipOnDropFlag;
    player->IsLooping = LoopingFlag;
    if (mSubscribedPlayer.Get() != player) {
        // A player put in place of the one subscribed to starts unheard.
        mSubscribedPlayer = player;
        mPrepareSubscription = mFrameReadySubscription = 0;
    }
    SpriteScript* sprite = go.GetComponent<SpriteScript>();
    if (!sprite)
        sprite = go.AddComponent<SpriteScript>();
    sprite->Apply();
    MeshRenderer* renderer = sprite->GetRenderer();
    // mVideoMaterial must end up as the material the sprite draws with, because OnPrepareCompleted
    // puts the video texture there. A material already on the renderer is adopted rather than
    // replaced.
    if (renderer && !renderer->SharedMaterial()) {
        if (!mVideoMaterial)
            mVideoMaterial = Material::Create(kShaderName);
        renderer->SetSharedMaterial(mVideoMaterial);
    } else if (renderer) {
        mVideoMaterial = renderer->SharedMaterial();
    }
    sprite->SetVisible(VisibleFlag);
    if (Source == 1) {
        player->Source = VideoSource::Url;
        player->Url = Url;
    } else {
        player->Source = VideoSource::VideoClip;
        // An unresolved clip leaves the path empty, so Prepare is skipped below. An empty Clip is
        // taken as nothing chosen yet and is not logged.
        const auto file = Resources::VideoFile(Clip);
        if (file.empty() && !Clip.empty())
            Log::Error("video resource '" + Clip + "' not found in " + Resources::Root().string());
        player->Clip = file.string();
    }
    // A new source unprepares the player; the same one is left as it is.
    const std::string& path = Source == 1 ? player->Url : player->Clip;
    if (!path.empty())
        player->Prepare();
    // An unchanged source, for example Apply after switching only LoopingFlag, stops here and
    // keeps its texture, position and picture.
    if (player->IsPrepared())
        return;
    mFrameReadyFlag = false;
    sprite->SetVisible(false);
    // Id 0 means not subscribed, so repeated calls add just one handler per player. The handler
    // holds a Ref and checks it when the event arrives, as the script may be gone by then.
    if (!mPrepareSubscription) {
        const Ref<VideoSpriteScript> self(this);
        mPrepareSubscription = player->AddPrepareCompleted([self](VideoPlayer&) {
            if (VideoSpriteScript* s = self.Get())
                s->OnPrepareCompleted();
        });
    }
    player->TimeReference = VideoTimeReference::InternalTime;
}

// Runs for each newly prepared source, since the picture size is known only now. The sprite gets
// the new size before Apply, and the texture is in the material before the player starts writing
// to it.
void VideoSpriteScript::OnPrepareCompleted()
{
    VideoPlayer* player = GetVideoPlayer();
    SpriteScript* sprite = GetSprite();
    if (!player || !sprite || !mVideoMaterial)
        return;
    const int w = player->Width(), h = player->Height();
    // The picture of an earlier video goes with the new texture.
    auto texture = Texture2D::Create(w, h);
    mVideoMaterial->SetMainTexture(texture);
    sprite->TexWidth = w;
    sprite->TexHeight = h;
    sprite->Apply();
    player->TargetTexture = texture;
    // Must precede the seek to the start below, so that the picture the seek brings up is reported
    // and the sprite can appear even when nobody calls Play.
    RequestFrameReady();
    if (!mFrameReadySubscription) {
        const Ref<VideoSpriteScript> self(this);
        mFrameReadySubscription = player->AddFrameReady([self](VideoPlayer&, int64_t frame) {
            if (VideoSpriteScript* s = self.Get())
                s->OnFrameReady(frame);
        });
    }
    player->SetTime(0);
    player->SetFrame(0);
    // The wish is used up here, so a later source does not start by itself because of an old Play
    // call.
    if (mWantToPlayFlag) {
        mWantToPlayFlag = false;
        player->Play();
    }
}

// Answers one request: events are switched off after the first picture, so subscribers hear once
// per seek, step or prepared video, not once per played frame.
void VideoSpriteScript::OnFrameReady(int64_t frame)
{
    if (SpriteScript* sprite = GetSprite())
        sprite->SetVisible(VisibleFlag);
    mFrameReadyFlag = true;
    if (VideoPlayer* player = GetVideoPlayer())
        player->SendFrameReadyEvents = false;
    // Works on a copy, so a subscriber may add or remove subscribers, itself included, without
    // upsetting the loop. One removed during the loop is still called this time.
    const auto subscribers = mOnFrameReadyEvent;
    for (const auto& [id, d] : subscribers)
        d(frame);
}

void VideoSpriteScript::RequestFrameReady()
{
    mFrameReadyFlag = false;
    if (VideoPlayer* player = GetVideoPlayer())
        player->SendFrameReadyEvents = true;
}

void VideoSpriteScript::SetVisible(bool visible)
{
    VisibleFlag = visible;
    // Hiding acts at once, but showing waits for the requested picture; OnFrameReady then applies
    // VisibleFlag.
    if (!mFrameReadyFlag && visible)
        return;
    if (SpriteScript* sprite = GetSprite())
        sprite->SetVisible(visible);
}

bool VideoSpriteScript::IsPrepared() const
{
    const VideoPlayer* p = GetVideoPlayer();
    return p && p->IsPrepared();
}

bool VideoSpriteScript::IsPlaying() const
{
    const VideoPlayer* p = GetVideoPlayer();
    return p && p->IsPlaying();
}

void VideoSpriteScript::Play()
{
    VideoPlayer* p = GetVideoPlayer();
    if (p && p->IsPrepared()) {
        p->Play();
        mWantToPlayFlag = false;
    } else {
        mWantToPlayFlag = true;
    }
}

// Also drops a wish still waiting for the video to be prepared; otherwise playing would start
// after the caller had paused.
void VideoSpriteScript::Pause()
{
    mWantToPlayFlag = false;
    if (VideoPlayer* p = GetVideoPlayer())
        p->Pause();
}

// Pauses and rewinds; the player stays prepared, so a later Play starts from the beginning without
// preparing again.
void VideoSpriteScript::Stop()
{
    Pause();
    SetTime(0);
}

double VideoSpriteScript::Time() const
{
    const VideoPlayer* p = GetVideoPlayer();
    return p ? p->Time() : 0.0;
}

void VideoSpriteScript::SetTime(double seconds)
{
    RequestFrameReady();
    if (VideoPlayer* p = GetVideoPlayer())
        p->SetTime(seconds);
}

int64_t VideoSpriteScript::Frame() const
{
    const VideoPlayer* p = GetVideoPlayer();
    return p ? p->Frame() : -1;
}

void VideoSpriteScript::SetFrame(int64_t frame)
{
    RequestFrameReady();
    if (VideoPlayer* p = GetVideoPlayer())
        p->SetFrame(frame);
}

void VideoSpriteScript::StepForward()
{
    RequestFrameReady();
    if (VideoPlayer* p = GetVideoPlayer())
        p->StepForward();
}

uint64_t VideoSpriteScript::FrameCount() const
{
    const VideoPlayer* p = GetVideoPlayer();
    return p ? p->FrameCount() : 0;
}

float VideoSpriteScript::FrameRate() const
{
    const VideoPlayer* p = GetVideoPlayer();
    return p ? p->FrameRate() : 0.f;
}

// Falls back to the kept flag while there is no player; Init passes that flag on once one exists.
bool VideoSpriteScript::Looping() const
{
    const VideoPlayer* p = GetVideoPlayer();
    return p ? p->IsLooping : LoopingFlag;
}

void VideoSpriteScript::SetLooping(bool looping)
{
    LoopingFlag = looping;
    if (VideoPlayer* p = GetVideoPlayer())
        p->IsLooping = looping;
}

int VideoSpriteScript::AddOnFrameReady(OnFrameReadyDelegate d)
{
    // Ids count up from 1 and are not reused, so removing an old id twice cannot hit a newer
    // subscriber.
    mOnFrameReadyEvent.emplace_back(mNextSubscriberId, std::move(d));
    return mNextSubscriberId++;
}

void VideoSpriteScript::RemoveOnFrameReady(int id)
{
    std::erase_if(mOnFrameReadyEvent, [id](const auto& e) { return e.first == id; });
}

} // namespace kwo
