/*
 * Builds a four-corner mesh and its texture coordinates from the public fields, then keeps it
 * current in the late update. Init does the heavy part: it copies the atlas entry into the fields,
 * moves the use count from the old atlas to the new one, sets the material and builds the corners.
 * SubUpdate does the light part: it writes texture coordinates when the shown cell changes, then
 * turns and places the object. Init has to come first, because SubUpdate does nothing without
 * mMesh, and it sets mCurFrame to -1 so that the next SubUpdate fills in the new quad's
 * coordinates.
 */
#include "render/SpriteScript.h"

#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "render/TexAtlasScript.h"

#include <algorithm>
#include <cmath>

namespace kwo {

using namespace platform;

namespace {

struct Extent {
    float l = 0.f, r = 0.f, b = 0.f, t = 0.f;
};

bool IsNegativeAxis(Axes a)
{
    return a == Axes::NEG_Z_AXIS || a == Axes::NEG_X_AXIS || a == Axes::NEG_Y_AXIS;
}

// The quad's left, right, bottom and top around the anchor. The negative
// axes look at the quad from behind, so their left/right halves swap.
Extent ExtentFor(Origins origin, Axes axis, float w, float h)
{
    const bool neg = IsNegativeAxis(axis);
    // Only left and right are set here; b and t stay 0 until a case fills in what it needs. For
    // ORIGIN_TOPLEFT at 100 by 50, Z_AXIS gives l 0, r 100, b -50, t 0, while NEG_Z_AXIS gives l
    // -100, r 0.
    const Extent leftAnchored = neg ? Extent{-w, 0.f} : Extent{0.f, w};
    const Extent rightAnchored = neg ? Extent{0.f, w} : Extent{-w, 0.f};
    Extent e;
    switch (origin) {
    case Origins::ORIGIN_CENTER:
        return {-w / 2, w / 2, -h / 2, h / 2};
    case Origins::ORIGIN_TOPLEFT:
        e = leftAnchored;
        e.b = -h;
        return e;
    case Origins::ORIGIN_BOTTOMLEFT:
        e = leftAnchored;
        e.t = h;
        return e;
    case Origins::ORIGIN_TOPCENTER:
        return {-w / 2, w / 2, -h, 0.f};
    case Origins::ORIGIN_BOTTOMCENTER:
        return {-w / 2, w / 2, 0.f, h};
    case Origins::ORIGIN_LEFTCENTER:
        e = leftAnchored;
        e.b = -h / 2;
        e.t = h / 2;
        return e;
    case Origins::ORIGIN_RIGHTCENTER:
        e = rightAnchored;
        e.b = -h / 2;
        e.t = h / 2;
        return e;
    case Origins::ORIGIN_TOPRIGHT:
        e = rightAnchored;
        e.b = -h;
        return e;
    case Origins::ORIGIN_BOTTOMRIGHT:
        e = rightAnchored;
        e.t = h;
        return e;
    }
    // An origin outside the cases gives an empty extent, so all four corners fall on one point.
    return {};
}

Axes Mirrored(Axes a)
{
    switch (a) {
    case Axes::Z_AXIS:
        return Axes::NEG_Z_AXIS;
    case Axes::NEG_Z_AXIS:
        return Axes::Z_AXIS;
    case Axes::X_AXIS:
        return Axes::NEG_X_AXIS;
    case Axes::NEG_X_AXIS:
        return Axes::X_AXIS;
    case Axes::Y_AXIS:
        return Axes::NEG_Y_AXIS;
    case Axes::NEG_Y_AXIS:
        return Axes::Y_AXIS;
    }
    return Axes::Z_AXIS;
}

// An enum with a fixed underlying type can hold any int32_t, and Axis comes from stored scenes, so
// the number itself is tested.
bool IsKnownAxis(Axes a)
{
    const auto v = static_cast<int32_t>(a);
    return v >= 0 && v <= 5;
}

// The corner order is a contract: 0 bottom and 1 top on one side, 2 top and 3 bottom on the other.
// The triangles in BuildQuad and the coordinates in ApplyFrame use the same indexes. A negative
// axis starts from R instead of L, which reverses the winding.
std::array<Vector3, 4> Corners(Axes placement, const Extent& e)
{
    const float L = e.l, R = e.r, B = e.b, T = e.t;
    switch (placement) {
    case Axes::NEG_Z_AXIS:
        return {{{R, B, 0}, {R, T, 0}, {L, T, 0}, {L, B, 0}}};
    case Axes::X_AXIS:
        return {{{0, L, B}, {0, L, T}, {0, R, T}, {0, R, B}}};
    case Axes::NEG_X_AXIS:
        return {{{0, R, B}, {0, R, T}, {0, L, T}, {0, L, B}}};
    case Axes::Y_AXIS:
        return {{{L, 0, B}, {L, 0, T}, {R, 0, T}, {R, 0, B}}};
    case Axes::NEG_Y_AXIS:
        return {{{R, 0, B}, {R, 0, T}, {L, 0, T}, {L, 0, B}}};
    case Axes::Z_AXIS:
        break;
    }
    return {{{L, B, 0}, {L, T, 0}, {R, T, 0}, {R, B, 0}}};
}

// The rotation whose forward axis points along `forward`, up as close to
// world up as it can be.
Quaternion LookRotation(Vector3 forward)
{
    const Vector3 f = forward.Normalized();
    Vector3 r = Vector3::Cross(Vector3::Up(), f);
    // Looking straight up or down makes the cross product with world up vanish, so world right
    // stands in as the side direction.
    if (r.SqrMagnitude() < 1e-12f)
        r = Vector3::Right();
    r = r.Normalized();
    const Vector3 u = Vector3::Cross(f, r);
    // The columns of the matrix are right, up and forward.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // The branches pick a quaternion component that is well away from zero to divide by. Forward
    // (0, 0, 1) has trace 3 and gives (0, 0, 0, 1); forward (0, 0, -1) has trace -1, takes the m11
    // branch with s = 4 and gives (0, 1, 0, 0), a half turn about y.
    if (trace > 0.f) {
        const float s = 0.5f / std::sqrt(trace + 1.f);
        q = {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = 2.f * std::sqrt(1.f + m00 - m11 - m22);
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = 2.f * std::sqrt(1.f + m11 - m00 - m22);
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = 2.f * std::sqrt(1.f + m22 - m00 - m11);
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

} // namespace

SpriteScript::SpriteScript() = default;
SpriteScript::~SpriteScript() = default;

void SpriteScript::Awake()
{
    Init();
}

// Building again picks up fields changed since Awake. The atlas is not counted twice, because Init
// counts only a change of atlas.
void SpriteScript::Start()
{
    Init();
}

void SpriteScript::LateUpdate()
{
    SubUpdate();
}

void SpriteScript::OnDestroy()
{
    // This is the atlas Init counted the sprite a user of, so it is the one owed a release.
    if (TexAtlasScript* atlas = mLastTextureAtlas.Get())
        atlas->UnloadResources();
    mLastTextureAtlas = nullptr;
    // The filter is emptied only while it still holds this sprite's mesh; a mesh put there by
    // other code stays.
    if (auto* filter = GetGameObject().GetComponent<MeshFilter>(); filter && filter->GetMesh() == mMesh)
        filter->SetMesh(nullptr);
    mMesh.reset();
}

void SpriteScript::Apply()
{
    Init();
    SubUpdate();
}

MeshRenderer* SpriteScript::GetRenderer()
{
    GameObject& go = GetGameObject();
    if (auto* r = go.GetComponent<MeshRenderer>())
        return r;
    return go.AddComponent<MeshRenderer>();
}

// Unlike the other overload this one adds nothing, so the result is null when the object has no
// renderer.
const MeshRenderer* SpriteScript::GetRenderer() const
{
    return GetGameObject().GetComponent<MeshRenderer>();
}

bool SpriteScript::Visible() const
{
    const MeshRenderer* r = GetRenderer();
    return r && r->Enabled();
}

void SpriteScript::SetVisible(bool visible)
{
    // This adds a missing renderer, so a sprite can be hidden before it has built its quad;
    // EnsureMesh then keeps that renderer.
    GetRenderer()->SetEnabled(visible);
}

bool SpriteScript::IncFrame(bool loopFlag)
{
    ++FrameNr;
    if (FrameNr <= NrOfFrames - 1)
        return true;
    if (loopFlag) {
        FrameNr = 0;
        return true;
    }
    // With no frames at all this gives 0 rather than -1. With 4 frames, stepping on from 3 stays
    // at 3 and returns false.
    FrameNr = std::max(0, NrOfFrames - 1);
    return false;
}

bool SpriteScript::DecFrame(bool loopFlag)
{
    --FrameNr;
    if (FrameNr >= 0)
        return true;
    if (loopFlag) {
        // Stepping back from 0 wraps to the last frame, so 4 frames give 3.
        FrameNr = std::max(0, NrOfFrames - 1);
        return true;
    }
    FrameNr = 0;
    return false;
}

TexAtlasScript* SpriteScript::GetCurrentTextureAtlas() const
{
    return mCurTextureAtlas.Get();
}

SpriteScript* SpriteScript::Find(std::string_view name)
{
    Scene* scene = Scene::Current();
    if (!scene)
        return nullptr;
    Ref<GameObject> go = scene->FindActive(name);
    return go ? go->GetComponent<SpriteScript>() : nullptr;
}

SpriteScript* SpriteScript::Find(GameObject* obj)
{
    return obj ? obj->GetComponent<SpriteScript>() : nullptr;
}

void SpriteScript::EnsureMesh()
{
    GameObject& go = GetGameObject();
    auto* filter = go.GetComponent<MeshFilter>();
    if (!filter)
        filter = go.AddComponent<MeshFilter>();
    // A copied object shares its original's mesh until it makes its own.
    if (!mMesh || filter->GetMesh() != mMesh) {
        // Filling the shared mesh instead would reshape the other sprite too.
        mMesh = Mesh::Create();
        filter->SetMesh(mMesh);
    }
    if (!go.GetComponent<MeshRenderer>())
        go.AddComponent<MeshRenderer>();
}

void SpriteScript::Init()
{
    if (!ScreenCamera)
        ScreenCamera = Camera::Main();
    // The flag is taken here only, so a LookAtTarget set later is followed after the next Apply().
    mLookAtTargetFlag = static_cast<bool>(LookAtTarget);
    // No cell has the number -1, so SubUpdate is sure to write coordinates over the zeros that
    // BuildQuad leaves.
    mCurFrame = -1;
    if (NrOfFrames <= 0) {
        // Nothing to show: a quad built earlier must not stay on screen.
        if (mMesh)
            mMesh->Clear();
        return;
    }
    // This goes before the steps below because ApplyMaterial needs the renderer and BuildQuad uses
    // mMesh unchecked.
    EnsureMesh();
    ApplyAtlasPicture();
    TexAtlasScript* holder = mCurTextureAtlas.Get();
    // The comparison uses the atlas that supplied the picture, which may be a linked one, since
    // that is whose texture is needed. Remembering it in mLastTextureAtlas pairs each load with
    // one unload, however often Init runs.
    if (holder != mLastTextureAtlas.Get()) {
        if (TexAtlasScript* old = mLastTextureAtlas.Get())
            old->UnloadResources();
        if (holder)
            holder->LoadResources();
        mLastTextureAtlas = mCurTextureAtlas;
        // The same number means another material in another atlas, so -1 makes ApplyMaterial set
        // it again.
        mLastAtlasMaterialNr = -1;
    }
    ApplyMaterial();
    // At least one column and one row keep the divisions in BuildQuad and ApplyFrame away from
    // zero.
    Xframes = std::max(1, Xframes);
    Yframes = std::max(1, Yframes);
    mTotalNrOfFrames = Xframes * Yframes;
    // A grid of 4 by 2 has 8 cells, so a NrOfFrames of 10 becomes 8. The atlas entry may also have
    // brought it to 0 or less, hence the second check below.
    NrOfFrames = std::clamp(NrOfFrames, 0, mTotalNrOfFrames);
    if (TexWidth < 0 || TexHeight < 0 || NrOfFrames == 0) {
        mMesh->Clear();
        return;
    }
    BuildQuad();
}

void SpriteScript::ApplyAtlasPicture()
{
    mCurTextureAtlas = nullptr;
    TexAtlasScript* atlas = TextureAtlas.Get();
    if (!atlas)
        return;
    PixelPerfectFlag = true;
    TexAtlasScript* holder = atlas;
    const TexAtlasScript::TexProperties* p = atlas->GetPropertiesByName(TextureName, holder);
    mValidTextureNameFlag = p != nullptr;
    // An unknown name keeps the sprite on its own atlas rather than on
    // whichever linked atlas happened to be asked last.
    mCurTextureAtlas = p ? holder : atlas;
    if (!p)
        return;
    // The rectangle overwrites the sprite's own fields. The groups below do the same only where
    // the entry enables them; otherwise the sprite's values stay.
    TexOffsetX = p->OffsetX;
    TexOffsetY = p->OffsetY;
    TexWidth = p->Width;
    TexHeight = p->Height;
    if (p->SpriteSizeEnabledFlag) {
        Width = p->SpriteWidth;
        Height = p->SpriteHeight;
        LockWidthAndHeightFlag = p->LockWidthAndHeightFlag;
    }
    if (p->MarginSettingsEnabledFlag) {
        MarginFlag = p->MarginFlag;
        AdjustFrameSizeFlag = p->AdjustFrameSizeFlag;
        MarginWidth = p->MarginWidth;
        MarginHeight = p->MarginHeight;
    }
    if (p->FramesEnabledFlag) {
        Xframes = p->Xframes;
        Yframes = p->Yframes;
        YframesTopToBottomFlag = p->YframesTopToBottomFlag;
        FramesCountDirectionYxFlag = p->FramesCountDirectionYxFlag;
    }
    if (p->NrOfFramesEnabledFlag)
        NrOfFrames = p->NrOfFrames;
    if (p->FrameOffsetEnabledFlag)
        FrameOffset = p->FrameOffset;
    // Since this runs in each Init, Apply() returns such a sprite to the entry's frame.
    if (p->FrameNrEnabledFlag)
        FrameNr = p->FrameNr;
}

// Also runs from SubUpdate, so a new AtlasMaterialNr needs no Apply(). An unchanged number returns
// early, which leaves alone a material other code has since put on the renderer; a number outside
// the list keeps the current material.
void SpriteScript::ApplyMaterial()
{
    TexAtlasScript* holder = mCurTextureAtlas.Get();
    MeshRenderer* renderer = GetGameObject().GetComponent<MeshRenderer>();
    if (!holder || !renderer || AtlasMaterialNr == mLastAtlasMaterialNr || AtlasMaterialNr < 0
        || static_cast<size_t>(AtlasMaterialNr) >= holder->AtlasMaterials.size())
        return;
    renderer->SetSharedMaterial(holder->AtlasMaterials[static_cast<size_t>(AtlasMaterialNr)]);
    mLastAtlasMaterialNr = AtlasMaterialNr;
}

void SpriteScript::BuildQuad()
{
    if (!LockWidthAndHeightFlag) {
        // This is whole-pixel division, the same as in ApplyFrame: 100 pixels in 3 columns give
        // 33.
        Width = static_cast<float>(TexWidth / Xframes);
        Height = static_cast<float>(TexHeight / Yframes);
        if (ClippingFlag) {
            Width = ClippingRect.width;
            Height = ClippingRect.height;
        }
        // ApplyFrame cuts the margin from the texture area in either case. Shrinking the quad too
        // keeps the scale, so 64 with a margin of 2 becomes 60; without it the smaller area is
        // stretched over the full size.
        if (AdjustFrameSizeFlag && MarginFlag) {
            Width -= 2.f * static_cast<float>(MarginWidth);
            Height -= 2.f * static_cast<float>(MarginHeight);
        }
    }
    // The extent follows Axis and not the mirrored placement, so mirroring flips the picture in
    // place without moving it across its anchor.
    Extent e = ExtentFor(Origin, Axis, Width, Height);
    e.l += OriginOffset.x;
    e.r += OriginOffset.x;
    e.b += OriginOffset.y;
    e.t += OriginOffset.y;

    Axes placement = Axis;
    // A number outside the enum is drawn as Z_AXIS; ExtentFor has already treated it the same way,
    // as not negative.
    if (!IsKnownAxis(Axis)) {
        placement = Axes::Z_AXIS;
        if (!MirrorFlag)
            Axis = Axes::Z_AXIS;
    } else if (MirrorFlag) {
        placement = Mirrored(Axis);
    }
    mVertices = Corners(placement, e);

    mMesh->Clear();
    mMesh->SetVertices({mVertices.begin(), mVertices.end()});
    mMesh->SetUv(std::vector<Vector2>(4));
    // Mirrored placement reverses the winding, so the index order is reversed as well and the quad
    // keeps facing the same way.
    mMesh->SetTriangles(MirrorFlag ? std::vector<int>{2, 1, 0, 0, 3, 2} : std::vector<int>{0, 1, 2, 2, 3, 0});
    mMesh->RecalculateNormals();
    mMesh->RecalculateBounds();
    std::vector<Vector4> tangents;
    tangents.reserve(4);
    for (const Vector3& n : mMesh->Normals()) {
        const Vector3 a = Vector3::Cross(n, {0.f, 0.f, 1.f});
        const Vector3 b = Vector3::Cross(n, {0.f, 1.f, 0.f});
        // A cross product vanishes when the normal lies along its axis, so the longer one is
        // taken. For a normal along z, a is zero and b is used.
        const Vector3 t = a.SqrMagnitude() >= b.SqrMagnitude() ? a : b;
        tangents.emplace_back(t.x, t.y, t.z, 0.f);
    }
    mMesh->SetTangents(std::move(tangents));
    // The corners are unturned again, so the billboard turn has to be redone even if the camera
    // has not moved.
    mBillboardDoneFlag = false;
}

void SpriteScript::SubUpdate()
{
    if (!mMesh)
        return;
    ApplyMaterial();
    if (NrOfFrames > 0) {
        FrameNr = std::clamp(FrameNr, 0, NrOfFrames - 1);
        // The offset may lead past NrOfFrames but not out of the grid: FrameNr 2 with FrameOffset
        // 4 shows cell 6 of a 4 by 2 grid, and FrameOffset 9 stops at cell 7.
        const int32_t frame = std::clamp(FrameNr + FrameOffset, 0, std::max(0, mTotalNrOfFrames - 1));
        // Init may have cleared the mesh, and four coordinates fit only four corners.
        if (frame != mCurFrame && TexWidth >= 0 && TexHeight >= 0 && mMesh->Vertices().size() == 4) {
            mCurFrame = frame;
            ApplyFrame();
        }
        UpdateBillboard();
    }
    if (mLookAtTargetFlag)
        if (GameObject* target = LookAtTarget.Get()) {
            const Vector3 d = target->GetTransform().Position() - GetTransform().Position();
            // A target at the sprite's own position gives no direction, so the rotation stays as
            // it was.
            if (d.SqrMagnitude() > 0.f)
                GetTransform().SetRotation(LookRotation(d));
        }
    UpdateScreenCoordinates();
}

// The texture's size is read only here, so a texture of another size counts from the next cell
// change or Apply().
void SpriteScript::ApplyFrame()
{
    const MeshRenderer* renderer = GetRenderer();
    const Material* material = renderer ? renderer->SharedMaterial().get() : nullptr;
    const Texture2D* tex = material ? material->MainTexture().get() : nullptr;
    const float tw = tex ? static_cast<float>(tex->Width()) : 0.f;
    const float th = tex ? static_cast<float>(tex->Height()) : 0.f;
    float du, dv;
    if (tex && PixelPerfectFlag) {
        // One cell as a share of the texture: TexWidth 128 in 4 columns on a texture 256 wide
        // gives 32 / 256 = 0.125.
        du = static_cast<float>(TexWidth / Xframes) / tw;
        dv = static_cast<float>(TexHeight / Yframes) / th;
    } else {
        du = 1.f / static_cast<float>(Xframes);
        dv = 1.f / static_cast<float>(Yframes);
    }
    int32_t row, column;
    // Frame 5 of a 4 by 2 grid is row 1, column 1 when counting along rows, and row 1, column 2
    // when counting along columns.
    if (FramesCountDirectionYxFlag) {
        row = mCurFrame % Yframes;
        column = mCurFrame / Yframes;
    } else {
        row = mCurFrame / Xframes;
        column = mCurFrame % Xframes;
    }
    // Row 0 is the bottom one, as v grows upwards; the flag makes it the top one.
    if (YframesTopToBottomFlag)
        row = Yframes - 1 - row;
    float us = du * static_cast<float>(column);
    float vs = dv * static_cast<float>(row);
    if (tex) {
        us += static_cast<float>(TexOffsetX) / tw;
        vs += static_cast<float>(TexOffsetY) / th;
        // The step to the cell is already in us and vs, so the clipped area moves along with the
        // frame.
        if (ClippingFlag) {
            us += ClippingRect.x / tw;
            vs += ClippingRect.y / th;
            du = ClippingRect.width / tw;
            dv = ClippingRect.height / th;
        }
        // Applied after clipping, so the margin is cut from both sides of whichever area was
        // chosen.
        if (MarginFlag) {
            const float mw = static_cast<float>(MarginWidth) / tw;
            const float mh = static_cast<float>(MarginHeight) / th;
            us += mw;
            vs += mh;
            du -= 2.f * mw;
            dv -= 2.f * mh;
        }
    }
    mMesh->SetUv({{us, vs}, {us, vs + dv}, {us + du, vs + dv}, {us + du, vs}});
}

void SpriteScript::UpdateBillboard()
{
    if (!BillboardFlag || !mMesh || mMesh->Vertices().size() != 4)
        return;
    Camera* cam = ScreenCamera.Get();
    if (!cam)
        return;
    const Transform& ct = cam->GetTransform();
    const Vector3 pos = ct.Position();
    const Vector3 ang = ct.EulerAngles();
    // A camera that has neither moved nor turned needs no new turn.
    if (mBillboardDoneFlag && (pos - mMemCamPosition).SqrMagnitude() < 1e-10f
        && (ang - mMemCamAngle).SqrMagnitude() < 1e-10f)
        return;
    mBillboardDoneFlag = true;
    mMemCamPosition = pos;
    mMemCamAngle = ang;
    const Quaternion rot = ct.Rotation();
    std::vector<Vector3> turned;
    turned.reserve(4);
    // Starting from the stored corners keeps turns from adding up.
    for (const Vector3& v : mVertices)
        turned.push_back(rot * v);
    mMesh->SetVertices(std::move(turned));
    mMesh->RecalculateNormals();
}

void SpriteScript::UpdateScreenCoordinates()
{
    if (!EnableScreenCoordFlag)
        return;
    Camera* cam = ScreenCamera.Get();
    if (!cam)
        return;
    // This runs in each late update, so while the flag is on it overwrites a position set
    // elsewhere.
    GetTransform().SetPosition(ScreenCoordNormalizedFlag ? cam->ViewportToWorldPoint(ScreenCoord)
                                                         : cam->ScreenToWorldPoint(ScreenCoord));
}

void SpriteScript::WorldToScreenCoord()
{
    // The result is in pixels, which UpdateScreenCoordinates reads back correctly only with
    // ScreenCoordNormalizedFlag off.
    if (Camera* cam = ScreenCamera.Get())
        ScreenCoord = cam->WorldToScreenPoint(GetTransform().Position());
}

void SpriteScript::WorldToNormalizedScreenCoord()
{
    if (Camera* cam = ScreenCamera.Get())
        ScreenCoord = cam->WorldToViewportPoint(GetTransform().Position());
}

void SpriteScript::SetBoxColliderBounds()
{
    auto* box = GetGameObject().GetComponent<BoxCollider>();
    if (!box || !mMesh)
        return;
    const Bounds& b = mMesh->GetBounds();
    // Extents are half sizes, so a quad 100 wide has 50 here.
    box->SetSize(b.extents * 2.f);
    box->SetCenter(b.center);
}

} // namespace kwo
