// Renderer2D's own drawing of axis-aligned quads into the off-screen
// surface: sprites, texts and plain rectangles of the scene are mostly
// upright rectangles, and SDL's software renderer fills textured triangles
// pixel by pixel with general interpolation, many times slower than a row
// walk with a precomputed column table.
#include "platform/render/Renderer2D.h"

#include "platform/render/CpuFeatures.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kwo::platform {

namespace {

// The corners of a quad as an upright rectangle on screen with its texture
// coordinates at the edges; false for anything else.
struct AlignedQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // screen, y down
    float u0 = 0, u1 = 0; // at the left and right edges
    float vTop = 0, vBottom = 0; // at the top and bottom edges (v = 0 is the texture's first row)
    Color color;
};

bool AsAlignedQuad(std::span<const ScreenVertex> v, std::span<const int> indices, AlignedQuad& q)
{
    if (v.size() != 4 || indices.size() != 6)
        return false;
    bool used[4] = {false, false, false, false};
    for (int i : indices) {
        if (i < 0 || i > 3)
            return false;
        used[i] = true;
    }
    if (!(used[0] && used[1] && used[2] && used[3]))
        return false;
    q.x0 = q.x1 = v[0].position.x;
    q.y0 = q.y1 = v[0].position.y;
    for (const ScreenVertex& p : v) {
        if (!(p.color == v[0].color))
            return false;
        q.x0 = std::min(q.x0, p.position.x);
        q.x1 = std::max(q.x1, p.position.x);
        q.y0 = std::min(q.y0, p.position.y);
        q.y1 = std::max(q.y1, p.position.y);
    }
    if (!(q.x1 - q.x0 > 0.f) || !(q.y1 - q.y0 > 0.f))
        return false;
    bool seen[4] = {false, false, false, false}; // left-top, right-top, left-bottom, right-bottom
    for (const ScreenVertex& p : v) {
        const bool left = p.position.x == q.x0, right = p.position.x == q.x1;
        const bool top = p.position.y == q.y0, bottom = p.position.y == q.y1;
        if (!(left || right) || !(top || bottom))
            return false;
        seen[(right ? 1 : 0) + (bottom ? 2 : 0)] = true;
    }
    if (!(seen[0] && seen[1] && seen[2] && seen[3]))
        return false;
    // The texture coordinate must change along one screen axis each.
    for (const ScreenVertex& p : v) {
        (p.position.x == q.x0 ? q.u0 : q.u1) = p.uv.x;
        (p.position.y == q.y0 ? q.vTop : q.vBottom) = p.uv.y;
    }
    for (const ScreenVertex& p : v) {
        const bool left = p.position.x == q.x0, top = p.position.y == q.y0;
        if (p.uv.x != (left ? q.u0 : q.u1) || p.uv.y != (top ? q.vTop : q.vBottom))
            return false;
    }
    q.color = v[0].color;
    return true;
}

inline uint32_t Div255(uint32_t x)
{
    return (x + 128 + ((x + 128) >> 8)) >> 8;
}

// 0..256 over a soft band `range` wide that ends `d` pixels away.
inline uint32_t Ramp(float d, float range)
{
    if (range <= 0.f)
        return 256;
    const float f = std::clamp(d / range, 0.f, 1.f);
    return static_cast<uint32_t>(std::lround(f * 256.f));
}

// RGBA texel bytes as an ARGB8888 pixel.
inline uint32_t ToArgb(uint32_t rgba)
{
    return (rgba & 0xFF00FF00u) | (rgba & 0xFFu) << 16 | (rgba >> 16 & 0xFFu);
}

