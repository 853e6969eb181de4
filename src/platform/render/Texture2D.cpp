/*
 * Keeps a picture's RGBA bytes in one vector and counts its changes, so that a renderer can tell
 * by id and version when its own copy is stale. Image bytes go through SDL_image into a temporary
 * surface, whose rows are then copied in upside down. Pixel access goes through StoreRow, so
 * callers count from the bottom in either row order. Per-pixel writes, the SetPixels calls and
 * Fill leave the version alone and need Apply() afterwards; loading, resizing, swapping and a
 * filter change raise it themselves.
 */
#include "platform/render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

namespace kwo::platform {

namespace {
uint64_t NextTextureId()
{
    static uint64_t next = 0;
    // Counts up before returning, so the first id is 1 and 0 is never handed out.
    return ++next;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

SurfacePtr Decode(std::span<const uint8_t> bytes)
{
    // SDL takes the length as an int, so a larger size must be turned away before the cast.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX))
        return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw)
        return nullptr;
    // The 1 makes SDL_image close rw even when decoding fails, so it is not freed here.
    SurfacePtr decoded(IMG_Load_RW(rw, 1));
    if (!decoded)
        return nullptr;
    return SurfacePtr(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
}
} // namespace

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height)
{
    return std::make_shared<Texture2D>(width, height);
}

std::shared_ptr<Texture2D> Texture2D::FromImage(std::span<const uint8_t> bytes)
{
    auto t = Create(1, 1);
    if (!t->LoadImage(bytes))
        return nullptr;
    return t;
}

Texture2D::Texture2D(int width, int height)
    : mId(NextTextureId())
{
    Reinitialize(width, height);
}

void Texture2D::SetFilter(FilterMode f)
{
    if (f == mFilter)
        return;
    mFilter = f;
    ++mVersion;
}

void Texture2D::Reinitialize(int width, int height)
{
    // A size from outside (a corrupt header, a bad setting) must not ask
    // for gigabytes.
    mWidth = std::clamp(width, 1, kMaxSide);
    mHeight = std::clamp(height, 1, kMaxSide);
    mPixels.assign(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight) * 4, 0);
    mRows = RowOrder::BottomUp;
    ++mVersion;
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes)
{
    SurfacePtr s = Decode(bytes);
    // Checked before Reinitialize, which would clear the old pixels and clamp the size.
    if (!s || s->w > kMaxSide || s->h > kMaxSide)
        return false;
    Reinitialize(s->w, s->h);
    const size_t row = static_cast<size_t>(mWidth) * 4;
    const auto* src = static_cast<const uint8_t*>(s->pixels);
    // With height 3, source row 0 lands in store row 2. The source steps by pitch because a
    // surface may pad its rows.
    for (int y = 0; y < mHeight; ++y)
        std::memcpy(&mPixels[static_cast<size_t>(mHeight - 1 - y) * row],
            src + static_cast<size_t>(y) * s->pitch, row);
    ++mVersion;
    return true;
}

Color32 Texture2D::GetPixel32(int x, int y) const
{
    x = std::clamp(x, 0, mWidth - 1);
    y = std::clamp(y, 0, mHeight - 1);
    // In a 4 x 3 top-down store, (1, 0) lies in store row 2, at byte (2 * 4 + 1) * 4 = 36.
    const uint8_t* p = &mPixels[(StoreRow(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture2D::SetPixel32(int x, int y, Color32 c)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    uint8_t* p = &mPixels[(StoreRow(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Texture2D::SetPixel(int x, int y, const Color& c)
{
    SetPixel32(x, y, Color32::From(c));
}

std::vector<Color32> Texture2D::GetPixels32() const
{
    std::vector<Color32> out(static_cast<size_t>(mWidth) * mHeight);
    const size_t row = static_cast<size_t>(mWidth) * 4;
    for (int y = 0; y < mHeight; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * static_cast<size_t>(mWidth),
            &mPixels[StoreRow(y) * row], row);
    return out;
}

bool Texture2D::SetPixels32(std::span<const Color32> pixels)
{
    static_assert(sizeof(Color32) == 4);
    if (pixels.size() != static_cast<size_t>(mWidth) * mHeight)
        return false;
    std::memcpy(mPixels.data(), pixels.data(), mPixels.size());
    // The whole store was overwritten bottom-up, so an earlier top-down order no longer holds.
    mRows = RowOrder::BottomUp;
    return true;
}

bool Texture2D::SetPixels(std::span<const Color> pixels)
{
    if (pixels.size() != static_cast<size_t>(mWidth) * mHeight)
        return false;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const Color32 c = Color32::From(pixels[i]);
        std::memcpy(&mPixels[i * 4], &c, 4);
    }
    mRows = RowOrder::BottomUp;
    return true;
}

bool Texture2D::SwapPixels(std::vector<uint8_t>& pixels, RowOrder order)
{
    if (pixels.size() != mPixels.size())
        return false;
    mPixels.swap(pixels);
    mRows = order;
    Apply();
    return true;
}

void Texture2D::Fill(Color32 c)
{
    // Every row ends up alike, so mRows can stay as it is.
    for (size_t i = 0; i < mPixels.size(); i += 4)
        std::memcpy(&mPixels[i], &c, 4);
}

} // namespace kwo::platform
