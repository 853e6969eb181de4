// The video sprite: the sample clip looping at twice its size, hidden
// until its first picture is there, and beside it the same clip paused
// and stepped one picture a second, each step shown once it is decoded.
#include "gallery/GalleryKit.h"
#include "gallery/ToolkitAtlas.h"
#include "platform/base/Time.h"
#include "platform/harness/Harness.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Text.h"
#include "render/SpriteScript.h"
#include "render/VideoSpriteScript.h"

#include <chrono>
#include <string>
#include <thread>

namespace kwo::gallery {

using namespace platform;

namespace {

constexpr const char* kClip = toolkit_atlas::kClipResource;

// Shows the video's picture number and steps a paused video on.
class VideoWatchScript : public Behaviour<VideoWatchScript> {
public:
    Ref<VideoSpriteScript> Playing;
    Ref<VideoSpriteScript> Stepped;
    Ref<Text> Caption;
    KWO_SCENE_FIELDS(VideoWatchScript, Component, Playing, Stepped, Caption)
    void Update() override
    {
        if (Caption && Playing)
            Caption->SetText(Playing->IsFrameReady() ? "Bild " + std::to_string(Playing->Frame()) + " von "
                        + std::to_string(Playing->FrameCount())
                                                     : "wird vorbereitet \xe2\x80\xa6");
        mTime += Time::DeltaTime();
        if (mTime >= 1.f && Stepped && Stepped->IsFrameReady()) {
            mTime = 0.f;
            if (Stepped->Frame() + 1 >= static_cast<int64_t>(Stepped->FrameCount()))
                Stepped->SetFrame(0);
            else
                Stepped->StepForward();
        }
    }

private:
    float mTime = 0.f;
};

VideoSpriteScript* Video(Ref<GameObject> parent, const std::string& name, Vector3 at, float scale)
{
    Ref<GameObject> go = GameObject::Create(name, parent);
    go->SetActive(false);
    go->GetTransform().SetLocalPosition(at);
    go->GetTransform().SetLocalScale({scale, scale, 1.f});
    auto* v = go->AddComponent<VideoSpriteScript>();
    v->Clip = kClip;
    go->SetActive(true);
    return v;
}

} // namespace

void BuildVideoPage(GalleryPage& page)
{
    VideoSpriteScript* playing = Video(page.World, "PlayingVideo", {0.f, 420.f, 0.f}, 2.f);
    playing->SetLooping(true);
    playing->Play();
    Text* caption = CreateCaptionAt(page, "PlayingCaption", "", {0.f, 200.f}, 800.f, 32);
    VideoSpriteScript* stepped = Video(page.World, "SteppedVideo", {0.f, -160.f, 0.f}, 1.5f);
    CreateCaptionAt(
        page, "SteppedCaption", "Angehalten, ein Bild je Sekunde weiter", {0.f, -330.f}, 800.f, 30);
    auto* watch = page.World->AddComponent<VideoWatchScript>();
    watch->Playing = playing;
    watch->Stepped = stepped;
    watch->Caption = caption;
}

// The decoder works in real time: the picture waits (up to three seconds)
// until both videos show a picture.
void TourVideoPage(Harness& h, GalleryPage& page)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    auto ready = [&] {
        auto scope = h.MakeCurrent();
        for (const char* name : {"PlayingVideo", "SteppedVideo"}) {
            Ref<GameObject> go = page.World->FindDescendant(name);
            auto* v = go ? go->GetComponent<VideoSpriteScript>() : nullptr;
            if (!v || !v->IsFrameReady())
                return false;
        }
        return true;
    };
    while (!ready() && std::chrono::steady_clock::now() < until) {
        h.Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The caption reads the picture number in its own update, which may
    // have run before the first picture came in that frame.
    h.Step(1);
}

} // namespace kwo::gallery
