/*
 * Measures a label and draws it by packing its fields into a TextRequest. The two paths are
 * separate: measuring works in reference pixels for the layout pass, while Draw builds its own
 * request in screen pixels from the context's scale. The measuring methods share a small store of
 * past answers, which checks its inputs on every call, so the setters never have to clear it.
 */
#include "platform/ui/Text.h"

#include "platform/render/Renderer2D.h"
#include "platform/render/TextLayout.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace kwo::platform {

namespace {
HorizontalAlign ToAlign(TextAnchor a)
{
    // Exact comparison holds because the fractions are exactly 0, 0.5 or 1: MiddleRight is 5, 5 %
    // 3 is 2, times 0.5 gives 1, hence Right.
    const float f = HorizontalFraction(a);
    return f == 0.f ? HorizontalAlign::Left : (f == 1.f ? HorizontalAlign::Right : HorizontalAlign::Center);
}
VerticalAlign ToVAlign(TextAnchor a)
{
    const float f = VerticalFraction(a);
    return f == 0.f ? VerticalAlign::Top : (f == 1.f ? VerticalAlign::Bottom : VerticalAlign::Middle);
}
} // namespace

Text::Text()
{
    SetColor(Color::Black());
}

void Text::SetText(std::string t)
{
    if (t == mText)
        return;
    mText = std::move(t);
    MarkLayoutDirty();
}

std::string Text::PlainText() const
{
    return TextLayout::PlainText(mText, mRichText);
}

namespace {
template <class Cache, class F>
float Cached(Cache& cache, const std::string& text, int size, int wrap, int style, float spacing, bool rich,
    F&& compute)
{
    // One entry only, so asking for two widths in turn computes each time. The stored size starts
    // at -1, which no font size matches, so the first call always computes. The text, the
    // costliest comparison, comes last.
    if (cache.size == size && cache.wrap == wrap && cache.style == style && cache.lineSpacing == spacing
        && cache.rich == rich && cache.text == text)
        return cache.value;
    cache.value = compute();
    cache.text = text;
    cache.size = size;
    cache.wrap = wrap;
    cache.style = style;
    cache.lineSpacing = spacing;
    cache.rich = rich;
    return cache.value;
}
} // namespace

float Text::PreferredWidth() const
{
    // A wrap of 0 means unwrapped lines, so the answer ignores both the wrap mode and the current
    // rectangle.
    return Cached(
        mMeasures.Make().width, mText, mFontSize, 0, static_cast<int>(mStyle), mLineSpacing, mRichText, [&] {
            TextRequest req{mText, mStyle == FontStyle::Bold ? FontWeight::Bold : FontWeight::Regular,
                mFontSize, 0, ToAlign(mAlignment), mRichText, mLineSpacing};
            return static_cast<float>(TextLayout::Layout(req).width);
        });
}

float Text::PreferredHeight(float width) const
{
    if (width < 0.f) {
        RectTransform* rt = Rect();
        width = rt ? rt->RectSize().x : 0.f;
    }
    // At least 1, since 0 would turn wrapping off: a width of 120.7 wraps at 120, one of 0.4 at 1.
    const int wrap = mWrap == HorizontalWrapMode::Wrap ? std::max(1, static_cast<int>(std::floor(width))) : 0;
    return Cached(mMeasures.Make().height, mText, mFontSize, wrap, static_cast<int>(mStyle), mLineSpacing,
        mRichText, [&] {
            TextRequest req{mText, mStyle == FontStyle::Bold ? FontWeight::Bold : FontWeight::Regular,
                mFontSize, wrap, ToAlign(mAlignment), mRichText, mLineSpacing};
            const TextBlock b = TextLayout::Layout(req);
            // An empty label still takes one line, so fields and rows do not
            // collapse while their text is being filled in.
            return static_cast<float>(std::max<size_t>(1, b.lines.size()) * b.lineHeight);
        });
}

void Text::Draw(UiDrawContext& ctx)
{
    if (mText.empty())
        return;
    RectTransform* rt = Rect();
    if (!rt)
        return;
    kwo::platform::Rect box = ctx.ToScreen(*rt);
    const Color c = DisplayedColor();
    if (c.a <= 0.f)
        return;
    // A zero or negative scale counts as 1. Size 14 at a context scale of 1.5 gives 21 pixels.
    const float lossy = GetTransform().LossyScale().y;
    const int px
        = std::max(1, static_cast<int>(std::lround(mFontSize * ctx.scale * (lossy > 0.f ? lossy : 1.f))));
    // One pixel of slack: the rounded screen font may be a hair wider than
    // the reference measure and must not wrap a line the layout kept whole.
    const int wrap
        = mWrap == HorizontalWrapMode::Wrap ? std::max(1, static_cast<int>(std::ceil(box.width)) + 1) : 0;
    // The scroll is in reference pixels and the box in screen pixels, hence the scaling.
    box.x -= mScrollX * ctx.scale;
    TextRequest req{mText, mStyle == FontStyle::Bold ? FontWeight::Bold : FontWeight::Regular, px, wrap,
        ToAlign(mAlignment), mRichText, mLineSpacing};
    ctx.renderer.DrawText(req, box, ToVAlign(mAlignment), c);
}

} // namespace kwo::platform
