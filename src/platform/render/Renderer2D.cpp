#include "platform/render/Renderer2D.h"

#include "platform/base/Log.h"
#include "platform/render/CpuFeatures.h"
#include "platform/render/SdlLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kwo::platform {

namespace {

uint32_t ToArgb(uint32_t rgba)
{
    // Bytes R, G, B, A in memory are the value A << 24 | B << 16 | G << 8 | R.
    return (rgba & 0xFF00FF00u) | ((rgba & 0xFFu) << 16) | ((rgba >> 16) & 0xFFu);
}

// One row of RGBA bytes as ARGB8888 values; returns the AND of the source
// pixels, whose top byte is 0xFF exactly when every pixel is opaque. Four
// pixels a step with SSE2: a camera picture goes up every frame, and the
// byte-wise loop took four times as long as the decoder's own row reads.
uint32_t RowToArgbSse2(const uint8_t* row, uint32_t* out, int width)
{
    int x = 0;
    uint32_t all = 0xFFFFFFFFu;
#if defined(__SSE2__)
    __m128i lanes = _mm_set1_epi32(-1);
    const __m128i alphaGreen = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i low = _mm_set1_epi32(0xFF);
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + static_cast<size_t>(x) * 4));
        lanes = _mm_and_si128(lanes, v);
        const __m128i redBlue = _mm_or_si128(
            _mm_slli_epi32(_mm_and_si128(v, low), 16), _mm_and_si128(_mm_srli_epi32(v, 16), low));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_and_si128(v, alphaGreen), redBlue));
    }
    alignas(16) uint32_t parts[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(parts), lanes);
    all = parts[0] & parts[1] & parts[2] & parts[3];
#endif
    for (; x < width; ++x) {
        uint32_t v = 0;
        std::memcpy(&v, row + static_cast<size_t>(x) * 4, 4);
        all &= v;
        out[x] = ToArgb(v);
    }
    return all;
}

#if defined(__GNUC__) && defined(__x86_64__)
// Eight pixels a step with one byte shuffle where the processor has AVX2:
// the upload then costs little more than copying the picture.
__attribute__((target("avx2"))) uint32_t RowToArgbAvx2(const uint8_t* row, uint32_t* out, int width)
{
    const __m256i toArgb = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3,
        6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    __m256i lanes = _mm256_set1_epi32(-1);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i v
            = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + static_cast<size_t>(x) * 4));
        lanes = _mm256_and_si256(lanes, v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_shuffle_epi8(v, toArgb));
    }
    alignas(32) uint32_t parts[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(parts), lanes);
    uint32_t all = 0xFFFFFFFFu;
    for (const uint32_t part : parts)
        all &= part;
    return all & RowToArgbSse2(row + static_cast<size_t>(x) * 4, out + x, width - x);
}

#endif

uint32_t RowToArgb(const uint8_t* row, uint32_t* out, int width)
{
#if defined(__GNUC__) && defined(__x86_64__)
    if (HasAvx2())
        return RowToArgbAvx2(row, out, width);
#endif
    return RowToArgbSse2(row, out, width);
}

// Frames a cached label or texture may go unused before its copy is dropped;
// long enough that a page switched away and back within seconds keeps them.
constexpr uint64_t kTextKeepFrames = 600;

// (v + 127) / 255 for v up to 255 * 255, without a division, kept in 16
// bits: v + 128 and the sum after it stay below 65536.
inline uint16_t Div255(uint16_t v)
{
    const uint16_t t = static_cast<uint16_t>(v + 128);
    return static_cast<uint16_t>(static_cast<uint16_t>(t + (t >> 8)) >> 8);
}

SDL_Color ToSdl(const Color& c)
{
    const Color32 q = Color32::From(c);
    return {q.r, q.g, q.b, q.a};
}

SDL_Rect Snap(const Rect& r)
{
    const int x0 = static_cast<int>(std::lround(r.x));
    const int y0 = static_cast<int>(std::lround(r.y));
    const int x1 = static_cast<int>(std::lround(r.x + r.width));
    const int y1 = static_cast<int>(std::lround(r.y + r.height));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

std::string TextKey(const TextRequest& req)
{
    std::string key;
    key.reserve(req.text.size() + 32);
    key += std::to_string(static_cast<int>(req.weight));
    key += '|';
    key += std::to_string(req.pixelSize);
    key += '|';
    key += std::to_string(req.wrapWidth);
    key += '|';
    key += std::to_string(static_cast<int>(req.align));
    key += req.richText ? 'r' : 'p';
    key += std::to_string(static_cast<int>(req.lineSpacing * 100.f));
    key += '|';
    key.append(req.text);
    return key;
}

} // namespace

Renderer2D::Renderer2D() = default;

void Renderer2D::ForgetTexts()
{
    for (auto& [key, t] : mTexts)
        SDL_DestroyTexture(t.texture);
    mTexts.clear();
}

std::unique_ptr<Renderer2D> Renderer2D::CreateOffscreen(int width, int height)
{
    if (!SdlLibrary::Acquire(false))
        return nullptr;
    std::unique_ptr<Renderer2D> r(new Renderer2D());
    if (!r->InitOffscreen(width, height))
        return nullptr;
    return r;
}

