// Sprites and atlases: the nine origins at their marked points, the
// facings and the mirror, a digit sheet's frames in two styles, named
// atlas pictures, a clipped part of a picture, a locked size, a JPEG
// picture with its separate alpha picture over a checker board, and a
// texture made at run time.
#include "gallery/GalleryKit.h"
#include "gallery/ToolkitKit.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "render/SpriteScript.h"
#include "render/TexAtlasScript.h"

#include <array>
#include <string>

namespace kwo::gallery {

using namespace platform;

namespace {

const Color kMark = Color::FromHex(0xC62828);

// The colour follows the parity of cell column plus cell row, both by integer division. With cells
// of 20, pixel (25, 5) gives 1 + 0, odd, so white; pixel (25, 25) gives 1 + 1, even, so grey. The
// cell size must not be zero.
std::shared_ptr<Texture2D> Checker(int side, int cell)
{
    auto tex = Texture2D::Create(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            tex->SetPixel32(x, y,
                ((x / cell) + (y / cell)) % 2 ? Color32{255, 255, 255, 255} : Color32{190, 196, 204, 255});
    tex->SetFilter(FilterMode::Point);
    tex->Apply();
    return tex;
}

// Red grows with x, green with y, and blue is what red leaves of 255. At w = 400 the last column
// has x = 399, so red is 255 * 399 / 400 = 254 and blue 1; the quotients stay below 255 and fit a
// byte.
std::shared_ptr<Texture2D> Rainbow(int w, int h)
{
    auto tex = Texture2D::Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            tex->SetPixel32(x, y,
                {static_cast<uint8_t>(255 * x / w), static_cast<uint8_t>(255 * y / h),
                    static_cast<uint8_t>(255 - 255 * x / w), 255});
    tex->Apply();
    return tex;
}

void Origins(GalleryPage& page, TexAtlasScript* atlas)
{
    struct Spot {
        // The qualified name is needed because the function Origins hides the enum of the same
        // name in this scope.
        kwo::Origins origin;
        float x, y;
    };
    using O = kwo::Origins;
    // Rows and columns are 140 apart. A 64 pixel star hung by its left edge at -460 ends at -396,
    // while the centred one beside it starts at -352, so the stars keep apart whatever origin they
    // use.
    const std::array<Spot, 9> spots = {{{O::ORIGIN_TOPLEFT, -460, 680}, {O::ORIGIN_TOPCENTER, -320, 680},
        {O::ORIGIN_TOPRIGHT, -180, 680}, {O::ORIGIN_LEFTCENTER, -460, 540}, {O::ORIGIN_CENTER, -320, 540},
        {O::ORIGIN_RIGHTCENTER, -180, 540}, {O::ORIGIN_BOTTOMLEFT, -460, 400},
        {O::ORIGIN_BOTTOMCENTER, -320, 400}, {O::ORIGIN_BOTTOMRIGHT, -180, 400}}};
    for (const Spot& s : spots) {
        const std::string n = std::to_string(static_cast<int>(s.origin));
        SpriteScript* star = CreateAtlasSprite(page.World, "Origin" + n, atlas, "Star", {s.x, s.y, 0.f});
        star->Origin = s.origin;
        star->Apply();
        // Smaller z lies nearer the viewer on this page, so -1 puts the mark over the star, while
        // panels and boards take a positive z to lie behind.
        CreateQuad(page.World, "OriginMark" + n, {10.f, 10.f}, kMark, {s.x, s.y, -1.f});
    }
    CreateCaptionAt(
        page, "OriginsCaption", "Neun Urspr\xc3\xbcnge (rot: Objektposition)", {-320.f, 300.f}, 400.f, 30);
}

// An upright 7 shows which way a facing turns the picture.
void Facings(GalleryPage& page, TexAtlasScript* atlas)
{
    struct Facing {
        const char* name;
        Axes axis;
        bool mirror;
        float x;
    };
    // The last entry keeps the plain Z axis and changes the mirror flag alone, so that the mirror
    // can be compared with the -Z facing.
    const Facing facings[] = {{"Z", Axes::Z_AXIS, false, 130}, {"-Z", Axes::NEG_Z_AXIS, false, 280},
        {"Spiegel", Axes::Z_AXIS, true, 430}};
    for (const Facing& f : facings) {
        SpriteScript* s = CreateAtlasSprite(
            page.World, std::string("Facing") + f.name, atlas, "Digits", {f.x, 560.f, 0.f}, 2.f);
        // Frame 7 plus offset 10 is picture 17 of the ten by two sheet, the 7 in the gold row.
        s->FrameNr = 7;
        s->FrameOffset = 10;
        s->Axis = f.axis;
        s->MirrorFlag = f.mirror;
        s->Apply();
        CreateCaptionAt(page, std::string("FacingCaption") + f.name, f.name, {f.x, 470.f}, 150.f, 30);
    }
    // Facing X, seen from the side: the parent turns it towards the camera.
    Ref<GameObject> turned = GameObject::Create("FacingXParent", page.World);
    turned->GetTransform().SetLocalPosition({280.f, 360.f, 0.f});
    // 60 degrees leaves the facing 30 short of the view axis, so the digit, 80 wide at scale 2,
    // appears about 80 * cos 30 = 69 wide.
    turned->GetTransform().SetLocalRotation(Quaternion::Euler(0.f, 60.f, 0.f));
    SpriteScript* x = CreateAtlasSprite(turned, "FacingX", atlas, "Digits", {}, 2.f);
    x->FrameNr = 7;
    x->FrameOffset = 10;
    x->Axis = Axes::X_AXIS;
    x->Apply();
    CreateCaptionAt(page, "FacingXCaption", "X, um 60\xc2\xb0 gedreht", {280.f, 300.f}, 300.f, 30);
}

void SheetFrames(GalleryPage& page, TexAtlasScript* atlas)
{
    CreateQuad(page.World, "SheetPanel", {940.f, 220.f}, Color::FromHex(0x1C1F24), {0.f, 130.f, 2.f});
    for (int i = 0; i < 10; ++i) {
        // Ten columns centred on zero: i = 0 gives -405 and i = 9 gives 405. A digit is 40 * 1.2 =
        // 48 wide, so the row ends at 429, inside the panel's half width of 470.
        const float x = -405.f + 90.f * static_cast<float>(i);
        SpriteScript* white = CreateAtlasSprite(
            page.World, "Frame" + std::to_string(i), atlas, "Digits", {x, 180.f, 0.f}, 1.2f);
        white->FrameNr = i;
        SpriteScript* gold = CreateAtlasSprite(
            page.World, "GoldFrame" + std::to_string(i), atlas, "Digits", {x, 80.f, 0.f}, 1.2f);
        // The same frame number as the white digit above; the offset alone picks the other row.
        gold->FrameNr = i;
        gold->FrameOffset = 10;
    }
    CreateCaptionAt(page, "SheetCaption",
        "Bilderbogen: Bild 0 \xe2\x80\xa6 9, Versatz 10 w\xc3\xa4hlt den zweiten Stil", {0.f, 0.f}, 1000.f,
        30);
}

void Pictures(GalleryPage& page, TexAtlasScript* atlas)
{
    const char* names[] = {"Star", "Heart", "Coin", "Wheel", "Ball"};
    for (int i = 0; i < 5; ++i) {
        const float x = -400.f + 200.f * static_cast<float>(i);
        SpriteScript* s = CreateAtlasSprite(
            page.World, std::string("Picture") + names[i], atlas, names[i], {x, -150.f, 0.f}, 2.f);
        // Compared as a string, since == on two char pointers would compare addresses. The wheel
        // has several frames too but keeps its default one.
        if (std::string(names[i]) == "Ball")
            s->FrameNr = 4;
        CreateCaptionAt(page, std::string("PictureCaption") + names[i], names[i], {x, -250.f}, 190.f, 30);
    }
}

void ClipLockAlpha(GalleryPage& page, TexAtlasScript* atlas, TexAtlasScript* photo)
{
    SpriteScript* clipped = CreateAtlasSprite(page.World, "Clipped", photo, "Photo", {-360.f, -460.f, 0.f});
    clipped->ClippingFlag = true;
    // With a photo side of 256, a 128 square starting at 64 leaves 64 on each side, so the middle
    // of the picture is shown.
    clipped->ClippingRect = {64.f, 64.f, 128.f, 128.f};
    clipped->Apply();
    CreateCaptionAt(page, "ClippedCaption", "Ausschnitt 128 \xc3\x97 128", {-360.f, -580.f}, 300.f, 30);

    SpriteScript* locked = CreateAtlasSprite(page.World, "Locked", atlas, "Coin", {0.f, -460.f, 0.f});
    // The coin is 64 by 64 in the atlas; the locked size stretches it by 3.75 across and about 1.4
    // down, which makes it plain that the size no longer comes from the picture.
    locked->LockWidthAndHeightFlag = true;
    locked->Width = 240.f;
    locked->Height = 90.f;
    locked->Apply();
    // The literal is split after the last escape because the letter e is a hex digit and would be
    // read as part of \x9f. The page's other captions go on with a character that is no hex digit.
    CreateCaptionAt(page, "LockedCaption",
        "Feste Gr\xc3\xb6\xc3\x9f"
        "e 240 \xc3\x97 90",
        {0.f, -580.f}, 300.f, 30);

    // 220 / 20 gives eleven cells a side, so all four corners are grey. The photo at 0.8 is about
    // 205 wide and leaves a narrow rim of the board visible around it.
    CreateTexturedQuad(
        page.World, "AlphaBoard", {220.f, 220.f}, Checker(220, 20), Color::White(), {360.f, -460.f, 1.f});
    CreateAtlasSprite(page.World, "AlphaPhoto", photo, "Photo", {360.f, -460.f, 0.f}, 0.8f);
    CreateCaptionAt(page, "AlphaCaption", "JPEG + Alpha-Bild", {360.f, -600.f}, 300.f, 30);
}

void RuntimeTexture(GalleryPage& page)
{
    Ref<GameObject> go = GameObject::Create("RuntimeTexture", page.World);
    go->GetTransform().SetLocalPosition({0.f, -760.f, 0.f});
    auto* s = go->AddComponent<SpriteScript>();
    auto tex = Rainbow(400, 100);
    s->GetRenderer()->GetMaterial().SetMainTexture(tex);
    // This sprite has no atlas entry to take a size from, so the size is copied from the texture,
    // and Apply follows once texture and size are both set.
    s->TexWidth = tex->Width();
    s->TexHeight = tex->Height();
    s->Apply();
    CreateCaptionAt(
        page, "RuntimeCaption", "Textur zur Laufzeit gesetzt (400 \xc3\x97 100)", {0.f, -850.f}, 700.f, 30);
}

} // namespace

// Both atlases are made first because the sections take pointers to them. The sections place their
// objects at fixed coordinates, from y = 680 at the top to -850 at the bottom, so moving one means
// checking its neighbours.
void BuildSpritePage(GalleryPage& page)
{
    TexAtlasScript* atlas = CreateToolkitAtlas(page.World);
    TexAtlasScript* photo = CreatePhotoAtlas(page.World);
    Origins(page, atlas);
    Facings(page, atlas);
    SheetFrames(page, atlas);
    Pictures(page, atlas);
    ClipLockAlpha(page, atlas, photo);
    RuntimeTexture(page);
}

} // namespace kwo::gallery
