/*
 * Casts a ray against the box colliders under a scene's roots and returns the hits sorted by
 * distance. The overload taking a scene does the filtering, testing and sorting; the one without
 * it passes on the current scene, and Raycast takes the front of that list. The box test runs in
 * local space, then turns the result back into world terms.
 */
#include "platform/scene/Physics.h"

#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace kwo::platform {

namespace {

// Slab test in the box's local space. The local ray keeps the world
// parameter: world point = M * (o + t d) = ray origin + t * ray direction.
std::optional<RaycastHit> Hit(BoxCollider& box, const Ray& ray, float maxDistance)
{
    const Transform& t = box.GetTransform();
    const Matrix4x4 inv = t.WorldToLocalMatrix();
    const Vector3 o = inv.MultiplyPoint(ray.origin);
    const Vector3 d = inv.MultiplyVector(ray.direction);
    const Vector3 half = box.Size() * 0.5f;
    // Taking the absolute half size keeps lo at or below hi on each axis even when a size
    // component is negative.
    const Vector3 lo = box.Center() - Vector3{std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
    const Vector3 hi = box.Center() + Vector3{std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
    const float los[3] = {lo.x, lo.y, lo.z}, his[3] = {hi.x, hi.y, hi.z};
    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0.f;
    for (int a = 0; a < 3; ++a) {
        // A ray parallel to this pair of faces cannot cross them, so it misses or the axis sets no
        // limit; this also avoids dividing by zero.
        if (std::fabs(ds[a]) < 1e-12f) {
            if (os[a] < los[a] || os[a] > his[a])
                return std::nullopt;
            continue;
        }
        float t0 = (los[a] - os[a]) / ds[a];
        float t1 = (his[a] - os[a]) / ds[a];
        float sign = -1.f;
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1.f;
        }
        // For x from -1 to 1, origin -3 and direction 1, t0 is 2 and t1 is 4, so the ray enters by
        // the low face with normal -1. From +3 going the other way the two swap and the sign turns
        // to +1.
        if (t0 > tEnter) {
            tEnter = t0;
            enterAxis = a;
            enterSign = sign;
        }
        tExit = std::min(tExit, t1);
        if (tEnter > tExit)
            return std::nullopt;
    }
    // No axis was entered when the local direction is near zero on all three; a negative entry
    // means the ray starts inside the box or beyond its near face.
    if (enterAxis < 0 || tEnter < 0.f || tEnter > maxDistance)
        return std::nullopt;

    RaycastHit hit;
    hit.collider = &box;
    hit.gameObject = &box.GetGameObject();
    hit.distance = tEnter;
    hit.point = ray.GetPoint(tEnter);
    Vector3 n;
    (enterAxis == 0 ? n.x : enterAxis == 1 ? n.y : n.z) = enterSign;
    hit.normal = t.TransformDirection(n).Normalized();
    const Vector3 local = o + d * tEnter;
    const Vector3 size = hi - lo;
    // A box with no width or height would divide by zero here, so that coordinate becomes 0.
    hit.textureCoord = {size.x > 0.f ? std::clamp((local.x - lo.x) / size.x, 0.f, 1.f) : 0.f,
        size.y > 0.f ? std::clamp((local.y - lo.y) / size.y, 0.f, 1.f) : 0.f};
    return hit;
}

} // namespace

std::vector<RaycastHit> Physics::RaycastAll(Scene& scene, const Ray& ray, float maxDistance, int layerMask)
{
    std::vector<RaycastHit> hits;
    for (Transform* root : scene.Roots())
        for (BoxCollider* box : root->GetGameObject().GetComponentsInChildren<BoxCollider>()) {
            if (!box->Enabled() || !((static_cast<unsigned>(layerMask) >> box->GetGameObject().Layer()) & 1u))
                continue;
            if (auto h = Hit(*box, ray, maxDistance))
                hits.push_back(*h);
        }
    std::stable_sort(hits.begin(), hits.end(),
        [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask)
{
    Scene* scene = Scene::Current();
    return scene ? RaycastAll(*scene, ray, maxDistance, layerMask) : std::vector<RaycastHit>{};
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, int layerMask)
{
    std::vector<RaycastHit> hits = RaycastAll(ray, maxDistance, layerMask);
    if (hits.empty())
        return std::nullopt;
    return hits.front();
}

} // namespace kwo::platform
