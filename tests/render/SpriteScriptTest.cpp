/*
 * Checks the quad a sprite builds from its public fields: texture coordinates, corners, size and,
 * in some tests, the drawn pixels. The usual path is to set fields, call Apply to rebuild the mesh
 * and read the result from GetMesh. LateUpdate is the second way in, and picks up a new frame
 * number, a turned camera or new screen coordinates without Apply. Objects, camera and renderer
 * come from the shared scene base, and tests that read pixels first require the renderer to exist.
 */
#include "SpriteTestScene.h"

#include "platform/scene/BoxCollider.h"

#include <cmath>

namespace kwo::test {
namespace {

using platform::Color32;
using platform::Vector2;
using platform::Vector3;

constexpr float kEps = 1e-5f;

// Vertex 0 holds the lower left corner of the texture area and vertex 2 the opposite one, so these
// two fix the whole rectangle. The assertion leaves only this helper when the count is wrong; the
// calling test goes on.
void ExpectUv(const SpriteScript& s, float us, float vs, float du, float dv)
{
    const auto& uv = s.GetMesh()->Uv();
    ASSERT_EQ(uv.size(), 4u);
    EXPECT_NEAR(uv[0].x, us, kEps);
    EXPECT_NEAR(uv[0].y, vs, kEps);
    EXPECT_NEAR(uv[2].x, us + du, kEps);
    EXPECT_NEAR(uv[2].y, vs + dv, kEps);
}

class SpriteScriptTest : public SpriteTestScene { };

TEST_F(SpriteScriptTest, SheetFramesPickTheirCellInEveryCountingOrder)
{
    SpriteScript* s = MakeSprite();
    s->TexWidth = 256;
    s->TexHeight = 128;
    s->Xframes = 4;
    s->Yframes = 2;
    s->NrOfFrames = 8;
    s->Apply();
    // The size is that of one frame, not of the sheet: 256 / 4 and 128 / 2.
    EXPECT_EQ(s->Width, 64.f);
    EXPECT_EQ(s->Height, 64.f);
    struct Case {
        int frame;
        bool columnsFirst, topToBottom;
        float us, vs;
    };
    // Along the rows, frame 5 is 1 * 4 + 1: row 1, column 1, so u = 0.25 and v = 0.5. Counted from
    // the top, row 1 is the lower one and v becomes 0. Down the columns of two cells, 5 is 2 * 2 +
    // 1: column 2, row 1, so u = 0.5.
    const Case cases[] = {
        {5, false, false, 0.25f, 0.5f},
        {3, false, false, 0.75f, 0.f},
        {5, false, true, 0.25f, 0.f},
        {0, false, true, 0.f, 0.5f},
        {5, true, false, 0.5f, 0.5f},
        {6, true, true, 0.75f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        SCOPED_TRACE(c.columnsFirst ? "down the columns" : "along the rows");
        SCOPED_TRACE(c.topToBottom ? "rows from the top" : "rows from the bottom");
        s->FrameNr = c.frame;
        s->FramesCountDirectionYxFlag = c.columnsFirst;
        s->YframesTopToBottomFlag = c.topToBottom;
        s->Apply();
        ExpectUv(*s, c.us, c.vs, 0.25f, 0.5f);
    }
}

TEST_F(SpriteScriptTest, PixelPerfectOffsetsMarginsAndClippingAreInTexturePixels)
{
    SpriteScript* s = MakeSprite();
    s->GetRenderer()->GetMaterial().SetMainTexture(platform::Texture2D::Create(512, 256));
    s->PixelPerfectFlag = true;
    s->TexOffsetX = 256;
    s->TexWidth = 256;
    s->TexHeight = 128;
    s->Xframes = 4;
    s->Yframes = 2;
    s->NrOfFrames = 8;
    s->FrameNr = 5;
    s->Apply();
    // The sheet starts at pixel 256 of 512, and frame 5 lies one cell of 64 further: 320 / 512 =
    // 0.625. Vertically it is 64 / 256 = 0.25.
    ExpectUv(*s, 0.125f + 0.5f, 0.25f, 0.125f, 0.25f);

    s->MarginFlag = true;
    s->MarginWidth = 2;
    s->MarginHeight = 1;
    s->Apply();
    // The margin is cut from both sides, so the start moves by 2 pixels while the width shrinks by
    // 4.
    ExpectUv(*s, 0.625f + 2.f / 512, 0.25f + 1.f / 256, 0.125f - 4.f / 512, 0.25f - 2.f / 256);
    EXPECT_EQ(s->Width, 64.f); // the quad keeps its size without AdjustFrameSizeFlag
    s->AdjustFrameSizeFlag = true;
    s->Apply();
    EXPECT_EQ(s->Width, 60.f);
    EXPECT_EQ(s->Height, 62.f);

    s->MarginFlag = false;
    s->ClippingFlag = true;
    s->ClippingRect = {10.f, 20.f, 30.f, 40.f};
    s->Apply();
    EXPECT_EQ(s->Width, 30.f);
    EXPECT_EQ(s->Height, 40.f);
    // The clipping rectangle is measured from the frame's lower left corner, not the texture's: u
    // starts at (320 + 10) / 512. Its own size then replaces the size of the frame.
    ExpectUv(*s, 0.625f + 10.f / 512, 0.25f + 20.f / 256, 30.f / 512, 40.f / 256);
}

TEST_F(SpriteScriptTest, FrameNumbersAreClampedToTheFramesInUse)
{
    struct Case {
        const char* name;
        int xframes, yframes, nrOfFrames, frameNr, frameOffset;
        int wantNrOfFrames, wantFrameNr;
        float wantUs, wantVs;
    };
    // In the offset case 1 + 5 lies past the two cells, so the last cell is drawn while FrameNr
    // itself stays 1. Ten frames on a 3 x 3 grid are cut to 9, and frame 8 is then column 2 of row
    // 2.
    const Case cases[] = {
        {"frame past the frames in use", 3, 1, 3, 7, 0, 3, 2, 2.f / 3, 0.f},
        {"more frames than the grid has", 3, 3, 10, 8, 0, 9, 8, 2.f / 3, 2.f / 3},
        {"negative frame", 3, 1, 3, -4, 0, 3, 0, 0.f, 0.f},
        {"offset past the grid shows the last cell", 2, 1, 2, 1, 5, 2, 1, 0.5f, 0.f},
        {"grid below one becomes one", 0, -2, 1, 0, 0, 1, 0, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sprite per case, because Apply writes the corrected numbers back into the fields.
        SpriteScript* s = MakeSprite();
        s->TexWidth = 90;
        s->TexHeight = 90;
        s->Xframes = c.xframes;
        s->Yframes = c.yframes;
        s->NrOfFrames = c.nrOfFrames;
        s->FrameNr = c.frameNr;
        s->FrameOffset = c.frameOffset;
        s->Apply();
        EXPECT_EQ(s->NrOfFrames, c.wantNrOfFrames);
        EXPECT_EQ(s->FrameNr, c.wantFrameNr);
        const auto& uv = s->GetMesh()->Uv();
        ASSERT_EQ(uv.size(), 4u);
        EXPECT_NEAR(uv[0].x, c.wantUs, kEps);
        EXPECT_NEAR(uv[0].y, c.wantVs, kEps);
    }
}

TEST_F(SpriteScriptTest, IncAndDecFrameWrapOrStopAtTheEnds)
{
    struct Case {
        int start;
        bool inc, loop;
        bool wantResult;
        int wantFrame;
    };
    // With four frames the last is 3. Without looping a call at the end returns false and leaves
    // the frame alone; with looping it wraps and returns true.
    const Case cases[] = {
        {1, true, false, true, 2},
        {3, true, false, false, 3},
        {3, true, true, true, 0},
        {1, false, false, true, 0},
        {0, false, false, false, 0},
        {0, false, true, true, 3},
    };
    SpriteScript* s = MakeSprite();
    s->NrOfFrames = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.inc ? "inc" : "dec") + (c.loop ? " looping" : "") + " from "
            + std::to_string(c.start));
        s->FrameNr = c.start;
        EXPECT_EQ(c.inc ? s->IncFrame(c.loop) : s->DecFrame(c.loop), c.wantResult);
        EXPECT_EQ(s->FrameNr, c.wantFrame);
    }
}

TEST_F(SpriteScriptTest, NineOriginsPlaceTheQuadAroundTheObject)
{
    // w = 40, h = 20; x range for Z_AXIS and NEG_Z_AXIS, then the y range.
    struct Case {
        Origins origin;
        float zl, zr, negl, negr, b, t;
    };
    using O = Origins;
    // The origin names the point of the quad that lies on the object: for the top left one, x runs
    // from 0 to 40 and y from -20 to 0. Facing -Z turns the x range around the object and leaves y
    // as it is. An origin outside the enum collapses the quad to a point.
    const Case cases[] = {
        {O::ORIGIN_CENTER, -20, 20, -20, 20, -10, 10},
        {O::ORIGIN_TOPLEFT, 0, 40, -40, 0, -20, 0},
        {O::ORIGIN_BOTTOMLEFT, 0, 40, -40, 0, 0, 20},
        {O::ORIGIN_TOPCENTER, -20, 20, -20, 20, -20, 0},
        {O::ORIGIN_BOTTOMCENTER, -20, 20, -20, 20, 0, 20},
        {O::ORIGIN_LEFTCENTER, 0, 40, -40, 0, -10, 10},
        {O::ORIGIN_RIGHTCENTER, -40, 0, 0, 40, -10, 10},
        {O::ORIGIN_TOPRIGHT, -40, 0, 0, 40, -20, 0},
        {O::ORIGIN_BOTTOMRIGHT, -40, 0, 0, 40, 0, 20},
        {static_cast<O>(42), 0, 0, 0, 0, 0, 0},
    };
    SpriteScript* s = MakeSprite();
    s->TexWidth = 40;
    s->TexHeight = 20;
    for (const Case& c : cases) {
        for (Axes axis : {Axes::Z_AXIS, Axes::NEG_Z_AXIS}) {
            SCOPED_TRACE(static_cast<int>(c.origin));
            SCOPED_TRACE(axis == Axes::Z_AXIS ? "Z" : "-Z");
            s->Origin = c.origin;
            s->Axis = axis;
            s->Apply();
            const auto& b = s->GetMesh()->GetBounds();
            EXPECT_FLOAT_EQ(b.Min().x, axis == Axes::Z_AXIS ? c.zl : c.negl);
            EXPECT_FLOAT_EQ(b.Max().x, axis == Axes::Z_AXIS ? c.zr : c.negr);
            EXPECT_FLOAT_EQ(b.Min().y, c.b);
            EXPECT_FLOAT_EQ(b.Max().y, c.t);
        }
    }
    s->Origin = Origins::ORIGIN_BOTTOMLEFT;
    s->Axis = Axes::Z_AXIS;
    s->OriginOffset = {5.f, -3.f};
    s->Apply();
    // The offset is added after the origin is applied: 0 + 5 on the left and 20 - 3 at the top.
    EXPECT_FLOAT_EQ(s->GetMesh()->GetBounds().Min().x, 5.f);
    EXPECT_FLOAT_EQ(s->GetMesh()->GetBounds().Max().y, 17.f);
}

TEST_F(SpriteScriptTest, SixFacingsPutTheQuadInTheirPlane)
{
    // p0 and p2 are opposite corners, so together they show the plane and the direction in which
    // the width runs. X facings lay the width along y and the height along z, Y facings the width
    // along x and the height along z; a negative facing runs the width the other way.
    struct Case {
        Axes axis;
        bool mirror;
        Vector3 p0, p2;
    };
    // Bottom-left origin, w = 40, h = 20.
    const Case cases[] = {
        {Axes::Z_AXIS, false, {0, 0, 0}, {40, 20, 0}},
        {Axes::NEG_Z_AXIS, false, {0, 0, 0}, {-40, 20, 0}},
        {Axes::X_AXIS, false, {0, 0, 0}, {0, 40, 20}},
        {Axes::NEG_X_AXIS, false, {0, 0, 0}, {0, -40, 20}},
        {Axes::Y_AXIS, false, {0, 0, 0}, {40, 0, 20}},
        {Axes::NEG_Y_AXIS, false, {0, 0, 0}, {0 - 40.f, 0, 20}},
        // Mirrored: the opposite facing's corners over the same area.
        {Axes::Z_AXIS, true, {40, 0, 0}, {0, 20, 0}},
        {Axes::X_AXIS, true, {0, 40, 0}, {0, 0, 20}},
        // An unknown facing is drawn as Z.
        {static_cast<Axes>(9), false, {0, 0, 0}, {40, 20, 0}},
    };
    SpriteScript* s = MakeSprite();
    s->TexWidth = 40;
    s->TexHeight = 20;
    s->Origin = Origins::ORIGIN_BOTTOMLEFT;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.axis));
        SCOPED_TRACE(c.mirror ? "mirrored" : "");
        s->Axis = c.axis;
        s->MirrorFlag = c.mirror;
        s->Apply();
        const auto& v = s->GetMesh()->Vertices();
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(v[0], c.p0);
        EXPECT_EQ(v[2], c.p2);
        ASSERT_EQ(s->GetMesh()->Tangents().size(), 4u);
        // Only the squared length is tested: a tangent has to be there, whatever its direction.
        EXPECT_GT(s->GetMesh()->Tangents()[0].x * s->GetMesh()->Tangents()[0].x
                + s->GetMesh()->Tangents()[0].y * s->GetMesh()->Tangents()[0].y
                + s->GetMesh()->Tangents()[0].z * s->GetMesh()->Tangents()[0].z,
            0.f);
    }
    // Relies on the unknown facing being the last case, since the field is read after the loop.
    EXPECT_EQ(s->Axis, Axes::Z_AXIS) << "an unknown facing is reset";
}

