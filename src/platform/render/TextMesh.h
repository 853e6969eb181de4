// A text drawn in the scene (not the UI): the text is laid out and
// rasterised with the project font into a texture of its own, and shown on
// a quad of its object's MeshFilter, drawn by the object's MeshRenderer in
// the renderer's material colour (the glyphs are white coverage, so the
// material tints them). One pixel of the font is CharacterSize local units.
//
//   auto* tm = go->AddComponent<TextMesh>();   // adds the MeshFilter
//   go->AddComponent<MeshRenderer>()->SetMaterial(Material::Create());
//   tm->SetText("Hallo");
//   Vector2 size = tm->Size();                 // measured, local units
//
// Measuring lays the text out but does not rasterise; the picture is made
// when the text is first drawn after a change. A FontSize below 8 pixels
// (the default 0 among them) is drawn at 48.
#pragma once

#include "platform/render/FontCache.h"
#include "platform/render/TextLayout.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Math.h"

#include <memory>
#include <string>

namespace kwo::platform {

class Mesh;
class Texture2D;

enum class TextMeshAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class TextMesh : public Behaviour<TextMesh> {
public:
    static constexpr int kMinPixelSize = 8;
    static constexpr int kDefaultPixelSize = 48;

    const std::string& Text() const { return mText; }
    void SetText(std::string text);
    bool RichText() const { return mRichText; }
    void SetRichText(bool v) { Change(mRichText, v); }
    FontWeight Weight() const { return mWeight; }
    void SetWeight(FontWeight w) { Change(mWeight, w); }
    int FontSize() const { return mFontSize; }
    void SetFontSize(int px) { Change(mFontSize, px); }
    float CharacterSize() const { return mCharacterSize; }
    void SetCharacterSize(float s) { Change(mCharacterSize, s); }
    float LineSpacing() const { return mLineSpacing; }
    void SetLineSpacing(float s) { Change(mLineSpacing, s); }
    // A tab is this many spaces wide.
    float TabSize() const { return mTabSize; }
    void SetTabSize(float s) { Change(mTabSize, s); }
    HorizontalAlign Alignment() const { return mAlignment; }
    void SetAlignment(HorizontalAlign a) { Change(mAlignment, a); }
    TextMeshAnchor Anchor() const { return mAnchor; }
    void SetAnchor(TextMeshAnchor a) { Change(mAnchor, a); }

    // The laid-out text's width and height in local units; (0, 0) when
    // there is nothing to show.
    Vector2 Size();
    // The glyph coverage of the current text (white, alpha = ink); null
    // for an empty text. Made on first use after a change.
    const std::shared_ptr<Texture2D>& Texture();

    void Awake() override;
    // A copy takes the settings; its mesh and picture are its own.
    KWO_SCENE_FIELDS(TextMesh, Component, mText, mRichText, mWeight, mFontSize, mCharacterSize, mLineSpacing,
        mTabSize, mAlignment, mAnchor)

private:
    template <class T> void Change(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        mLaidOut = false;
    }
    TextRequest Request(std::string& storage) const;
    int PixelSize() const;
    void Lay();

    std::string mText;
    bool mRichText = false;
    FontWeight mWeight = FontWeight::Regular;
    int mFontSize = 0;
    float mCharacterSize = 1.f;
    float mLineSpacing = 1.f;
    float mTabSize = 4.f;
    HorizontalAlign mAlignment = HorizontalAlign::Left;
    TextMeshAnchor mAnchor = TextMeshAnchor::MiddleCenter;

    bool mLaidOut = false;
    bool mRasterised = false;
    Vector2 mSize;
    std::shared_ptr<Mesh> mMesh;
    std::shared_ptr<Texture2D> mTexture;
};

} // namespace kwo::platform
