// The one look of every page: colours and sizes in reference pixels of the
// 1080 × 1920 canvas. Pages and the widget builders take their values from
// here and nowhere else, so a change of style is a change of this file.
#pragma once

#include "platform/scene/Math.h"
#include "platform/ui/ColorBlock.h"

namespace kwo::theme {

using platform::Color;
using platform::ColorBlock;

inline constexpr Color kBackground = Color::FromHex(0xF4F5F7);
inline constexpr Color kSurface = Color::FromHex(0xFFFFFF);
inline constexpr Color kBorder = Color::FromHex(0xD0D4DA);
inline constexpr Color kPrimary = Color::FromHex(0x1F5FAF);
inline constexpr Color kOnPrimary = Color::FromHex(0xFFFFFF);
inline constexpr Color kError = Color::FromHex(0xC62828);
inline constexpr Color kText = Color::FromHex(0x1C1F24);
inline constexpr Color kTextSecondary = Color::FromHex(0x5F6670);
inline constexpr Color kVeil = Color(0.f, 0.f, 0.f, 0.5f);
inline constexpr Color kSelectedRow = Color::FromHex(0xDCE7F5);
// Behind selected text in a field.
inline constexpr Color kTextSelection = Color::FromHex(0x1F5FAF, 0.3f);

inline constexpr float kBorderWidth = 2.f;
inline constexpr float kCornerRadius = 16.f;
inline constexpr float kHeaderHeight = 160.f;
inline constexpr int kTitleSize = 60;
inline constexpr int kBodySize = 44;
inline constexpr int kLabelSize = 36;
inline constexpr int kFieldTextSize = 48;
inline constexpr float kTouchTarget = 132.f;
inline constexpr float kMargin = 48.f;
inline constexpr float kSpacing = 32.f;
inline constexpr float kRowHeight = 150.f;
inline constexpr float kPlaceColumnWidth = 180.f;
inline constexpr float kFieldPadding = 28.f;
inline constexpr float kScrollbarWidth = 16.f;
// List rows one mouse-wheel notch scrolls.
inline constexpr float kWheelRows = 3.f;

// Tints over a white-based graphic: a pressed primary button darkens, a
// disabled one fades.
inline constexpr ColorBlock ButtonColors()
{
    ColorBlock c;
    c.normalColor = Color::White();
    c.highlightedColor = Color(0.92f, 0.92f, 0.92f, 1.f);
    c.pressedColor = Color(0.78f, 0.78f, 0.78f, 1.f);
    c.selectedColor = Color(0.92f, 0.92f, 0.92f, 1.f);
    c.disabledColor = Color(1.f, 1.f, 1.f, 0.45f);
    c.colorMultiplier = 1.f;
    c.fadeDuration = 0.08f;
    return c;
}

inline constexpr ColorBlock FieldColors()
{
    ColorBlock c = ButtonColors();
    c.highlightedColor = Color::White();
    c.selectedColor = Color::White();
    c.pressedColor = Color(0.96f, 0.96f, 0.96f, 1.f);
    c.disabledColor = Color(0.93f, 0.93f, 0.93f, 1.f);
    return c;
}

} // namespace kwo::theme
