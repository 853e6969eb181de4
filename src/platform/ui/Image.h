// A filled rectangle: a plain colour, a texture tinted by the colour, or a
// rounded surface with an optional border (cards, fields, buttons).
#pragma once

#include "platform/render/Texture2D.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Graphic.h"

#include <memory>

namespace kwo::platform {

class Image : public Behaviour<Image, Graphic> {
public:
    const std::shared_ptr<Texture2D>& Texture() const { return mTexture; }
    void SetTexture(std::shared_ptr<Texture2D> t) { mTexture = std::move(t); }
    // Keeps the texture's aspect ratio inside the rectangle.
    bool PreserveAspect() const { return mPreserveAspect; }
    void SetPreserveAspect(bool v) { mPreserveAspect = v; }
    float CornerRadius() const { return mCornerRadius; }
    void SetCornerRadius(float r) { mCornerRadius = r; }
    float BorderWidth() const { return mBorderWidth; }
    Color BorderColor() const { return mBorderColor; }
    void SetBorder(float width, const Color& color)
    {
        mBorderWidth = width;
        mBorderColor = color;
    }

    // A line along the bottom edge, drawn untinted over the fill (a list
    // row's divider); a width of 0 draws none.
    float BottomLineWidth() const { return mBottomLineWidth; }
    void SetBottomLine(float width, const Color& color)
    {
        mBottomLineWidth = width;
        mBottomLineColor = color;
    }

    void Draw(UiDrawContext& ctx) override;

private:
    std::shared_ptr<Texture2D> mTexture;
    bool mPreserveAspect = false;
    float mCornerRadius = 0.f;
    float mBorderWidth = 0.f;
    Color mBorderColor = Color::Clear();
    float mBottomLineWidth = 0.f;
    Color mBottomLineColor = Color::Clear();
};

} // namespace kwo::platform
