// A texture atlas: named rectangles ("pictures") of one large texture and
// the materials that draw with it. A sprite names an atlas and a picture
// and takes the picture's rectangle, and optionally its frame grid, size
// and margins, from the entry.
//
// The atlas texture is held only while someone uses it: every user calls
// LoadResources() once and UnloadResources() once; the first user loads the
// texture from the packaged resources into every atlas material, the last
// one releases it. Each entry of AtlasResources is one way of supplying the
// texture, with device-memory limits (per scene if wanted), so one atlas can
// pick a smaller picture on a phone with little memory. A colour texture
// stored as JPEG ("….atlas_tex_jpg") may come with a single-channel alpha
// texture ("….atlas_tex_alpha8"), which goes into "_Alpha8Tex".
//
// Names not found here are looked for in LinkedTexAtlasList, depth first;
// atlases that link to each other do not loop.
#pragma once

#include "platform/render/Forward.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kwo {

class TexAtlasScript : public platform::Behaviour<TexAtlasScript> {
public:
    // One picture of the atlas; offsets from the lower-left corner, in pixels.
    struct TexProperties {
        std::string Name;
        int32_t Width = 0;
        int32_t Height = 0;
        int32_t OffsetX = 0;
        int32_t OffsetY = 0;

        bool SpriteSizeEnabledFlag = false;
        bool LockWidthAndHeightFlag = false;
        float SpriteWidth = 0.f;
        float SpriteHeight = 0.f;

        bool FramesEnabledFlag = false;
        int32_t Xframes = 1;
        int32_t Yframes = 1;
        bool YframesTopToBottomFlag = false;
        bool FramesCountDirectionYxFlag = false;

        bool NrOfFramesEnabledFlag = false;
        int32_t NrOfFrames = 1;
        bool FrameOffsetEnabledFlag = false;
        int32_t FrameOffset = 0;
        bool FrameNrEnabledFlag = false;
        int32_t FrameNr = 0;
        // Marks an entry whose frames were padded when the atlas was made.
        bool FramePaddingEnabledFlag = false;

        bool MarginSettingsEnabledFlag = false;
        int32_t MarginWidth = 1;
        int32_t MarginHeight = 1;
        bool MarginFlag = false;
        bool AdjustFrameSizeFlag = false;
    };

    // One way of supplying the atlas texture.
    struct ResourceProperties {
        struct SceneProperties {
            std::string SceneName;
            int32_t MinDeviceMemorySize = 0;
            int32_t MaxDeviceMemorySize = 0;
        };

        // Resource path; ends in ".atlas_tex", or ".atlas_tex_jpg" for a
        // JPEG colour texture with a separate alpha texture.
        std::string AtlasTexRes;
        int32_t AtlasMaterialNr = 0;
        // MB; 0 or less is no limit.
        int32_t MinDeviceMemorySize = 0;
        int32_t MaxDeviceMemorySize = 0;
        // Limits for named scenes; the active scene's entry wins over the
        // entry's own limits.
        std::vector<SceneProperties> Scenes;

        std::shared_ptr<platform::Texture2D> mTexture;
        std::shared_ptr<platform::Texture2D> mTextureAlpha8;
        bool mNewTextureCreatedFlag = false;
        std::vector<std::shared_ptr<platform::Material>> mMaterials;

        // Loads this entry's textures (when the device memory allows) and
        // puts them into the material.
        void Load(const std::shared_ptr<platform::Material>& atlasMaterial);
        void Unload();
        // Whether this device may load the entry in the active scene.
        bool MemoryAllows() const;
    };

    // ---- set in the scene ----
    std::vector<platform::Ref<TexAtlasScript>> LinkedTexAtlasList;
    std::vector<std::shared_ptr<platform::Material>> AtlasMaterials;
    std::vector<TexProperties> Atlas;
    bool LoadAsResourceFlag = false;
    bool LoadResOnAwakeFlag = false;
    std::vector<ResourceProperties> AtlasResources;

    KWO_SCENE_FIELDS(TexAtlasScript, platform::Component, LinkedTexAtlasList, AtlasMaterials, Atlas,
        LoadAsResourceFlag, LoadResOnAwakeFlag, AtlasResources)
    KWO_STATE_REFS(TexAtlasScript, mResManager)

    ~TexAtlasScript() override;
    void OnDestroy() override;

    // This atlas only; none for an unknown name.
    const TexProperties* GetPropertiesByName(const std::string& name);
    // Here, then depth first in the linked atlases; linkedTexAtlas is the
    // atlas that answered (or the last one asked).
    const TexProperties* GetPropertiesByName(const std::string& name, TexAtlasScript*& linkedTexAtlas);
    // Rebuilds the name index from Atlas.
    void Apply();

    // One more user; the first loads the textures. True when textures were
    // loaded now.
    bool LoadResources() { return LoadResources(false); }
    // With reloadFlag: loads again if there are users, counting nobody new.
    bool LoadResources(bool reloadFlag);
    // One user less; the last releases the textures.
    void UnloadResources();
    int32_t ResDependencyCounter() const { return mResDependencyCounter; }

    const platform::Ref<platform::GameObject>& ResManager() const { return mResManager; }
    void SetResManager(platform::Ref<platform::GameObject> manager);

private:
    void ReleaseAll();

    std::map<std::string, size_t> mAtlas;
    int32_t mResDependencyCounter = 0;
    bool mBusyFlag = false;
    platform::Ref<platform::GameObject> mResManager;
};

} // namespace kwo