TEST_F(SpriteScriptTest, DrawnSpriteShowsItsFrameAndMirrorSwapsLeftAndRight)
{
    ASSERT_NE(renderer, nullptr);
    SpriteScript* s = MakeSprite();
    // 4 x 2 cells of 10 x 10 pixels.
    s->GetRenderer()->GetMaterial().SetMainTexture(GridTexture(40, 20, 10, 10));
    s->TexWidth = 40;
    s->TexHeight = 20;
    s->Xframes = 4;
    s->Yframes = 2;
    s->NrOfFrames = 8;
    s->FrameNr = 6; // row 1, column 2
    s->LockWidthAndHeightFlag = true;
    s->Width = 100;
    s->Height = 50;
    s->Apply();
    // The expected colours encode the cell: red is 40 times the column, green 40 times the row.
    // Frame 6 is column 2 of row 1, hence 80 and 40; frame 1 further down gives 40 and 0.
    EXPECT_EQ(PixelAt(0, 0), (Color32{80, 40, 200, 255}));
    // A new frame number shows after the late update, without Apply.
    s->FrameNr = 1;
    s->LateUpdate();
    EXPECT_EQ(PixelAt(0, 0), (Color32{40, 0, 200, 255}));

    // Whole texture: the left quarter shows column 0, mirrored column 3.
    s->Xframes = s->Yframes = 1;
    s->NrOfFrames = 1;
    s->FrameNr = 0;
    s->Apply();
    // The quad spans x from -50 to 50, so -40 lies a tenth of the way in, inside column 0.
    // Mirrored, the same point is a tenth from the other end, in column 3 with red 3 * 40 = 120.
    EXPECT_EQ(PixelAt(-40, 10).r, 0);
    // Kept to show that mirroring changes what the quad shows but not the area it covers.
    const auto before = s->GetMesh()->GetBounds();
    s->MirrorFlag = true;
    s->Apply();
    EXPECT_EQ(PixelAt(-40, 10).r, 120);
    EXPECT_EQ(s->GetMesh()->GetBounds().Min(), before.Min());
    EXPECT_EQ(s->GetMesh()->GetBounds().Max(), before.Max());
}

