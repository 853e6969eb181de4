// Sets the drawing order of a material: its render queue becomes
// QueueBase + Depth while the component is enabled, and the shader's own
// queue (-1) again when it is disabled or the material is exchanged.
#pragma once

#include "platform/scene/Behaviour.h"

#include <cstdint>
#include <memory>

namespace kwo::platform {
class Material;
}

namespace kwo {

class MaterialRenderQueueScript : public platform::Behaviour<MaterialRenderQueueScript> {
public:
    enum class QueueType : int32_t { ZERO = 0, GEOMETRY = 2000, TRANSPARENT = 3000 };

    std::shared_ptr<platform::Material> MaterialObj;
    QueueType QueueBase = QueueType::ZERO;
    int32_t Depth = -1;
    bool DefaultFlag = false;
    KWO_SCENE_FIELDS(
        MaterialRenderQueueScript, platform::Component, MaterialObj, QueueBase, Depth, DefaultFlag)

    // Applies the queue now (after changing the fields).
    void Apply();

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    std::shared_ptr<platform::Material> mMaterialObj;
};

} // namespace kwo