inline uint32_t BlendPixel(uint32_t argb, uint32_t d)
{
    const uint32_t a = argb >> 24;
    const uint32_t na = 255 - a;
    return 0xFF000000u | Div255(((argb >> 16) & 0xFF) * a + ((d >> 16) & 0xFF) * na) << 16
        | Div255(((argb >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * na) << 8
        | Div255((argb & 0xFF) * a + (d & 0xFF) * na);
}

// Straight-alpha RGBA texels over an opaque ARGB row, four at a time in
// 16-bit lanes: clear groups are skipped and solid ones stored, so only
// the edges of a sprite pay for the blend.
void BlendRowSse2(const uint8_t* src, uint32_t* out, int count)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i rbMask = _mm_set1_epi32(0xFF);
    const __m128i agMask = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i full = _mm_set1_epi16(255);
    const __m128i round = _mm_set1_epi16(128);
    auto swapRedBlue = [&](__m128i t) {
        return _mm_or_si128(_mm_and_si128(t, agMask),
            _mm_or_si128(
                _mm_slli_epi32(_mm_and_si128(t, rbMask), 16), _mm_and_si128(_mm_srli_epi32(t, 16), rbMask)));
    };
    for (; i + 4 <= count; i += 4) {
        // Sixteen solid texels (a video, a photo, most of a picture) are
        // stored after one test instead of four.
        if (i + 16 <= count) {
            const auto* p = reinterpret_cast<const __m128i*>(src + static_cast<size_t>(i) * 4);
            const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1);
            const __m128i c = _mm_loadu_si128(p + 2), e = _mm_loadu_si128(p + 3);
            const __m128i alphas = _mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, e));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(alphas, opaque), opaque)) == 0xFFFF) {
                auto* dst = reinterpret_cast<__m128i*>(out + i);
                _mm_storeu_si128(dst, swapRedBlue(a));
                _mm_storeu_si128(dst + 1, swapRedBlue(b));
                _mm_storeu_si128(dst + 2, swapRedBlue(c));
                _mm_storeu_si128(dst + 3, swapRedBlue(e));
                i += 12;
                continue;
            }
        }
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + static_cast<size_t>(i) * 4));
        const __m128i alpha = _mm_srli_epi32(t, 24);
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
        if (clear == 0xFFFF)
            continue;
        // Swap red and blue: RGBA bytes to ARGB words.
        const __m128i s = swapRedBlue(t);
        __m128i* dst = reinterpret_cast<__m128i*>(out + i);
        const int solid = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, rbMask));
        if (solid == 0xFFFF) {
            _mm_storeu_si128(dst, s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(dst);
        auto blend = [&](__m128i s16, __m128i d16) {
            __m128i a16 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
            __m128i v
                = _mm_add_epi16(_mm_mullo_epi16(s16, a16), _mm_mullo_epi16(d16, _mm_sub_epi16(full, a16)));
            v = _mm_add_epi16(v, round);
            return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
        };
        const __m128i lo = blend(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = blend(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(dst, _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
#endif
    for (; i < count; ++i) {
        uint32_t rgba;
        std::memcpy(&rgba, src + static_cast<size_t>(i) * 4, 4);
        const uint32_t a = rgba >> 24;
        if (a == 0)
            continue;
        out[i] = a == 255 ? ToArgb(rgba) : BlendPixel(ToArgb(rgba), out[i]);
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
// Solid texels, the bulk of a video or photo, eight at a time with one
// byte shuffle each where the processor has AVX2; groups with any
// transparency take the general path.
__attribute__((target("avx2"))) void BlendRowAvx2(const uint8_t* src, uint32_t* out, int count)
{
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i toArgb = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3,
        6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const auto* p = reinterpret_cast<const __m256i*>(src + static_cast<size_t>(i) * 4);
        const __m256i a = _mm256_loadu_si256(p), b = _mm256_loadu_si256(p + 1);
        const __m256i alphas = _mm256_and_si256(_mm256_and_si256(a, b), opaque);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alphas, opaque)) != -1) {
            BlendRowSse2(src + static_cast<size_t>(i) * 4, out + i, 16);
            continue;
        }
        auto* dst = reinterpret_cast<__m256i*>(out + i);
        _mm256_storeu_si256(dst, _mm256_shuffle_epi8(a, toArgb));
        _mm256_storeu_si256(dst + 1, _mm256_shuffle_epi8(b, toArgb));
    }
    BlendRowSse2(src + static_cast<size_t>(i) * 4, out + i, count - i);
}

#endif

void BlendRow(const uint8_t* src, uint32_t* out, int count)
{
#if defined(__GNUC__) && defined(__x86_64__)
    if (HasAvx2()) {
        BlendRowAvx2(src, out, count);
        return;
    }
#endif
    BlendRowSse2(src, out, count);
}

// One colour at alpha `a` (0..255) over an opaque ARGB row.
void BlendColorRow(uint32_t* out, int count, uint32_t argb, uint32_t a)
{
    if (a == 0)
        return;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i round = _mm_set1_epi16(128);
    const __m128i src = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(argb)), zero);
    const __m128i sa = _mm_mullo_epi16(src, _mm_set1_epi16(static_cast<short>(a)));
    const __m128i na = _mm_set1_epi16(static_cast<short>(255 - a));
    auto blend = [&](__m128i d16) {
        __m128i v = _mm_add_epi16(_mm_add_epi16(sa, _mm_mullo_epi16(d16, na)), round);
        return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
    };
    for (; i + 4 <= count; i += 4) {
        __m128i* dst = reinterpret_cast<__m128i*>(out + i);
        const __m128i d = _mm_loadu_si128(dst);
        const __m128i r
            = _mm_packus_epi16(blend(_mm_unpacklo_epi8(d, zero)), blend(_mm_unpackhi_epi8(d, zero)));
        _mm_storeu_si128(dst, _mm_or_si128(r, opaque));
    }
#endif
    const uint32_t withAlpha = (argb & 0x00FFFFFFu) | a << 24;
    for (; i < count; ++i)
        out[i] = BlendPixel(withAlpha, out[i]);
}

} // namespace

