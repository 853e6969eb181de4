/*
 * Builds the sample atlases and their sprites in one pattern: create an object under the parent,
 * add the component, fill in its fields, then call Apply. CreateAtlas stops before Apply because
 * its callers still have to add the picture entries, which Entry derives from layout rectangles.
 * Separately, a factory gives toolkit sounds a source that plays by name through SoundsScript.
 * Such a source holds just the name and a loop flag; whether the sound is playing is asked of the
 * sound manager.
 */
#include "gallery/ToolkitKit.h"

#include "platform/render/Material.h"
#include "render/SpriteScript.h"
#include "render/TexAtlasScript.h"
#include "render/ToolkitSound.h"
#include "sound/SoundsScript.h"

namespace kwo::gallery {

using namespace platform;
namespace atlas = toolkit_atlas;

namespace {

TexAtlasScript::TexProperties Entry(const atlas::Picture& p)
{
    TexAtlasScript::TexProperties e;
    e.Name = p.name;
    e.OffsetX = p.x;
    e.OffsetY = p.y;
    e.Width = p.width;
    e.Height = p.height;
    // A single picture such as Star (1 x 1) keeps the frame fields at their defaults.
    if (p.xframes * p.yframes > 1) {
        e.FramesEnabledFlag = true;
        e.Xframes = p.xframes;
        e.Yframes = p.yframes;
        // The sheets' rows are drawn from the top.
        e.YframesTopToBottomFlag = true;
        e.NrOfFramesEnabledFlag = true;
        // The count covers one row, not the whole grid: Digits has 10 x 2 cells but 10 frames, and
        // a frame offset of 10 reaches the same digit in the gold row.
        e.NrOfFrames = p.xframes;
    }
    return e;
}

TexAtlasScript* CreateAtlas(Ref<GameObject> parent, const std::string& name, const std::string& resource)
{
    Ref<GameObject> go = GameObject::Create(name, parent);
    auto* a = go->AddComponent<TexAtlasScript>();
    a->LoadAsResourceFlag = true;
    a->AtlasMaterials = {Material::Create("Sprites/Default")};
    TexAtlasScript::ResourceProperties res;
    res.AtlasTexRes = resource;
    a->AtlasResources = {res};
    return a;
}

// Plays a toolkit sound as the sound manager's sound of that name.
class SoundsScriptSource final : public ToolkitSound::Source {
public:
    explicit SoundsScriptSource(std::string name)
        : mName(std::move(name))
    {
    }
    void Play() override
    {
        // A page that is going stops its counts; the sounds go with it.
        const SoundsScript* set = SoundsScript::Active();
        if (set && !set->GetGameObject().IsBeingDestroyed())
            SoundsScript::Play(mName, false, mLoop, 0.f);
    }
    void Stop() override { SoundsScript::Stop(mName); }
    bool IsPlaying() const override { return SoundsScript::IsPlaying(mName); }
    // The flag is stored here and handed over by the next Play; setting it does not reach a sound
    // that is already playing.
    void SetLoop(bool loopFlag) override { mLoop = loopFlag; }
    bool Loop() const override { return mLoop; }
    void SetVolume(float volume) override { SoundsScript::SetVolume(mName, volume); }

private:
    std::string mName;
    bool mLoop = false;
};

} // namespace

TexAtlasScript* CreateToolkitAtlas(Ref<GameObject> parent)
{
    TexAtlasScript* a = CreateAtlas(parent, "ToolkitAtlas", atlas::kResource);
    for (const atlas::Picture& p : atlas::kPictures)
        a->Atlas.push_back(Entry(p));
    a->Apply();
    return a;
}

TexAtlasScript* CreatePhotoAtlas(Ref<GameObject> parent)
{
    TexAtlasScript* a = CreateAtlas(parent, "PhotoAtlas", atlas::kPhotoResource);
    // One rectangle over the full 256 x 256 texture; its 1 x 1 grid keeps Entry from enabling
    // frames.
    a->Atlas.push_back(Entry({"Photo", 0, 0, atlas::kPhotoSide, atlas::kPhotoSide, 1, 1}));
    a->Apply();
    return a;
}

SpriteScript* CreateAtlasSprite(Ref<GameObject> parent, const std::string& name, TexAtlasScript* atlas,
    const std::string& picture, Vector3 position, float scale)
{
    Ref<GameObject> go = GameObject::Create(name, parent);
    go->GetTransform().SetLocalPosition(position);
    go->GetTransform().SetLocalScale({scale, scale, 1.f});
    auto* s = go->AddComponent<SpriteScript>();
    // Atlas and picture name must both be set before Apply.
    s->TextureAtlas = atlas;
    s->TextureName = picture;
    s->Apply();
    return s;
}

void UseSoundManagerForToolkitSounds()
{
    ToolkitSound::SetFactory(
        [](const std::string& clip) { return std::make_unique<SoundsScriptSource>(clip); });
}

} // namespace kwo::gallery
