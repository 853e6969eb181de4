// A picture held as 32-bit RGBA pixels in memory (bytes R, G, B, A), with
// row 0 at the bottom as texture coordinates count it (v = 0 is the first
// row). A store handed over whole may keep its rows from the top instead
// (SwapPixels with RowOrder::TopDown, as a camera picture comes): the
// pixel accessors count rows from the bottom whatever the store's order,
// and RawData() readers ask Rows(). Writers change pixels with SetPixels/SetPixels32/SetPixel or write
// into RawData() directly, then call Apply() to publish the change: every
// renderer that draws the texture uploads it again on its next use, once.
//
// Textures are shared: materials, images and sprites hold a
// std::shared_ptr, and a renderer forgets its copy when the last owner lets
// go. Make them with Texture2D::Create.
#pragma once

#include "platform/base/RgbaImage.h"
#include "platform/scene/Math.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kwo::platform {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Color32&) const = default;
    static constexpr Color32 From(const Color& c)
    {
        auto q = [](float v) {
            v = v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
            return static_cast<uint8_t>(v * 255.f + 0.5f);
        };
        return {q(c.r), q(c.g), q(c.b), q(c.a)};
    }
    constexpr Color ToColor() const { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
};

enum class FilterMode { Point, Bilinear };

class Texture2D {
public:
    // Longest side of a texture; larger sizes are cut to it, larger
    // pictures are refused.
    static constexpr int kMaxSide = 8192;

    // A texture of w x h transparent black pixels; sizes below 1 become 1.
    static std::shared_ptr<Texture2D> Create(int width, int height);
    // Decodes a PNG or JPEG file image; none when the bytes are no picture.
    [[nodiscard]] static std::shared_ptr<Texture2D> FromImage(std::span<const uint8_t> bytes);

    Texture2D(int width, int height);
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    FilterMode Filter() const { return mFilter; }
    void SetFilter(FilterMode f);

    // Replaces the pixels with a decoded PNG/JPEG and takes its size; the
    // picture's top row becomes the last row. False (texture unchanged) for
    // bytes that are no picture. Applies the change.
    [[nodiscard]] bool LoadImage(std::span<const uint8_t> bytes);
    // Changes the size; the pixels become transparent black.
    void Reinitialize(int width, int height);

    Color32 GetPixel32(int x, int y) const;
    Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
    // Out-of-range coordinates are ignored.
    void SetPixel(int x, int y, const Color& c);
    void SetPixel32(int x, int y, Color32 c);
    std::vector<Color32> GetPixels32() const;
    // Needs exactly Width() * Height() pixels; false (nothing changed) otherwise.
    [[nodiscard]] bool SetPixels32(std::span<const Color32> pixels);
    [[nodiscard]] bool SetPixels(std::span<const Color> pixels);
    // Width() * Height() * 4 bytes, rows in the order Rows() says (bottom-up
    // unless a store came top-down); call Apply() after writing.
    std::span<uint8_t> RawData() { return {mPixels.data(), mPixels.size()}; }
    std::span<const uint8_t> RawData() const { return {mPixels.data(), mPixels.size()}; }
    void Fill(Color32 c);
    // Exchanges the pixel store with `pixels`, which must hold exactly
    // Width() * Height() * 4 bytes with rows in `order`; false (nothing
    // changed) otherwise. Applies the change. A producer that fills whole
    // pictures hands them over this way instead of copying every row; the
    // old store comes back in `pixels`, its rows as Rows() said before.
    [[nodiscard]] bool SwapPixels(std::vector<uint8_t>& pixels, RowOrder order = RowOrder::BottomUp);
    RowOrder Rows() const { return mRows; }

    // Publishes the pixel changes to the renderers.
    void Apply() { ++mVersion; }
    // Unique per texture for the life of the process; renderers key on it.
    uint64_t Id() const { return mId; }
    // Bumped by Apply(), a size change or a filter change.
    uint64_t Version() const { return mVersion; }

private:
    int mWidth = 1;
    int mHeight = 1;
    FilterMode mFilter = FilterMode::Bilinear;
    RowOrder mRows = RowOrder::BottomUp;
    std::vector<uint8_t> mPixels;
    // Where row y (counted from the bottom) lies in the store.
    size_t StoreRow(int y) const
    {
        return static_cast<size_t>(mRows == RowOrder::BottomUp ? y : mHeight - 1 - y);
    }
    uint64_t mId = 0;
    uint64_t mVersion = 1;
};

} // namespace kwo::platform