bool Renderer2D::DrawAlignedQuad(const Texture2D* tex, std::span<const ScreenVertex> vertices,
    std::span<const int> indices, const SoftClip* soft)
{
    if (!mSurface || mWindow)
        return false;
    AlignedQuad q{};
    if (!AsAlignedQuad(vertices, indices, q))
        return false;
    // A smoothly filtered texture drawn larger or smaller is left to SDL;
    // at its own size nearest sampling gives the same picture.
    if (tex && tex->Filter() != FilterMode::Point) {
        const float sx = (q.x1 - q.x0) / (std::fabs(q.u1 - q.u0) * static_cast<float>(tex->Width()));
        const float sy = (q.y1 - q.y0) / (std::fabs(q.vTop - q.vBottom) * static_cast<float>(tex->Height()));
        if (std::fabs(sx - 1.f) > 0.02f || std::fabs(sy - 1.f) > 0.02f)
            return false;
    }
    const Color32 tint = Color32::From(q.color);
    ++mStats.drawCalls;
    if (tint.a == 0)
        return true;

    // Pixels whose centres lie inside the quad, the clip and the surface.
    int px0 = static_cast<int>(std::ceil(q.x0 - 0.5f)), px1 = static_cast<int>(std::ceil(q.x1 - 0.5f));
    int py0 = static_cast<int>(std::ceil(q.y0 - 0.5f)), py1 = static_cast<int>(std::ceil(q.y1 - 0.5f));
    px0 = std::max(px0, 0);
    py0 = std::max(py0, 0);
    px1 = std::min(px1, mSurface->w);
    py1 = std::min(py1, mSurface->h);
    if (!mClips.empty()) {
        const Rect& c = mClips.back();
        px0 = std::max(px0, static_cast<int>(std::lround(c.x)));
        py0 = std::max(py0, static_cast<int>(std::lround(c.y)));
        px1 = std::min(px1, static_cast<int>(std::lround(c.x + c.width)));
        py1 = std::min(py1, static_cast<int>(std::lround(c.y + c.height)));
    }
    if (soft) {
        px0 = std::max(px0, static_cast<int>(std::ceil(soft->rect.x - 0.5f)));
        py0 = std::max(py0, static_cast<int>(std::ceil(soft->rect.y - 0.5f)));
        px1 = std::min(px1, static_cast<int>(std::ceil(soft->rect.x + soft->rect.width - 0.5f)));
        py1 = std::min(py1, static_cast<int>(std::ceil(soft->rect.y + soft->rect.height - 0.5f)));
    }
    if (px0 >= px1 || py0 >= py1)
        return true;
    EnsureCleared({px0, py0, px1 - px0, py1 - py0});
    // What SDL still holds queued must land first.
    SDL_RenderFlush(mRenderer);

    const int w = px1 - px0;
    const int tw = tex ? tex->Width() : 1, th = tex ? tex->Height() : 1;
    std::vector<int> columns(static_cast<size_t>(w));
    std::vector<uint32_t> columnAlpha(static_cast<size_t>(w), 256);
    const float du = (q.u1 - q.u0) / (q.x1 - q.x0);
    for (int x = px0; x < px1; ++x) {
        const float u = q.u0 + (static_cast<float>(x) + 0.5f - q.x0) * du;
        columns[static_cast<size_t>(x - px0)] = std::clamp(static_cast<int>(std::floor(u * tw)), 0, tw - 1);
        if (soft)
            columnAlpha[static_cast<size_t>(x - px0)]
                = Ramp(static_cast<float>(x) + 0.5f - soft->rect.x, soft->left)
                    * Ramp(soft->rect.x + soft->rect.width - (static_cast<float>(x) + 0.5f), soft->right)
                >> 8;
    }
    const bool softColumns = soft && (soft->left > 0.f || soft->right > 0.f);
    bool contiguous = true;
    for (size_t i = 1; i < columns.size() && contiguous; ++i)
        contiguous = columns[i] == columns[i - 1] + 1;
    const float dv = (q.vBottom - q.vTop) / (q.y1 - q.y0);
    const bool plainTint = tint.r == 255 && tint.g == 255 && tint.b == 255;
    const uint8_t* pixels = tex ? tex->RawData().data() : nullptr;
    const bool topDown = tex && tex->Rows() == RowOrder::TopDown;
    auto* base = static_cast<uint8_t*>(mSurface->pixels);

    const uint32_t* filledRow = nullptr;
    for (int y = py0; y < py1; ++y) {
        const float v = q.vTop + (static_cast<float>(y) + 0.5f - q.y0) * dv;
        const int vRow = std::clamp(static_cast<int>(std::floor(v * th)), 0, th - 1);
        const int row = topDown ? th - 1 - vRow : vRow;
        uint32_t rowAlpha = 256;
        if (soft)
            rowAlpha = Ramp(static_cast<float>(y) + 0.5f - soft->rect.y, soft->top)
                    * Ramp(soft->rect.y + soft->rect.height - (static_cast<float>(y) + 0.5f), soft->bottom)
                >> 8;
        if (rowAlpha == 0)
            continue;
        auto* out = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(y) * mSurface->pitch) + px0;
        const uint8_t* src
            = pixels ? pixels + static_cast<size_t>(row) * static_cast<size_t>(tw) * 4 : nullptr;
        const uint32_t lineAlpha = tint.a * rowAlpha; // 0..255*256
        if (!src && !softColumns) {
            const uint32_t color = 0xFF000000u | uint32_t(tint.r) << 16 | uint32_t(tint.g) << 8 | tint.b;
            if (lineAlpha == 255u * 256u) {
                // A plain opaque rectangle row: the first one filled, the
                // others copied from it (libc copies far faster than a
                // loop of stores).
                if (filledRow)
                    std::memcpy(out, filledRow, static_cast<size_t>(w) * 4);
                else
                    std::fill(out, out + w, color);
                filledRow = out;
            } else {
                BlendColorRow(out, w, color, lineAlpha >> 8);
            }
            continue;
        }
        if (src && plainTint && lineAlpha == 255u * 256u && !softColumns && contiguous) {
            // The common case, a sprite at its own size: texels in a row.
            BlendRow(src + static_cast<size_t>(columns[0]) * 4, out, w);
            continue;
        }
        for (int i = 0; i < w; ++i) {
            uint32_t sr = 255, sg = 255, sb = 255, sa = 255;
            if (src) {
                const uint8_t* p = src + static_cast<size_t>(columns[static_cast<size_t>(i)]) * 4;
                sa = p[3];
                if (sa == 0)
                    continue;
                sr = p[0];
                sg = p[1];
                sb = p[2];
            }
            uint32_t a = (sa * lineAlpha) >> 8; // 0..255*255
            if (softColumns)
                a = (a * columnAlpha[static_cast<size_t>(i)]) >> 8;
            a = Div255(a);
            if (a == 0)
                continue;
            if (!plainTint) {
                sr = Div255(sr * tint.r);
                sg = Div255(sg * tint.g);
                sb = Div255(sb * tint.b);
            }
            if (a == 255) {
                out[i] = 0xFF000000u | sr << 16 | sg << 8 | sb;
                continue;
            }
            const uint32_t d = out[i];
            const uint32_t na = 255 - a;
            const uint32_t r = Div255(sr * a + ((d >> 16) & 0xFF) * na);
            const uint32_t g = Div255(sg * a + ((d >> 8) & 0xFF) * na);
            const uint32_t b = Div255(sb * a + (d & 0xFF) * na);
            out[i] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    return true;
}

} // namespace kwo::platform