TEST_F(SpriteScriptTest, NoQuadUntilTheTextureSizeIsSetAndNoneOnceFramesAreGone)
{
    ASSERT_NE(renderer, nullptr);
    SpriteScript* s = MakeSprite();
    s->GetRenderer()->GetMaterial(); // a plain white material
    EXPECT_TRUE(s->GetMesh()->Vertices().empty());
    EXPECT_EQ(PixelAt(0, 0), (Color32{0, 0, 0, 255}));
    s->TexWidth = 20;
    s->TexHeight = 20;
    EXPECT_EQ(PixelAt(0, 0), (Color32{0, 0, 0, 255})) << "sizes take effect with Apply";
    s->Apply();
    EXPECT_EQ(PixelAt(0, 0), (Color32{255, 255, 255, 255}));
    s->NrOfFrames = 0;
    s->Apply();
    EXPECT_EQ(PixelAt(0, 0), (Color32{0, 0, 0, 255}));
    // Frames are valid again, so the missing quad can only come from the negative width.
    s->NrOfFrames = 1;
    s->TexWidth = -1;
    s->Apply();
    EXPECT_EQ(PixelAt(0, 0), (Color32{0, 0, 0, 255}));
    // Brings back a quad that would be drawn, so the black pixel after SetVisible is due to the
    // visibility alone.
    s->TexWidth = 20;
    s->Apply();
    s->SetVisible(false);
    EXPECT_FALSE(s->Visible());
    EXPECT_EQ(PixelAt(0, 0), (Color32{0, 0, 0, 255}));
}

