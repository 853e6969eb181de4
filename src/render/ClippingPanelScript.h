// Confines the drawing of the objects below it to a rectangle of its own
// space (X, Y the lower-left corner, Width, Height), fading them out over
// soft edges of the given widths. Renderers whose material has the
// clipping shader's properties (Material::kClipShader) draw through a copy
// of that material that the panel keeps up to date every frame; a panel
// below the panel clips its own part. Objects added later are fitted with
// ApplyMaterials, or all at once again with Refresh.
#pragma once

#include "platform/scene/Behaviour.h"

#include <map>
#include <memory>
#include <vector>

namespace kwo::platform {
class Material;
class MeshRenderer;
} // namespace kwo::platform

namespace kwo {

class ClippingPanelScript : public platform::Behaviour<ClippingPanelScript> {
public:
    bool ActiveInEditModeFlag = false;
    float X = 0.f;
    float Y = 0.f;
    float Width = 100.f;
    float Height = 100.f;
    // Kept for scenes written for others: edges are soft where their width is above 0.
    bool SoftClipFlag = false;
    float LeftSoftRange = 0.f;
    float RightSoftRange = 0.f;
    float TopSoftRange = 0.f;
    float BottomSoftRange = 0.f;
    KWO_SCENE_FIELDS(ClippingPanelScript, platform::Component, ActiveInEditModeFlag, X, Y, Width, Height,
        SoftClipFlag, LeftSoftRange, RightSoftRange, TopSoftRange, BottomSoftRange)

    // Marks a clipping copy, so that another panel meeting it keeps it.
    static constexpr const char* kCopyProperty = "_ClippingCopy";

    void Refresh();
    void ApplyMaterials(platform::MeshRenderer& renderer);
    // The copies the panel keeps up to date.
    size_t CopyCount() const;

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void FitChildren(platform::GameObject& go);
    void UpdateCopies();

    // Material -> its clipping copy; a copy maps to none.
    std::map<const platform::Material*, std::shared_ptr<platform::Material>> mUsedMaterials;
    // Held so that no other material can take a forgotten one's address.
    std::vector<std::shared_ptr<platform::Material>> mOriginals;
};

} // namespace kwo
