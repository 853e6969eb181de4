// A label: UTF-8 text in DejaVu Sans at a size in reference pixels, with
// colour, one of nine alignments, wrapping or overflowing lines, and the
// inline strike-through markup "<s>…</s>". Drawing asks the renderer for a
// cached picture of the text, so a label whose text, size and wrap width
// stay the same is rasterised only once, whatever its colour does.
#pragma once

#include "platform/render/FontCache.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LazyField.h"
#include "platform/ui/TextAnchor.h"

#include <string>

namespace kwo::platform {

enum class FontStyle { Normal, Bold };
enum class HorizontalWrapMode { Wrap, Overflow };

class Text : public Behaviour<Text, Graphic> {
public:
    Text();

    // Named like the property; reads the text as set, markup included.
    const std::string& GetText() const { return mText; }
    void SetText(std::string t);
    int FontSize() const { return mFontSize; }
    void SetFontSize(int px)
    {
        mFontSize = px < 1 ? 1 : px;
        MarkLayoutDirty();
    }
    FontStyle Style() const { return mStyle; }
    void SetStyle(FontStyle s)
    {
        mStyle = s;
        MarkLayoutDirty();
    }
    TextAnchor Alignment() const { return mAlignment; }
    void SetAlignment(TextAnchor a)
    {
        mAlignment = a;
        MarkLayoutDirty();
    }
    HorizontalWrapMode HorizontalOverflow() const { return mWrap; }
    void SetHorizontalOverflow(HorizontalWrapMode m)
    {
        mWrap = m;
        MarkLayoutDirty();
    }
    bool SupportRichText() const { return mRichText; }
    void SetSupportRichText(bool v)
    {
        mRichText = v;
        MarkLayoutDirty();
    }
    float LineSpacing() const { return mLineSpacing; }
    void SetLineSpacing(float v)
    {
        mLineSpacing = v;
        MarkLayoutDirty();
    }
    // Shifts the drawn text left by this many reference pixels (an input
    // field scrolls a long line to keep the caret in view).
    float ScrollX() const { return mScrollX; }
    void SetScrollX(float x) { mScrollX = x; }

    // The text as it reads, without markup.
    std::string PlainText() const;
    float PreferredWidth() const;
    // The height of the wrapped block at `width` (the current width when negative).
    float PreferredHeight(float width = -1.f) const;

    void Draw(UiDrawContext& ctx) override;

private:
    std::string mText;
    int mFontSize = 14;
    FontStyle mStyle = FontStyle::Normal;
    TextAnchor mAlignment = TextAnchor::UpperLeft;
    HorizontalWrapMode mWrap = HorizontalWrapMode::Wrap;
    bool mRichText = true;
    float mLineSpacing = 1.f;
    float mScrollX = 0.f;
    // Layout asks for the same sizes many times per frame; the answer is
    // kept until the text, its style or the width changes.
    struct Measure {
        std::string text;
        int size = -1;
        int wrap = -1;
        int style = -1;
        float lineSpacing = 0.f;
        bool rich = false;
        float value = 0.f;
    };
    struct Measures {
        Measure width;
        Measure height;
    };
    mutable LazyField<Measures> mMeasures;
};

} // namespace kwo::platform