TEST_F(SpriteScriptTest, LockedSizeIsKeptAndUnlockedSizeFollowsTheTexture)
{
    SpriteScript* s = MakeSprite();
    s->TexWidth = 1280;
    s->TexHeight = 720;
    s->LockWidthAndHeightFlag = true;
    // A locked size may be fractional and need not match the texture. Without the lock, Apply
    // overwrites Width with the frame's own 1280.
    s->Width = 711.1f;
    s->Height = 400.f;
    s->Apply();
    EXPECT_FLOAT_EQ(s->GetMesh()->GetBounds().Size().x, 711.1f);
    EXPECT_FLOAT_EQ(s->GetMesh()->GetBounds().Size().y, 400.f);
    s->LockWidthAndHeightFlag = false;
    s->Apply();
    EXPECT_EQ(s->Width, 1280.f);
    EXPECT_FLOAT_EQ(s->GetMesh()->GetBounds().Size().y, 720.f);
    // Sizes are whole pixels per frame.
    s->Xframes = 3;
    s->Apply();
    // 1280 / 3 is 426.67, and the fraction is dropped, not rounded.
    EXPECT_EQ(s->Width, 426.f);
}

TEST_F(SpriteScriptTest, CopiedSpriteDrawsItsOwnQuad)
{
    SpriteScript* s = MakeSprite("Original");
    s->TexWidth = 40;
    s->TexHeight = 20;
    s->Apply();
    platform::Ref<platform::GameObject> copy
        = platform::Instantiate(platform::Ref<platform::GameObject>(&s->GetGameObject()));
    auto* c = copy->GetComponent<SpriteScript>();
    ASSERT_NE(c, nullptr);
    c->Width = 10;
    c->LockWidthAndHeightFlag = true;
    c->Apply();
    // If both sprites shared a mesh, Apply on the copy would shrink the original to 10 as well.
    EXPECT_NE(c->GetMesh(), s->GetMesh());
    EXPECT_FLOAT_EQ(s->GetMesh()->GetBounds().Size().x, 40.f);
    EXPECT_FLOAT_EQ(c->GetMesh()->GetBounds().Size().x, 10.f);
}

