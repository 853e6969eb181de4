// Ray casts against the BoxColliders of the current scene. Only colliders
// that are enabled, on an active object and on a layer in the mask count;
// a ray starting inside a box does not hit that box.
//
// The hit's texture coordinate is where the ray met the box, scaled to 0..1
// over the box's local x and y extent, which is the mesh texture coordinate
// on a quad the box covers (a camera showing a render texture uses it).
#pragma once

#include "platform/scene/BoxCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"

#include <limits>
#include <optional>
#include <vector>

namespace kwo::platform {

struct RaycastHit {
    Ref<BoxCollider> collider;
    Ref<GameObject> gameObject;
    Vector3 point;
    Vector3 normal;
    float distance = 0.f;
    Vector2 textureCoord;
};

class Physics {
public:
    static constexpr int kAllLayers = -1;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest hit within maxDistance, or none.
    [[nodiscard]] static std::optional<RaycastHit> Raycast(
        const Ray& ray, float maxDistance = kInfinity, int layerMask = kAllLayers);
    // Every hit within maxDistance, nearest first.
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = kInfinity, int layerMask = kAllLayers);
    // The same against a given scene rather than the current one.
    static std::vector<RaycastHit> RaycastAll(Scene& scene, const Ray& ray, float maxDistance, int layerMask);
};

} // namespace kwo::platform
