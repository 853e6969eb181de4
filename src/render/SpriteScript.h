// Turns a scene object into a textured rectangle: a four-corner mesh whose
// size, anchor (Origin), facing (Axis) and texture coordinates the sprite
// works out itself. It shows one frame of a grid of frames (a sprite
// sheet), a named picture of a texture atlas, a clipped part of its
// texture, or a whole texture that other code puts on its renderer at run
// time (a camera picture, a QR code).
//
//   auto* s = go->AddComponent<SpriteScript>();
//   s->GetRenderer()->GetMaterial().SetMainTexture(tex);
//   s->TexWidth = tex->Width(); s->TexHeight = tex->Height();
//   s->Apply();                      // rebuild the quad now
//
// Changing FrameNr needs no Apply: the late update shows the new frame.
// Fields that shape the quad (sizes, grid, axis, origin, atlas picture)
// take effect with Apply(). TexWidth/TexHeight start at -1, which shows
// nothing until a caller sets them. With an atlas the picture's rectangle
// is in pixels of the atlas texture, which is loaded while any sprite uses
// the atlas.
#pragma once

#include "platform/render/Forward.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Forward.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"
#include "render/Origins.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kwo {

class TexAtlasScript;

// Which way the quad faces; the values are stored in scenes.
enum class Axes : int32_t {
    Z_AXIS = 0,
    X_AXIS = 1,
    Y_AXIS = 2,
    NEG_Z_AXIS = 3,
    NEG_X_AXIS = 4,
    NEG_Y_AXIS = 5,
};

class SpriteScript : public platform::Behaviour<SpriteScript> {
public:
    // ---- set in the scene ----
    platform::Ref<TexAtlasScript> TextureAtlas;
    std::string TextureName;
    int32_t AtlasMaterialNr = 0;
    // Kept for scenes written for lit renderers; this renderer has no lights.
    bool DisableLightOptionsFlag = true;
    bool MirrorFlag = false;
    // Texture coordinates in pixels of the real texture (forced on with an atlas).
    bool PixelPerfectFlag = false;
    bool BillboardFlag = false;
    bool EnableScreenCoordFlag = false;
    bool YframesTopToBottomFlag = false;
    bool FramesCountDirectionYxFlag = false;
    bool MarginFlag = false;
    bool AdjustFrameSizeFlag = false;
    int32_t MarginWidth = 1;
    int32_t MarginHeight = 1;
    bool ClippingFlag = false;
    // Pixels of the texture: x, y from the lower-left corner, width, height.
    platform::Rect ClippingRect{};
    // The main camera when not set.
    platform::Ref<platform::Camera> ScreenCamera;
    bool ScreenCoordNormalizedFlag = true;
    // x, y on screen, z the distance from the camera.
    platform::Vector3 ScreenCoord{};
    platform::Ref<platform::GameObject> LookAtTarget;
    bool LockWidthAndHeightFlag = false;
    float Width = 0.f;
    float Height = 0.f;
    int32_t TexOffsetX = 0;
    int32_t TexOffsetY = 0;
    int32_t TexWidth = -1;
    int32_t TexHeight = -1;
    int32_t Xframes = 1;
    int32_t Yframes = 1;
    int32_t NrOfFrames = 1;
    int32_t FrameOffset = 0;
    int32_t FrameNr = 0;
    Axes Axis = Axes::Z_AXIS;
    Origins Origin = Origins::ORIGIN_CENTER;
    platform::Vector2 OriginOffset{};

    SpriteScript();
    ~SpriteScript() override;
    KWO_SCENE_FIELDS(SpriteScript, platform::Component, TextureAtlas, TextureName, AtlasMaterialNr,
        DisableLightOptionsFlag, MirrorFlag, PixelPerfectFlag, BillboardFlag, EnableScreenCoordFlag,
        YframesTopToBottomFlag, FramesCountDirectionYxFlag, MarginFlag, AdjustFrameSizeFlag, MarginWidth,
        MarginHeight, ClippingFlag, ClippingRect, ScreenCamera, ScreenCoordNormalizedFlag, ScreenCoord,
        LookAtTarget, LockWidthAndHeightFlag, Width, Height, TexOffsetX, TexOffsetY, TexWidth, TexHeight,
        Xframes, Yframes, NrOfFrames, FrameOffset, FrameNr, Axis, Origin, OriginOffset)
    KWO_STATE_REFS(SpriteScript, mCurTextureAtlas, mLastTextureAtlas)

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Rebuilds the quad from the fields and shows the current frame now.
    void Apply();
    // The sprite's renderer; made now if the object has none yet (a sprite
    // whose object is not awake yet has not built its own), so callers can
    // put their texture on it at any time.
    platform::MeshRenderer* GetRenderer();
    const platform::MeshRenderer* GetRenderer() const;
    const std::shared_ptr<platform::Mesh>& GetMesh() const { return mMesh; }
    bool Visible() const;
    void SetVisible(bool visible);

    // Next frame; past the last it wraps to 0 with loopFlag (true) or stays
    // (false). True while inside.
    bool IncFrame(bool loopFlag);
    bool DecFrame(bool loopFlag);
    bool IsValidTextureName() const { return mValidTextureNameFlag; }
    TexAtlasScript* GetCurrentTextureAtlas() const;
    int32_t TotalNrOfFrames() const { return mTotalNrOfFrames; }

    void UpdateBillboard();
    void UpdateScreenCoordinates();
    // The object's position through ScreenCamera into ScreenCoord (pixels /
    // viewport units).
    void WorldToScreenCoord();
    void WorldToNormalizedScreenCoord();
    // A box collider on the object takes the quad's bounds.
    void SetBoxColliderBounds();

    // The sprite of the active object of that name, or of obj; none if absent.
    static SpriteScript* Find(std::string_view name);
    static SpriteScript* Find(platform::GameObject* obj);

    // The quad's corners as Init placed them (before any billboard turn).
    const std::array<platform::Vector3, 4>& Vertices() const { return mVertices; }

private:
    void Init();
    void SubUpdate();
    void ApplyAtlasPicture();
    void ApplyMaterial();
    void BuildQuad();
    void ApplyFrame();
    void EnsureMesh();

    std::shared_ptr<platform::Mesh> mMesh;
    std::array<platform::Vector3, 4> mVertices{};
    int32_t mTotalNrOfFrames = 1;
    int32_t mCurFrame = -1;
    platform::Vector3 mMemCamPosition{};
    platform::Vector3 mMemCamAngle{};
    bool mBillboardDoneFlag = false;
    platform::Ref<TexAtlasScript> mCurTextureAtlas;
    platform::Ref<TexAtlasScript> mLastTextureAtlas;
    int32_t mLastAtlasMaterialNr = -1;
    bool mValidTextureNameFlag = false;
    bool mLookAtTargetFlag = false;
};

} // namespace kwo