TEST_F(SpriteScriptTest, BillboardScreenCoordinatesLookAtAndColliderFollowTheirInputs)
{
    SpriteScript* s = MakeSprite();
    s->TexWidth = 40;
    s->TexHeight = 20;
    s->BillboardFlag = true;
    cam->GetTransform().SetRotation(platform::Quaternion::Euler(0, 0, 90));
    s->Apply();
    // Vertices() still gives the corner without the camera's turn, while the mesh holds the turned
    // one: (-20, -10) becomes (10, -20).
    const Vector3 turned = cam->GetTransform().Rotation() * s->Vertices()[0];
    EXPECT_NEAR(s->GetMesh()->Vertices()[0].x, turned.x, 1e-4f);
    EXPECT_NEAR(s->GetMesh()->Vertices()[0].y, turned.y, 1e-4f);
    cam->GetTransform().SetRotation(platform::Quaternion::Identity());
    // The camera is upright again, and the late update alone has to bring the corner back to -20.
    s->LateUpdate();
    EXPECT_NEAR(s->GetMesh()->Vertices()[0].x, -20.f, 1e-4f);

    s->EnableScreenCoordFlag = true;
    s->ScreenCoord = {0.75f, 0.5f, 100.f};
    s->LateUpdate();
    // The view is 200 units wide with its middle at 0, so 0.75 of it is 150 - 100 = 50. The third
    // coordinate is the distance from the camera, and 100 ends at z = 0.
    EXPECT_NEAR(s->GetTransform().Position().x, 50.f, 1e-3f);
    EXPECT_NEAR(s->GetTransform().Position().z, 0.f, 1e-3f);
    // From here the conversion runs the other way: the sprite's position is read and ScreenCoord
    // is written, first as a share of the screen, then in pixels (0.75 * 200 = 150).
    s->EnableScreenCoordFlag = false;
    s->WorldToNormalizedScreenCoord();
    EXPECT_NEAR(s->ScreenCoord.x, 0.75f, 1e-4f);
    s->WorldToScreenCoord();
    EXPECT_NEAR(s->ScreenCoord.x, 150.f, 1e-3f);

    platform::Ref<platform::GameObject> target = platform::GameObject::Create("Target");
    // The sprite still stands at x = 50, so the target is 10 units to its right and the forward
    // direction has to become +x.
    target->GetTransform().SetPosition({60.f, 0.f, 0.f});
    s->LookAtTarget = target;
    s->Apply();
    const Vector3 forward = s->GetTransform().Rotation() * Vector3::Forward();
    EXPECT_NEAR(forward.x, 1.f, 1e-4f);
    EXPECT_NEAR(forward.z, 0.f, 1e-4f);
    const Vector3 up = s->GetTransform().Rotation() * Vector3::Up();
    EXPECT_NEAR(up.y, 1.f, 1e-4f);

    auto* box = s->GetGameObject().AddComponent<platform::BoxCollider>();
    s->SetBoxColliderBounds();
    // The collider takes the quad's own size with no depth, although the object has just been
    // turned towards the target.
    EXPECT_EQ(box->Size(), (Vector3{40.f, 20.f, 0.f}));
}