std::unique_ptr<Renderer2D> Renderer2D::CreateWindowed(const std::string& title, int width, int height)
{
    if (!SdlLibrary::Acquire(true))
        return nullptr;
    std::unique_ptr<Renderer2D> r(new Renderer2D());
    r->mVideo = true;
    r->mWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
        height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!r->mWindow) {
        Log::Error(std::string("cannot open a window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    r->mRenderer = SDL_CreateRenderer(r->mWindow, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!r->mRenderer)
        r->mRenderer = SDL_CreateRenderer(r->mWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!r->mRenderer) {
        Log::Error(std::string("cannot create a renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r->mRenderer, SDL_BLENDMODE_BLEND);
    return r;
}

bool Renderer2D::InitOffscreen(int width, int height)
{
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    mSurface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!mSurface) {
        Log::Error(std::string("cannot create a frame surface: ") + SDL_GetError());
        return false;
    }
    mCleanFlag = false;
    mDrawnW = mDrawnH = 0;
    mRenderer = SDL_CreateSoftwareRenderer(mSurface);
    if (!mRenderer) {
        Log::Error(std::string("cannot create a software renderer: ") + SDL_GetError());
        return false;
    }
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
    return true;
}

Renderer2D::~Renderer2D()
{
    DropCaches();
    if (mRenderer)
        SDL_DestroyRenderer(mRenderer);
    if (mSurface)
        SDL_FreeSurface(mSurface);
    if (mWindow)
        SDL_DestroyWindow(mWindow);
    SdlLibrary::Release(mVideo);
}

void Renderer2D::DropCaches()
{
    for (auto& [id, t] : mTextures)
        SDL_DestroyTexture(t.texture);
    mTextures.clear();
    ForgetTexts();
    for (auto& [radius, t] : mCorners)
        SDL_DestroyTexture(t);
    mCorners.clear();
}

int Renderer2D::Width() const
{
    int w = 0, h = 0;
    if (mRenderer)
        SDL_GetRendererOutputSize(mRenderer, &w, &h);
    return w;
}

int Renderer2D::Height() const
{
    int w = 0, h = 0;
    if (mRenderer)
        SDL_GetRendererOutputSize(mRenderer, &w, &h);
    return h;
}

void Renderer2D::Resize(int width, int height)
{
    if (mWindow) {
        SDL_SetWindowSize(mWindow, width, height);
        return;
    }
    if (width == Width() && height == Height())
        return;
    // A software renderer is bound to its surface: both are replaced, and
    // with them every uploaded copy.
    DropCaches();
    SDL_DestroyRenderer(mRenderer);
    SDL_FreeSurface(mSurface);
    mRenderer = nullptr;
    mSurface = nullptr;
    if (!InitOffscreen(width, height))
        InitOffscreen(1, 1);
}

void Renderer2D::BeginFrame(const Color& clear)
{
    ++mFrame;
    mClips.clear();
    SDL_RenderSetClipRect(mRenderer, nullptr);
    mClearColor = clear;
    mClearPending = true;
}

void Renderer2D::LandClear() const
{
    if (!mClearPending)
        return;
    mClearPending = false;
    const SDL_Color c = ToSdl(mClearColor);
    if (mSurface) {
        // A clear ignores the clip, as SDL's does.
        const uint32_t pixel = uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
        const SDL_Rect area = mCleanFlag && pixel == mCleanPixel
            ? SDL_Rect{mDrawnX, mDrawnY, mDrawnW, mDrawnH}
            : SDL_Rect{0, 0, mSurface->w, mSurface->h};
        if (area.w > 0 && area.h > 0)
            WriteRect(area, c, false);
        mCleanFlag = true;
        mCleanPixel = pixel;
        mDrawnW = mDrawnH = 0;
        return;
    }
    SDL_SetRenderDrawColor(mRenderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(mRenderer);
}

void Renderer2D::EnsureCleared() const
{
    LandClear();
    if (mSurface)
        EnsureCleared({0, 0, mSurface->w, mSurface->h});
}

void Renderer2D::EnsureCleared(const SDL_Rect& area) const
{
    LandClear();
    if (!mSurface || area.w <= 0 || area.h <= 0)
        return;
    SDL_Rect both = area;
    if (mDrawnW > 0 && mDrawnH > 0) {
        const SDL_Rect drawn{mDrawnX, mDrawnY, mDrawnW, mDrawnH};
        SDL_UnionRect(&drawn, &area, &both);
    }
    mDrawnX = both.x;
    mDrawnY = both.y;
    mDrawnW = both.w;
    mDrawnH = both.h;
}

bool Renderer2D::WriteRect(const SDL_Rect& s, const SDL_Color& c, bool clipped) const
{
    // Only the off-screen surface is ours to write; an empty rectangle is
    // left to SDL, which draws it a pixel wide.
    if (!mSurface || s.w <= 0 || s.h <= 0)
        return false;
    int x0 = std::max(0, s.x), y0 = std::max(0, s.y);
    int x1 = std::min(mSurface->w, s.x + s.w), y1 = std::min(mSurface->h, s.y + s.h);
    if (clipped && !mClips.empty()) {
        const SDL_Rect k = Snap(mClips.back());
        x0 = std::max(x0, k.x);
        y0 = std::max(y0, k.y);
        x1 = std::min(x1, k.x + k.w);
        y1 = std::min(y1, k.y + k.h);
    }
    if (x0 >= x1 || y0 >= y1)
        return true;
    // What SDL still holds queued must land first.
    SDL_RenderFlush(mRenderer);
    const uint32_t pixel = (static_cast<uint32_t>(c.a) << 24) | (static_cast<uint32_t>(c.r) << 16)
        | (static_cast<uint32_t>(c.g) << 8) | c.b;
    // SDL's own fill streams past the cache, so the labels blended onto it
    // next fetch every row back from memory; plain stores keep it warm.
    // The first row is filled, the others copied from it: libc's copy
    // moves far more bytes a cycle than a loop of 32-bit stores.
    auto* base = static_cast<uint8_t*>(mSurface->pixels);
    auto* first = reinterpret_cast<uint32_t*>(base + y0 * mSurface->pitch) + x0;
    std::fill(first, first + (x1 - x0), pixel);
    const size_t bytes = static_cast<size_t>(x1 - x0) * 4;
    for (int y = y0 + 1; y < y1; ++y)
        std::memcpy(reinterpret_cast<uint32_t*>(base + y * mSurface->pitch) + x0, first, bytes);
    return true;
}

void Renderer2D::FillOpaque(std::span<const SDL_Rect> rects, const SDL_Color& c)
{
    bool viaSdl = false;
    for (const SDL_Rect& s : rects)
        if (!WriteRect(s, c, true)) {
            if (!viaSdl) {
                SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(mRenderer, c.r, c.g, c.b, c.a);
                viaSdl = true;
            }
            SDL_RenderFillRect(mRenderer, &s);
        }
    if (viaSdl)
        SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
}

void Renderer2D::EndFrame()
{
    LandClear();
    if (mWindow)
        SDL_RenderPresent(mRenderer);
    for (auto it = mTextures.begin(); it != mTextures.end();) {
        if (it->second.source.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = mTextures.erase(it);
        } else {
            ++it;
        }
    }
    if (mFrame % 60 == 0) {
        for (auto it = mTexts.begin(); it != mTexts.end();) {
            if (mFrame - it->second.lastUsed > kTextKeepFrames) {
                SDL_DestroyTexture(it->second.texture);
                it = mTexts.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void Renderer2D::FillRect(const Rect& r, const Color& c)
{
    if (c.a <= 0.f)
        return;
    const SDL_Rect s = Snap(r);
    const SDL_Color k = ToSdl(c);
    if (mClearPending && k.a == 255 && mClips.empty() && s.x <= 0 && s.y <= 0 && s.x + s.w >= Width()
        && s.y + s.h >= Height()) {
        mClearColor = c;
        return;
    }
    EnsureCleared();
    // Opaque fills skip blending, which is most of a software frame's cost.
    if (k.a == 255) {
        FillOpaque({&s, 1}, k);
    } else {
        SDL_SetRenderDrawColor(mRenderer, k.r, k.g, k.b, k.a);
        SDL_RenderFillRect(mRenderer, &s);
    }
    ++mStats.drawCalls;
}

SDL_Texture* Renderer2D::CornerMask(int radius, int hole, int corner)
{
    const int key = (radius * 4096 + (hole + 1)) * 4 + corner;
    if (auto it = mCorners.find(key); it != mCorners.end())
        return it->second;
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, radius, radius, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s)
        return nullptr;
    // A quarter of a disc of the radius (less a disc of `hole` around the
    // same centre, for a border ring); corner 0 is the top left, 1 top
    // right, 2 bottom left, 3 bottom right. One picture per corner: flipped
    // copies would take the software renderer's slow rotating path.
    const bool right = corner == 1 || corner == 3;
    const bool bottom = corner >= 2;
    for (int y = 0; y < radius; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < radius; ++x) {
            const float px = right ? x + 0.5f : static_cast<float>(radius) - (x + 0.5f);
            const float py = bottom ? y + 0.5f : static_cast<float>(radius) - (y + 0.5f);
            const float d = std::sqrt(px * px + py * py);
            float cover = std::clamp(static_cast<float>(radius) - d + 0.5f, 0.f, 1.f);
            if (hole >= 0)
                cover -= std::clamp(static_cast<float>(hole) - d + 0.5f, 0.f, 1.f);
            cover = std::max(cover, 0.f);
            row[x] = (static_cast<uint32_t>(cover * 255.f + 0.5f) << 24) | 0x00FFFFFFu;
        }
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(mRenderer, s.get());
    if (t)
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    mCorners.emplace(key, t);
    return t;
}

void Renderer2D::FillRoundedRect(const Rect& r, float radius, const Color& c)
{
    EnsureCleared();
    if (c.a <= 0.f)
        return;
    const SDL_Rect s = Snap(r);
    int rad = static_cast<int>(std::lround(radius));
    rad = std::clamp(rad, 0, std::min(s.w, s.h) / 2);
    if (rad <= 0) {
        FillRect(r, c);
        return;
    }
    const SDL_Color k = ToSdl(c);
    const SDL_Rect bands[3] = {{s.x + rad, s.y, s.w - 2 * rad, rad}, {s.x, s.y + rad, s.w, s.h - 2 * rad},
        {s.x + rad, s.y + s.h - rad, s.w - 2 * rad, rad}};
    if (k.a == 255) {
        FillOpaque(bands, k);
    } else {
        SDL_SetRenderDrawColor(mRenderer, k.r, k.g, k.b, k.a);
        SDL_RenderFillRects(mRenderer, bands, 3);
    }
    const SDL_Rect places[4] = {{s.x, s.y, rad, rad}, {s.x + s.w - rad, s.y, rad, rad},
        {s.x, s.y + s.h - rad, rad, rad}, {s.x + s.w - rad, s.y + s.h - rad, rad, rad}};
    for (int i = 0; i < 4; ++i) {
        SDL_Texture* corner = CornerMask(rad, -1, i);
        if (!corner)
            continue;
        SDL_SetTextureColorMod(corner, k.r, k.g, k.b);
        SDL_SetTextureAlphaMod(corner, k.a);
        SDL_RenderCopy(mRenderer, corner, nullptr, &places[i]);
    }
    ++mStats.drawCalls;
}

void Renderer2D::FillRoundedRectWithBorder(
    const Rect& r, float radius, const Color& fill, float border, const Color& borderColor)
{
    if (border <= 0.f || borderColor.a <= 0.f) {
        FillRoundedRect(r, radius, fill);
        return;
    }
    EnsureCleared();
    const SDL_Rect s = Snap(r);
    const int b = std::max(1, static_cast<int>(std::lround(border)));
    const int rad = std::clamp(static_cast<int>(std::lround(radius)), b, std::max(b, std::min(s.w, s.h) / 2));
    if (s.w <= 2 * b || s.h <= 2 * b) {
        FillRoundedRect(r, radius, borderColor);
        return;
    }
    // Every pixel is painted once: the ring in the corners, the border's
    // straight edges, then the inner surface with the smaller radius.
    const SDL_Color k = ToSdl(borderColor);
    const SDL_Rect edges[4]
        = {{s.x + rad, s.y, s.w - 2 * rad, b}, {s.x + rad, s.y + s.h - b, s.w - 2 * rad, b},
            {s.x, s.y + rad, b, s.h - 2 * rad}, {s.x + s.w - b, s.y + rad, b, s.h - 2 * rad}};
    if (k.a == 255) {
        FillOpaque(edges, k);
    } else {
        SDL_SetRenderDrawColor(mRenderer, k.r, k.g, k.b, k.a);
        SDL_RenderFillRects(mRenderer, edges, 4);
    }
    const SDL_Rect places[4] = {{s.x, s.y, rad, rad}, {s.x + s.w - rad, s.y, rad, rad},
        {s.x, s.y + s.h - rad, rad, rad}, {s.x + s.w - rad, s.y + s.h - rad, rad, rad}};
    for (int i = 0; i < 4; ++i)
        if (SDL_Texture* ring = CornerMask(rad, rad - b, i)) {
            SDL_SetTextureColorMod(ring, k.r, k.g, k.b);
            SDL_SetTextureAlphaMod(ring, k.a);
            SDL_RenderCopy(mRenderer, ring, nullptr, &places[i]);
        }
    ++mStats.drawCalls;
    const Rect inner{static_cast<float>(s.x + b), static_cast<float>(s.y + b),
        static_cast<float>(s.w - 2 * b), static_cast<float>(s.h - 2 * b)};
    FillRoundedRect(inner, static_cast<float>(rad - b), fill);
}

bool Renderer2D::LockForUpload(uint64_t key, UploadedTexture& u, int w, int h, void*& pixels, int& pitch)
{
    if (u.texture && (u.width != w || u.height != h)) {
        SDL_DestroyTexture(u.texture);
        u.texture = nullptr;
    }
    if (!u.texture) {
        // The target's own format: an opaque picture is then copied row by
        // row and a blended one takes SDL's fast same-format blender.
        u.texture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!u.texture) {
            mTextures.erase(key);
            return false;
        }
        u.width = w;
        u.height = h;
    }
    if (SDL_LockTexture(u.texture, nullptr, &pixels, &pitch) != 0) {
        mTextures.erase(key);
        return false;
    }
    return true;
}

SDL_Texture* Renderer2D::Upload(const std::shared_ptr<Texture2D>& tex)
{
    if (!tex)
        return nullptr;
    UploadedTexture& u = mTextures[tex->Id()];
    if (u.texture && u.version == tex->Version())
        return u.texture;
    // SDL's software triangle filler samples textures narrower than four
    // texels as one colour: tiny textures go up as whole-texel enlargements,
    // which look the same.
    const int minSide = std::min(tex->Width(), tex->Height());
    const int factor = minSide < 4 ? (4 + minSide - 1) / minSide : 1;
    const int w = tex->Width() * factor, h = tex->Height() * factor;
    void* pixels = nullptr;
    int pitch = 0;
    if (!LockForUpload(tex->Id(), u, w, h, pixels, pitch))
        return nullptr;
    // The SDL copy stands upright: its first row is the picture's top
    // (the texture's last row), so upright sprites are plain copies.
    const auto src = tex->RawData();
    const int tw = tex->Width(), th = tex->Height();
    const bool topDown = tex->Rows() == RowOrder::TopDown;
    uint32_t opaque = 0xFF000000u;
    for (int y = 0; y < h; ++y) {
        const int texRow = topDown ? y / factor : th - 1 - y / factor;
        const uint8_t* row = &src[static_cast<size_t>(texRow) * static_cast<size_t>(tw) * 4];
        auto* out
            = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
        if (factor == 1) {
            opaque &= RowToArgb(row, out, w);
        } else {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = row + static_cast<size_t>(x / factor) * 4;
                const uint32_t argb
                    = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                opaque &= argb;
                out[x] = argb;
            }
        }
    }
    return FinishUpload(u, tex, opaque);
}

SDL_Texture* Renderer2D::FinishUpload(
    UploadedTexture& u, const std::shared_ptr<Texture2D>& tex, uint32_t opaque)
{
    SDL_UnlockTexture(u.texture);
    u.opaque = (opaque & 0xFF000000u) == 0xFF000000u;
    SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(
        u.texture, tex->Filter() == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    u.source = tex;
    u.version = tex->Version();
    ++mStats.textureUploads;
    return u.texture;
}

void Renderer2D::DrawTexture(const std::shared_ptr<Texture2D>& tex, const Rect& r, const Color& tint)
{
    EnsureCleared();
    SDL_Texture* t = Upload(tex);
    if (!t || tint.a <= 0.f)
        return;
    const SDL_Color k = ToSdl(tint);
    SDL_SetTextureColorMod(t, k.r, k.g, k.b);
    SDL_SetTextureAlphaMod(t, k.a);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const SDL_Rect dst = Snap(r);
    // Uploaded upright (see Upload), so a plain copy.
    SDL_RenderCopy(mRenderer, t, nullptr, &dst);
    ++mStats.drawCalls;
}

namespace {
constexpr float kLastInside = 1.f - 1e-6f;
}

bool Renderer2D::DrawAxisQuad(const std::shared_ptr<Texture2D>& tex, std::span<const ScreenVertex> vertices,
    std::span<const int> indices)
{
    // A quad that lies straight on the screen and shows a whole-texel part
    // of its texture upright, turned by quarters or mirrored is a copy of
    // that part: SDL copies rectangles far faster than it fills textured
    // triangles, and its software triangle filler draws a quad whose
    // texture runs across it (a quarter turn) mirrored. A picture on its
    // side is copied from a copy turned as it went up (a camera preview of
    // a phone held the other way).
    if (!tex || vertices.size() != 4 || indices.size() != 6)
        return false;
    float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
    for (const ScreenVertex& v : vertices) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
        if (!(v.color == vertices[0].color))
            return false;
    }
    if (x1 - x0 < 1.f || y1 - y0 < 1.f)
        return false;
    // The texture position (s to the right, r down the upright picture,
    // both 0..1) at each screen corner, [right][bottom]; every corner
    // exactly once.
    Vector2 at[2][2]{};
    bool seen[2][2]{};
    for (const ScreenVertex& v : vertices) {
        const bool left = v.position.x == x0, right = v.position.x == x1;
        const bool top = v.position.y == y0, bottom = v.position.y == y1;
        if (!(left || right) || !(top || bottom))
            return false;
        const int i = right ? 1 : 0, j = bottom ? 1 : 0;
        if (seen[i][j])
            return false;
        seen[i][j] = true;
        at[i][j] = {v.uv.x, 1.f - v.uv.y};
    }
    // Two triangles that together cover the four corners.
    bool used[4] = {false, false, false, false};
    for (int i : indices)
        used[i] = true;
    if (!(used[0] && used[1] && used[2] && used[3]))
        return false;
    // The texture's steps along the screen's x and y; the fourth corner
    // must follow from the other three.
    const Vector2 origin = at[0][0];
    const Vector2 alongX{at[1][0].x - origin.x, at[1][0].y - origin.y};
    const Vector2 alongY{at[0][1].x - origin.x, at[0][1].y - origin.y};
    auto near = [](float a, float b) { return std::fabs(a - b) < 1e-5f; };
    if (!near(at[1][1].x, origin.x + alongX.x + alongY.x)
        || !near(at[1][1].y, origin.y + alongX.y + alongY.y))
        return false;
    auto sign = [](float f) { return f > 1e-6f ? 1 : (f < -1e-6f ? -1 : 0); };
    // SDL mirrors the source (left to right) first, then turns it
    // clockwise; each entry says which way the texture runs along the
    // screen's x and y as signs of (s, r).
    struct Placement {
        int xs, xr, ys, yr;
        int degrees;
        bool mirrored;
    };
    static constexpr Placement kPlacements[] = {
        {1, 0, 0, 1, 0, false},
        {0, -1, 1, 0, 90, false},
        {-1, 0, 0, -1, 180, false},
        {0, 1, -1, 0, 270, false},
        {-1, 0, 0, 1, 0, true},
        {0, -1, -1, 0, 90, true},
        {1, 0, 0, -1, 180, true},
        {0, 1, 1, 0, 270, true},
    };
    const int xs = sign(alongX.x), xr = sign(alongX.y), ys = sign(alongY.x), yr = sign(alongY.y);
    const Placement* placement = nullptr;
    for (const Placement& p : kPlacements)
        if (p.xs == xs && p.xr == xr && p.ys == ys && p.yr == yr)
            placement = &p;
    if (!placement)
        return false;
    const bool quarterFlag = placement->degrees % 180 != 0;
    // The part shown, in the upright picture, as shares of its size.
    const float nw = std::fabs(quarterFlag ? alongY.x : alongX.x);
    const float nh = std::fabs(quarterFlag ? alongX.y : alongY.y);
    const float nx = std::min({at[0][0].x, at[1][0].x, at[0][1].x, at[1][1].x});
    const float ny = std::min({at[0][0].y, at[1][0].y, at[0][1].y, at[1][1].y});
    // The part in texels of an SDL texture tw x th, if it is made of whole texels.
    auto texels = [](float x, float y, float w, float h, int tw, int th, SDL_Rect& out) {
        const float fx = x * static_cast<float>(tw), fy = y * static_cast<float>(th);
        const float fw = w * static_cast<float>(tw), fh = h * static_cast<float>(th);
        auto whole = [](float f) { return std::fabs(f - std::round(f)) < 1e-3f; };
        if (!whole(fx) || !whole(fy) || !whole(fw) || !whole(fh))
            return false;
        out = {static_cast<int>(std::round(fx)), static_cast<int>(std::round(fy)),
            static_cast<int>(std::round(fw)), static_cast<int>(std::round(fh))};
        return out.x >= 0 && out.y >= 0 && out.w >= 1 && out.h >= 1 && out.x + out.w <= tw
            && out.y + out.h <= th;
    };
    const SDL_Color k = ToSdl(vertices[0].color);
    auto prepare = [&](SDL_Texture* t, bool opaque) {
        SDL_SetTextureColorMod(t, k.r, k.g, k.b);
        SDL_SetTextureAlphaMod(t, k.a);
        SDL_SetTextureBlendMode(t, opaque && k.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    };
    const SDL_FRect box{x0, y0, x1 - x0, y1 - y0};
    if (quarterFlag && !placement->mirrored) {
        // Turned clockwise the picture's left edge is the top: a part at
        // (x, y) of the upright picture lies at (1 - y - h, x) of the copy
        // turned clockwise, at (y, 1 - x - w) of the one turned the other way.
        const int quarter = placement->degrees / 90;
        SDL_Texture* turned = UploadTurned(tex, quarter);
        SDL_Rect part{};
        const bool clockwise = quarter == 1;
        if (turned
            && texels(clockwise ? 1.f - ny - nh : ny, clockwise ? nx : 1.f - nx - nw, nh, nw, tex->Height(),
                tex->Width(), part)) {
            if (k.a == 0)
                return true;
            prepare(turned, mTextures[tex->Id() | static_cast<uint64_t>(quarter) << 62].opaque);
            SDL_RenderCopyF(mRenderer, turned, &part, &box);
            ++mStats.drawCalls;
            return true;
        }
    }
    SDL_Texture* t = Upload(tex);
    if (!t)
        return false;
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    SDL_Rect src{};
    if (!texels(nx, ny, nw, nh, tw, th, src))
        return false;
    if (k.a == 0)
        return true;
    prepare(t, mTextures[tex->Id()].opaque);
    if (placement->degrees == 0 && !placement->mirrored) {
        SDL_RenderCopyF(mRenderer, t, &src, &box);
    } else {
        // SDL turns the rectangle about its centre: a quarter-turned
        // picture is given with the screen box's sides exchanged.
        const float w = quarterFlag ? y1 - y0 : x1 - x0, h = quarterFlag ? x1 - x0 : y1 - y0;
        const SDL_FRect dst{(x0 + x1 - w) * 0.5f, (y0 + y1 - h) * 0.5f, w, h};
        SDL_RenderCopyExF(mRenderer, t, &src, &dst, static_cast<double>(placement->degrees), nullptr,
            placement->mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
    ++mStats.drawCalls;
    return true;
}

SDL_Texture* Renderer2D::UploadTurned(const std::shared_ptr<Texture2D>& tex, int quarter)
{
    if (!tex || (quarter != 1 && quarter != 3) || std::min(tex->Width(), tex->Height()) < 4)
        return nullptr;
    // Texture ids count up from 1 and never reach the top bits.
    const uint64_t key = tex->Id() | static_cast<uint64_t>(quarter) << 62;
    UploadedTexture& u = mTextures[key];
    if (u.texture && u.version == tex->Version())
        return u.texture;
    const int tw = tex->Width(), th = tex->Height();
    // Turned, the picture's rows become columns.
    const int w = th, h = tw;
    void* pixels = nullptr;
    int pitch = 0;
    if (!LockForUpload(key, u, w, h, pixels, pitch))
        return nullptr;
    const uint8_t* src = tex->RawData().data();
    const bool topDown = tex->Rows() == RowOrder::TopDown;
    const size_t rowBytes = static_cast<size_t>(tw) * 4;
    uint32_t opaque = 0xFF000000u;
    // Row r of the turned copy is column r of the upright picture read
    // upwards (clockwise) or column tw - 1 - r read downwards. Walked in
    // tiles, so the picture's rows read and the copy's rows written stay in
    // the cache; each written row is a run of neighbouring texels.
    constexpr int kTile = 16;
    const uint8_t* lines[kTile];
    for (int c0 = 0; c0 < w; c0 += kTile) {
        const int n = std::min(kTile, w - c0);
        for (int i = 0; i < n; ++i) {
            // The upright picture's row, counted from its top, and where the
            // store keeps it.
            const int uprightRow = quarter == 1 ? th - 1 - (c0 + i) : c0 + i;
            lines[i] = src + static_cast<size_t>(topDown ? uprightRow : th - 1 - uprightRow) * rowBytes;
        }
        for (int r = 0; r < h; ++r) {
            const size_t column = static_cast<size_t>(quarter == 1 ? r : tw - 1 - r) * 4;
            auto* out = reinterpret_cast<uint32_t*>(
                            static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(r) * pitch)
                + c0;
            for (int i = 0; i < n; ++i) {
                // Bytes R, G, B, A read as one little-endian word, red and
                // blue exchanged.
                uint32_t rgba = 0;
                std::memcpy(&rgba, lines[i] + column, 4);
                const uint32_t argb = (rgba & 0xFF00FF00u) | (rgba >> 16 & 0xFFu) | (rgba & 0xFFu) << 16;
                opaque &= argb;
                out[i] = argb;
            }
        }
    }
    return FinishUpload(u, tex, opaque);
}

void Renderer2D::DrawTextureQuad(const std::shared_ptr<Texture2D>& tex, const Rect& uv, Vector2 center,
    Vector2 size, float degrees, bool flipV, const Color& tint)
{
    EnsureCleared();
    SDL_Texture* t = Upload(tex);
    if (!t || tint.a <= 0.f || size.x <= 0.f || size.y <= 0.f)
        return;
    const SDL_Color k = ToSdl(tint);
    SDL_SetTextureColorMod(t, k.r, k.g, k.b);
    SDL_SetTextureAlphaMod(t, k.a);
    SDL_SetTextureBlendMode(
        t, mTextures[tex->Id()].opaque && k.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Textures go up upright: their top row (v = 1) is SDL's row 0.
    const float tw = static_cast<float>(tex->Width()), th = static_cast<float>(tex->Height());
    const SDL_Rect src{static_cast<int>(std::lround(uv.x * tw)),
        static_cast<int>(std::lround((1.f - uv.y - uv.height) * th)),
        static_cast<int>(std::lround(uv.width * tw)), static_cast<int>(std::lround(uv.height * th))};
    const SDL_FRect dst{center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y};
    SDL_RenderCopyExF(mRenderer, t, &src, &dst, static_cast<double>(degrees), nullptr,
        flipV ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    ++mStats.drawCalls;
}

void Renderer2D::DrawGeometry(const std::shared_ptr<Texture2D>& tex, std::span<const ScreenVertex> vertices,
    std::span<const int> indices)
{
    EnsureCleared();
    if (vertices.empty() || indices.size() < 3)
        return;
    for (int i : indices)
        if (i < 0 || static_cast<size_t>(i) >= vertices.size())
            return;
    if (DrawAxisQuad(tex, vertices, indices))
        return;
    SDL_Texture* t = tex ? Upload(tex) : nullptr;
    if (t) {
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    std::vector<SDL_Vertex> v(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        v[i].position = {vertices[i].position.x, vertices[i].position.y};
        v[i].color = ToSdl(vertices[i].color);
        // The upload stands the picture upright: v = 0 is its last SDL row.
        // SDL's triangle filler reads one texel past the edge for a
        // coordinate of exactly 1 (every pixel of a quad whose corners
        // share one coordinate), so coordinates stay just inside.
        v[i].tex_coord = {std::clamp(vertices[i].uv.x, 0.f, kLastInside),
            std::clamp(1.f - vertices[i].uv.y, 0.f, kLastInside)};
    }
    SDL_RenderGeometry(mRenderer, t, v.data(), static_cast<int>(v.size()), indices.data(),
        static_cast<int>(indices.size() - indices.size() % 3));
    ++mStats.drawCalls;
}

Renderer2D::CachedText* Renderer2D::TextTexture(const TextRequest& req)
{
    std::string key = TextKey(req);
    if (auto it = mTexts.find(key); it != mTexts.end()) {
        it->second.lastUsed = mFrame;
        return &it->second;
    }
    SurfacePtr s = TextLayout::Rasterize(req);
    ++mStats.textRasterized;
    CachedText entry;
    entry.lastUsed = mFrame;
    if (s) {
        entry.width = s->w;
        entry.height = s->h;
        if (mSurface) {
            entry.coverage.resize(static_cast<size_t>(s->w) * s->h);
            entry.rows.resize(static_cast<size_t>(s->h));
            for (int y = 0; y < s->h; ++y) {
                const auto* src = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
                uint8_t* dst = &entry.coverage[static_cast<size_t>(y) * s->w];
                int first = s->w, end = 0;
                for (int x = 0; x < s->w; ++x) {
                    dst[x] = static_cast<uint8_t>(src[x] >> 24);
                    if (dst[x]) {
                        first = std::min(first, x);
                        end = x + 1;
                    }
                }
                entry.rows[static_cast<size_t>(y)]
                    = {static_cast<uint16_t>(std::min(first, end)), static_cast<uint16_t>(end)};
            }
        } else {
            entry.texture = SDL_CreateTextureFromSurface(mRenderer, s.get());
            if (entry.texture)
                SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        }
    }
    return &mTexts.emplace(std::move(key), std::move(entry)).first->second;
}

void Renderer2D::BlendCoverage(const CachedText& t, int x0, int y0, const Color& color)
{
    EnsureCleared();
    // Everything queued so far must be on the surface before it is touched.
    SDL_RenderFlush(mRenderer);
    int cx0 = 0, cy0 = 0, cx1 = mSurface->w, cy1 = mSurface->h;
    if (!mClips.empty()) {
        const SDL_Rect c = Snap(mClips.back());
        cx0 = std::max(cx0, c.x);
        cy0 = std::max(cy0, c.y);
        cx1 = std::min(cx1, c.x + c.w);
        cy1 = std::min(cy1, c.y + c.h);
    }
    const Color32 k = Color32::From(color);
    const uint32_t alpha = k.a;
    const int yBegin = std::max(cy0, y0), yEnd = std::min(cy1, y0 + t.height);
    for (int y = yBegin; y < yEnd; ++y) {
        const auto [first, end] = t.rows[static_cast<size_t>(y - y0)];
        const int xBegin = std::max(cx0, x0 + first), xEnd = std::min(cx1, x0 + end);
        if (xBegin >= xEnd)
            continue;
        const uint8_t* cov = &t.coverage[static_cast<size_t>(y - y0) * t.width - x0];
        auto* dst
            = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(mSurface->pixels) + y * mSurface->pitch);
        // Branch-free, so the compiler can blend many pixels at once;
        // Div255 rounds exactly as (v + 127) / 255 over the whole range.
        // A blend of two bytes stays below 65536, so it is done in 16-bit
        // lanes: twice as many a step, and no 32-bit multiply, which plain
        // SSE2 lacks.
        for (int x = xBegin; x < xEnd; ++x) {
            const uint16_t a = alpha == 255 ? cov[x] : Div255(static_cast<uint16_t>(cov[x] * alpha));
            const uint32_t d = dst[x];
            const uint16_t inv = static_cast<uint16_t>(255 - a);
            const uint32_t r = Div255(static_cast<uint16_t>(k.r * a + ((d >> 16) & 0xFF) * inv));
            const uint32_t g = Div255(static_cast<uint16_t>(k.g * a + ((d >> 8) & 0xFF) * inv));
            const uint32_t b = Div255(static_cast<uint16_t>(k.b * a + (d & 0xFF) * inv));
            // Uncovered pixels keep what they had, alpha included.
            dst[x] = a ? 0xFF000000u | (r << 16) | (g << 8) | b : d;
        }
    }
}

Vector2 Renderer2D::DrawText(
    const TextRequest& req, const Rect& box, VerticalAlign valign, const Color& color)
{
    if (req.text.empty())
        return {};
    // A label can be the first thing a page draws on its background; the
    // held-back clear must land before it, not wipe it later.
    EnsureCleared();
    CachedText* t = TextTexture(req);
    if (!t->texture && t->coverage.empty())
        return {};
    const float w = static_cast<float>(t->width);
    const float h = static_cast<float>(t->height);
    float x = box.x;
    if (req.align == HorizontalAlign::Center)
        x = box.x + (box.width - w) * 0.5f;
    else if (req.align == HorizontalAlign::Right)
        x = box.x + box.width - w;
    float y = box.y;
    if (valign == VerticalAlign::Middle)
        y = box.y + (box.height - h) * 0.5f;
    else if (valign == VerticalAlign::Bottom)
        y = box.y + box.height - h;
    if (color.a > 0.f && !t->texture) {
        BlendCoverage(*t, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), color);
        ++mStats.drawCalls;
    } else if (color.a > 0.f) {
        const SDL_Color k = ToSdl(color);
        SDL_SetTextureColorMod(t->texture, k.r, k.g, k.b);
        SDL_SetTextureAlphaMod(t->texture, k.a);
        const SDL_Rect dst{
            static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), t->width, t->height};
        SDL_RenderCopy(mRenderer, t->texture, nullptr, &dst);
        ++mStats.drawCalls;
    }
    return {w, h};
}

void Renderer2D::PushClip(const Rect& r)
{
    Rect c = r;
    if (!mClips.empty()) {
        const Rect& p = mClips.back();
        const float x0 = std::max(p.x, c.x), y0 = std::max(p.y, c.y);
        const float x1 = std::min(p.XMax(), c.XMax()), y1 = std::min(p.YMax(), c.YMax());
        c = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    mClips.push_back(c);
    ApplyClip();
}

void Renderer2D::PopClip()
{
    if (!mClips.empty())
        mClips.pop_back();
    ApplyClip();
}

void Renderer2D::ApplyClip()
{
    if (mClips.empty()) {
        SDL_RenderSetClipRect(mRenderer, nullptr);
        return;
    }
    SDL_Rect s = Snap(mClips.back());
    // SDL treats an empty clip as "no clip"; a one-pixel clip off-screen
    // draws nothing, which is what an empty intersection means.
    if (s.w <= 0 || s.h <= 0)
        s = {-10, -10, 1, 1};
    SDL_RenderSetClipRect(mRenderer, &s);
}

std::vector<Color32> Renderer2D::ReadPixels() const
{
    LandClear();
    const int w = Width(), h = Height();
    std::vector<Color32> out(static_cast<size_t>(w) * h);
    if (out.empty())
        return out;
    SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), w * 4);
    return out;
}

void Renderer2D::CopyFrameTo(std::vector<uint32_t>& out) const
{
    LandClear();
    const int w = Width(), h = Height();
    out.resize(static_cast<size_t>(w) * h);
    if (out.empty())
        return;
    if (mSurface && mSurface->pitch == w * 4) {
        std::memcpy(out.data(), mSurface->pixels, out.size() * 4);
        return;
    }
    SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4);
}

std::optional<Color32> Renderer2D::ReadPixel(int x, int y) const
{
    LandClear();
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return std::nullopt;
    if (mSurface) {
        const auto* row = static_cast<const uint8_t*>(mSurface->pixels) + y * mSurface->pitch;
        uint32_t p = 0;
        std::memcpy(&p, row + x * 4, 4);
        return Color32{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
            static_cast<uint8_t>(p >> 24)};
    }
    Color32 c;
    const SDL_Rect one{x, y, 1, 1};
    if (SDL_RenderReadPixels(mRenderer, &one, SDL_PIXELFORMAT_RGBA32, &c, 4) != 0)
        return std::nullopt;
    return c;
}

bool Renderer2D::SavePng(const std::string& path) const
{
    LandClear();
    if (mSurface) {
        // The frame is opaque; PNG viewers should not show a checkerboard
        // where a blend left alpha below 255.
        SurfacePtr copy(SDL_ConvertSurfaceFormat(mSurface, SDL_PIXELFORMAT_RGB24, 0));
        return copy && IMG_SavePNG(copy.get(), path.c_str()) == 0;
    }
    const int w = Width(), h = Height();
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24));
    if (!s)
        return false;
    if (SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) != 0)
        return false;
    return IMG_SavePNG(s.get(), path.c_str()) == 0;
}

} // namespace kwo::platform
