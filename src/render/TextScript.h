// A text in the sprite world, on a platform TextMesh of a child object
// ("TextObj<n>" unless TextObj is given). Around the mesh it does what
// layouts need: the text is scaled to TextHeight and kept between
// TextWidthMin and TextWidthMax, anchored by one of nine Origins at
// TextPosition, shifted by offsets written into the text ("\x12.5\" moves
// it 12.5 right, "\y-4\" 4 down), word-wrapped at TextWidthMax with an
// optional line limit whose overflow continues in ExtTextScript, and shown
// in EnabledTextColor or DisabledTextColor (SwitchColor).
//
//   auto* t = go->AddComponent<TextScript>();
//   t->Text = "Bestenliste";
//   t->TextHeight = 60.f;
//   t->Origin = Origins::ORIGIN_TOPLEFT;
//
// The text is laid out again late in any frame in which Text changed, or
// at once with Apply(). Widths and heights are in the object's local
// units; the glyphs are rasterised at FontSize pixels (48 below 8).
#pragma once

#include "platform/base/PerApp.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"
#include "render/Origins.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kwo::platform {
class Material;
} // namespace kwo::platform

namespace kwo {

enum class TextFontStyle : int32_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

class TextScript : public platform::Behaviour<TextScript> {
public:
    using Color = platform::Color;
    using Vector2 = platform::Vector2;

    platform::Ref<platform::GameObject> TextObj;
    bool RichTextFlag = false;
    std::string Text;
    // The project has one font family (DejaVu Sans); a name here is kept
    // for scenes written for others.
    std::string TextFont;
    TextFontStyle FontStyle = TextFontStyle::Normal;
    int32_t FontSize = 1;
    std::shared_ptr<platform::Material> TextMaterialOptional;
    bool TextVisibleFlag = true;
    bool CloneMaterialFlag = true;
    bool DefaultEnabledTextColorFlag = true;
    Color EnabledTextColor{0.125f, 0.125f, 0.125f, 1.f};
    Color DisabledTextColor{0.35f, 0.35f, 0.35f, 1.f};
    bool DisableTextWidthScalingFlag = false;
    bool DisableTextHeightScalingFlag = false;
    bool EnableWordWrappingFlag = false;
    int32_t WordWrappingMaxLines = 0;
    float TextWidthMin = 100.f;
    float TextWidthMax = 100.f;
    float TextHeight = 50.f;
    bool UseMaxHeightFlag = false;
    float TextHeightMax = 5000.f;
    Vector2 TextPosition;
    float TextRotation = 0.f;
    float LineSpacing = 1.f;
    float TabSize = 4.f;
    platform::HorizontalAlign Alignment = platform::HorizontalAlign::Left;
    float CharSize = 1.f;
    Origins Origin = Origins::ORIGIN_CENTER;
    float ZPosition = -1.f;
    platform::Ref<TextScript> ExtTextScript;
    bool LiveEditorFlag = false;
    KWO_SCENE_FIELDS(TextScript, platform::Component, TextObj, RichTextFlag, Text, TextFont, FontStyle,
        FontSize, TextMaterialOptional, TextVisibleFlag, CloneMaterialFlag, DefaultEnabledTextColorFlag,
        EnabledTextColor, DisabledTextColor, DisableTextWidthScalingFlag, DisableTextHeightScalingFlag,
        EnableWordWrappingFlag, WordWrappingMaxLines, TextWidthMin, TextWidthMax, TextHeight,
        UseMaxHeightFlag, TextHeightMax, TextPosition, TextRotation, LineSpacing, TabSize, Alignment,
        CharSize, Origin, ZPosition, ExtTextScript, LiveEditorFlag)
    KWO_STATE_REFS(TextScript, mTextMesh)

    void Apply() { SetText(); }
    void ResetText() { Text = mMemText; }
    static void ResetAllTexts();
    void SwitchColor(bool enabledColorFlag);
    int32_t TextLines() const { return mCurTextLines; }
    int32_t WordWrappingRemainingTextPos() const { return mWordWrappingRemainingTextPos; }
    // What the mesh shows (wrapped, without escapes).
    std::string ShownText() const;
    // The escape offsets of the last layout.
    Vector2 EscapeOffset() const { return {mXoffset, mYoffset}; }
    platform::TextMesh* Mesh() const { return mTextMesh.Get(); }
    const std::shared_ptr<platform::Material>& TextMaterial() const { return mFontMaterial; }

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetText();
    void PreprocessText();
    void WordWrap();
    Vector2 CalcOrigin(float w, float h) const;
    float Measure(const std::string& candidate);

    static inline platform::PerApp<std::vector<platform::Ref<TextScript>>> msScriptObjs;
    static inline platform::PerApp<uint32_t> msCounter;

    platform::Ref<platform::TextMesh> mTextMesh;
    std::string mMemText;
    std::shared_ptr<platform::Material> mFontMaterial;
    float mXoffset = 0.f;
    float mYoffset = 0.f;
    std::optional<std::string> mCurText;
    std::string mPpText;
    int32_t mCurTextLines = 0;
    bool mFontMaterialIsOptionalFlag = false;
    bool mClonedMaterialFlag = false;
    int32_t mWordWrappingRemainingTextPos = -1;
    Vector2 mOriginPos;
    bool mEnabledColorActiveFlag = true;
    int32_t mAwakeCounter = 2;
};

} // namespace kwo