TEST_F(SpriteScriptTest, FindAnswersOnlyActiveObjectsWithASprite)
{
    SpriteScript* s = MakeSprite("Shown");
    // Has no sprite, so finding the object by name is not enough for an answer.
    platform::GameObject::Create("Plain");
    EXPECT_EQ(SpriteScript::Find("Shown"), s);
    EXPECT_EQ(SpriteScript::Find("Plain"), nullptr);
    EXPECT_EQ(SpriteScript::Find(&s->GetGameObject()), s);
    s->GetGameObject().SetActive(false);
    EXPECT_EQ(SpriteScript::Find("Shown"), nullptr);
}

} // namespace
} // namespace kwo::test

namespace kwo::test {
namespace {

TEST_F(SpriteScriptTest, TextureCanBePutOnTheSpriteBeforeItsObjectWakes)
{
    ASSERT_NE(renderer, nullptr);
    platform::Ref<platform::GameObject> go = platform::GameObject::Create("Sleeping");
    // Inactive from the start, so the texture and the sizes are set before the sprite has woken.
    go->SetActive(false);
    auto* s = go->AddComponent<SpriteScript>();
    auto tex = GridTexture(8, 8, 8, 8);
    ASSERT_NE(s->GetRenderer(), nullptr);
    s->GetRenderer()->GetMaterial().SetMainTexture(tex);
    s->TexWidth = 40;
    s->TexHeight = 40;
    go->SetActive(true);
    // Apply is never called here; waking and one late update have to be enough to draw the quad.
    s->LateUpdate(); // the frame's late update
    // The texture is a single cell, column 0 of row 0, so red and green are both 0.
    EXPECT_EQ(PixelAt(0, 0), (Color32{0, 0, 200, 255}));
}

} // namespace
} // namespace kwo::test
