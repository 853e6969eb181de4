// Geometry for the scene's renderers: vertex positions (local space),
// texture coordinates, optional vertex colours, normals and tangents, and
// triangles as index triples. Shared between renderers through
// std::shared_ptr; renderers skip a mesh whose arrays disagree (an index
// past the vertices, a coordinate list of another length) instead of
// drawing garbage.
#pragma once

#include "platform/scene/Math.h"

#include <memory>
#include <vector>

namespace kwo::platform {

struct Bounds {
    Vector3 center;
    Vector3 extents;
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    Vector3 Size() const { return extents * 2.f; }
};

class Mesh {
public:
    static std::shared_ptr<Mesh> Create() { return std::make_shared<Mesh>(); }

    const std::vector<Vector3>& Vertices() const { return mVertices; }
    void SetVertices(std::vector<Vector3> v);
    const std::vector<Vector2>& Uv() const { return mUv; }
    void SetUv(std::vector<Vector2> uv) { mUv = std::move(uv); }
    const std::vector<Color>& Colors() const { return mColors; }
    void SetColors(std::vector<Color> c) { mColors = std::move(c); }
    const std::vector<Vector3>& Normals() const { return mNormals; }
    void SetNormals(std::vector<Vector3> n) { mNormals = std::move(n); }
    const std::vector<Vector4>& Tangents() const { return mTangents; }
    void SetTangents(std::vector<Vector4> t) { mTangents = std::move(t); }
    const std::vector<int>& Triangles() const { return mTriangles; }
    void SetTriangles(std::vector<int> t) { mTriangles = std::move(t); }

    const Bounds& GetBounds() const { return mBounds; }
    void RecalculateBounds();
    // Normals from the triangles (area-weighted, per vertex).
    void RecalculateNormals();
    void Clear();

    // The arrays fit together: whole triangles, indices in range, per-vertex
    // lists either empty or one entry per vertex.
    bool IsValid() const;

private:
    std::vector<Vector3> mVertices;
    std::vector<Vector2> mUv;
    std::vector<Color> mColors;
    std::vector<Vector3> mNormals;
    std::vector<Vector4> mTangents;
    std::vector<int> mTriangles;
    Bounds mBounds;
};

} // namespace kwo::platform
