// Loads single textures from the packaged resources into material
// properties while its object lives, each only on devices whose memory is
// within the entry's limits (so a phone with little memory can skip a
// large background picture).
#pragma once

#include "platform/render/Forward.h"
#include "platform/scene/Behaviour.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kwo {

class TextureResourceLoaderScript : public platform::Behaviour<TextureResourceLoaderScript> {
public:
    struct TexProperties {
        // The material property to fill; "" is "_MainTex".
        std::string TextureName;
        std::string TextureRes;
        std::shared_ptr<platform::Material> AssociatedMaterial;
        // MB; 0 or less is no limit.
        int32_t MinDeviceMemorySize = 0;
        int32_t MaxDeviceMemorySize = 0;

        std::shared_ptr<platform::Texture2D> mTexture;

        void Load();
        void Unload();
    };

    std::vector<TexProperties> Textures;
    KWO_SCENE_FIELDS(TextureResourceLoaderScript, platform::Component, Textures)

    void Awake() override;
    void OnDestroy() override;
};

} // namespace kwo
