/*
 * Finds pictures by name, here or in linked atlases, and counts the users of the atlas texture.
 * LoadResources fills the materials when the first user comes and UnloadResources empties them
 * when the last one goes, so each counted load needs one unload. Names go through mAtlas, an index
 * into Atlas built on first use; after a change to Atlas it is out of date until Apply runs.
 */
#include "render/TexAtlasScript.h"

#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "render/Resources.h"
#include "render/SysInfo.h"
#include "util/DebugScript.h"

namespace kwo {

using namespace platform;

namespace {

constexpr const char* kAlphaProperty = "_Alpha8Tex";

bool Within(int32_t memory, int32_t minMb, int32_t maxMb)
{
    return (minMb <= 0 || memory >= minMb) && (maxMb <= 0 || memory <= maxMb);
}

// "x.atlas_tex_jpg" and "x.atlas_tex" both keep their alpha in "x.atlas_tex_alpha8".
std::string AlphaPath(std::string path)
{
    static const std::string jpg = ".atlas_tex_jpg";
    if (const size_t at = path.find(jpg); at != std::string::npos)
        path.replace(at, jpg.size(), ".atlas_tex");
    return path + "_alpha8";
}

} // namespace

bool TexAtlasScript::ResourceProperties::MemoryAllows() const
{
    const int32_t m = SysInfo::SystemMemorySize();
    // The first entry with the active scene's name decides alone. If its limits are 0 it allows
    // any device, even one that the limits below would refuse.
    if (const Scene* scene = Scene::Current())
        for (const SceneProperties& s : Scenes)
            if (s.SceneName == scene->Name())
                return Within(m, s.MinDeviceMemorySize, s.MaxDeviceMemorySize);
    return Within(m, MinDeviceMemorySize, MaxDeviceMemorySize);
}

void TexAtlasScript::ResourceProperties::Load(const std::shared_ptr<Material>& atlasMaterial)
{
    if (!atlasMaterial || AtlasTexRes.empty() || !MemoryAllows())
        return;
    // Load runs once for each material, so the textures are fetched by the first call and shared
    // by the later ones.
    if (!mTexture)
        mTexture = Resources::LoadTexture(AtlasTexRes, false);
    if (!mTextureAlpha8)
        mTextureAlpha8 = Resources::LoadTexture(AlphaPath(AtlasTexRes), false);
    if (!mTexture) {
        if (const auto bytes = Resources::LoadBytes(AtlasTexRes)) {
            auto made = Texture2D::Create(4, 4);
            mNewTextureCreatedFlag = made->LoadImage(*bytes);
            if (mNewTextureCreatedFlag)
                mTexture = std::move(made);
            else
                Log::Error("atlas texture '" + AtlasTexRes + "' cannot be read as a picture");
        } else if (Resources::TextureFile(AtlasTexRes).empty()) {
            Log::Warning("atlas texture '" + AtlasTexRes + "' not found in " + Resources::Root().string());
        }
    }
    if (!mTexture && !mTextureAlpha8)
        return;
    if (mTexture)
        atlasMaterial->SetMainTexture(mTexture);
    if (mTextureAlpha8)
        atlasMaterial->SetTexture(kAlphaProperty, mTextureAlpha8);
    // Unload goes through this list to find the materials to empty.
    mMaterials.push_back(atlasMaterial);
}

void TexAtlasScript::ResourceProperties::Unload()
{
    if (!mTexture && !mTextureAlpha8)
        return;
    for (const auto& m : mMaterials) {
        // Only what this entry put there: another entry may have filled it since.
        if (mTexture && m->MainTexture() == mTexture)
            m->SetMainTexture(nullptr);
        if (mTextureAlpha8 && m->GetTexture(kAlphaProperty) == mTextureAlpha8)
            m->SetTexture(kAlphaProperty, nullptr);
    }
    mMaterials.clear();
    // A texture decoded here has no other owner; a shared resource goes back
    // to the resource cache when its last holder lets go.
    mTexture.reset();
    mTextureAlpha8.reset();
    mNewTextureCreatedFlag = false;
}

TexAtlasScript::~TexAtlasScript() = default;

void TexAtlasScript::OnDestroy()
{
    if (mResDependencyCounter > 0)
        ReleaseAll();
    // With the count at 0, an unload from a sprite destroyed later does nothing.
    mResDependencyCounter = 0;
}

void TexAtlasScript::Apply()
{
    mAtlas.clear();
    for (size_t i = 0; i < Atlas.size(); ++i) {
        // For a repeated name the first entry stays in the index, and the later one is only
        // logged.
        if (!mAtlas.emplace(Atlas[i].Name, i).second)
            DebugScript::Log("TextureName: " + Atlas[i].Name + "   already exists!");
    }
}

const TexAtlasScript::TexProperties* TexAtlasScript::GetPropertiesByName(const std::string& name)
{
    if (Atlas.empty())
        return nullptr;
    if (mAtlas.empty())
        Apply();
    const auto it = mAtlas.find(name);
    // The index may be older than Atlas, so a position past its end counts as not found. The
    // result points into Atlas and is valid only until that list changes.
    return it == mAtlas.end() || it->second >= Atlas.size() ? nullptr : &Atlas[it->second];
}

const TexAtlasScript::TexProperties* TexAtlasScript::GetPropertiesByName(
    const std::string& name, TexAtlasScript*& linkedTexAtlas)
{
    linkedTexAtlas = this;
    if (mBusyFlag)
        return nullptr;
    // The mark stays set during the whole descent. If A links to B and B back to A, the second
    // call on A returns null at once and the search goes on with B's next link.
    mBusyFlag = true;
    const TexProperties* found = GetPropertiesByName(name);
    for (size_t i = 0; !found && i < LinkedTexAtlasList.size(); ++i)
        if (TexAtlasScript* linked = LinkedTexAtlasList[i].Get())
            found = linked->GetPropertiesByName(name, linkedTexAtlas);
    mBusyFlag = false;
    return found;
}

bool TexAtlasScript::LoadResources(bool reloadFlag)
{
    bool loaded = false;
    const bool users = mResDependencyCounter > 0;
    // Loads for the first user, or on a reload while there are users. A second user is only
    // counted, and a reload without users does nothing.
    if ((users && reloadFlag) || (!users && !reloadFlag)) {
        if (LoadAsResourceFlag) {
            for (ResourceProperties& res : AtlasResources) {
                // Load keeps a texture it already has, so a reload fetches anew only after this.
                res.Unload();
                for (const auto& material : AtlasMaterials)
                    res.Load(material);
            }
            loaded = true;
        }
    }
    // Users count even when LoadAsResourceFlag is off, which keeps later unloads balanced.
    if (!reloadFlag)
        ++mResDependencyCounter;
    return loaded;
}

void TexAtlasScript::UnloadResources()
{
    // A surplus unload is ignored, so the count cannot go negative and swallow the next user.
    if (mResDependencyCounter <= 0)
        return;
    if (--mResDependencyCounter == 0)
        ReleaseAll();
}

void TexAtlasScript::ReleaseAll()
{
    for (ResourceProperties& res : AtlasResources)
        res.Unload();
}

void TexAtlasScript::SetResManager(Ref<GameObject> manager)
{
    mResManager = std::move(manager);
    // An empty manager switches the flag off again.
    LoadResOnAwakeFlag = static_cast<bool>(mResManager);
}

} // namespace kwo
