/*
 * Stores the mesh arrays and derives bounds and normals from them. SetVertices refreshes the
 * bounds but leaves the other arrays alone, so after a change of vertex count IsValid fails until
 * each non-empty per-vertex list has the new length.
 */
#include "platform/render/Mesh.h"

#include <algorithm>

namespace kwo::platform {

void Mesh::SetVertices(std::vector<Vector3> v)
{
    mVertices = std::move(v);
    RecalculateBounds();
}

void Mesh::RecalculateBounds()
{
    if (mVertices.empty()) {
        mBounds = {};
        return;
    }
    Vector3 lo = mVertices[0], hi = mVertices[0];
    for (const auto& p : mVertices) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    mBounds = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

void Mesh::RecalculateNormals()
{
    // Sizing the list first keeps old normals of another length from failing the check below; an
    // invalid mesh is left with zero normals.
    mNormals.assign(mVertices.size(), Vector3{});
    if (!IsValid())
        return;
    for (size_t i = 0; i + 2 < mTriangles.size(); i += 3) {
        const int a = mTriangles[i], b = mTriangles[i + 1], c = mTriangles[i + 2];
        // The cross product is twice the triangle's area long, so summing it unnormalized gives
        // larger triangles more weight.
        const Vector3 n = Vector3::Cross(mVertices[b] - mVertices[a], mVertices[c] - mVertices[a]);
        mNormals[a] += n;
        mNormals[b] += n;
        mNormals[c] += n;
    }
    for (auto& n : mNormals)
        n = n.Normalized();
}

void Mesh::Clear()
{
    mVertices.clear();
    mUv.clear();
    mColors.clear();
    mNormals.clear();
    mTangents.clear();
    mTriangles.clear();
    mBounds = {};
}

bool Mesh::IsValid() const
{
    const size_t n = mVertices.size();
    if (mTriangles.size() % 3 != 0)
        return false;
    for (int i : mTriangles)
        if (i < 0 || static_cast<size_t>(i) >= n)
            return false;
    auto fits = [n](size_t s) { return s == 0 || s == n; };
    return fits(mUv.size()) && fits(mColors.size()) && fits(mNormals.size()) && fits(mTangents.size());
}

} // namespace kwo::platform
