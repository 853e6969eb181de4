// The drawing surface of one app instance: an SDL window, or an off-screen
// software surface when headless (no video driver needed). Everything that
// draws goes through it in screen pixels, origin top left, y down.
//
// It owns the GPU-side copies: textures are uploaded once per Apply() of
// their Texture2D, labels are rasterised once per distinct text and size and
// then only tinted, rounded-corner masks are made once per radius. Copies
// that were not used for a while, and those of textures nobody holds any
// more, are dropped at the end of a frame.
//
// A frame is BeginFrame(clear) → draw calls → (SavePng / ReadPixel) →
// EndFrame() (which presents a window). Read back before EndFrame: a window's
// back buffer is undefined after presenting.
#pragma once

#include "platform/render/TextLayout.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Math.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_Color;

namespace kwo::platform {

enum class VerticalAlign { Top, Middle, Bottom };

// One corner of a mesh as the renderer takes it: screen position, colour,
// texture coordinate (v = 0 is the texture's first row).
struct ScreenVertex {
    Vector2 position;
    Color color = Color::White();
    Vector2 uv;
};

struct RenderStats {
    uint64_t textRasterized = 0; // labels turned into pixels (cache misses)
    uint64_t textureUploads = 0; // Texture2D versions sent to the renderer
    uint64_t drawCalls = 0;
};

class Renderer2D {
public:
    [[nodiscard]] static std::unique_ptr<Renderer2D> CreateOffscreen(int width, int height);
    // A resizable window; none when no video driver can open one.
    [[nodiscard]] static std::unique_ptr<Renderer2D> CreateWindowed(
        const std::string& title, int width, int height);
    ~Renderer2D();
    Renderer2D(const Renderer2D&) = delete;
    Renderer2D& operator=(const Renderer2D&) = delete;

    // Drops the cached text pictures and their keys (the texts themselves):
    // for a session that ends, so that no name it showed stays in memory.
    // Texts still on screen are drawn anew next frame.
    void ForgetTexts();

    bool IsWindowed() const { return mWindow != nullptr; }
    SDL_Window* Window() const { return mWindow; }
    SDL_Renderer* Sdl() const { return mRenderer; }
    // Output size in pixels (a window's drawable size).
    int Width() const;
    int Height() const;
    // Off-screen: a new surface of that size. Window: asks the window to
    // take that size (the window manager may refuse).
    void Resize(int width, int height);

    void BeginFrame(const Color& clear);
    void EndFrame();
    uint64_t FrameIndex() const { return mFrame; }

    void FillRect(const Rect& r, const Color& c);
    // Corners of `radius` pixels, antialiased.
    void FillRoundedRect(const Rect& r, float radius, const Color& c);
    // A rounded surface with a border of `border` pixels drawn inside `r`.
    void FillRoundedRectWithBorder(
        const Rect& r, float radius, const Color& fill, float border, const Color& borderColor);
    // The whole texture stretched over r, upright (its last row on top), tinted.
    void DrawTexture(const std::shared_ptr<Texture2D>& tex, const Rect& r, const Color& tint);
    // The part `uv` of the texture (texture coordinates, v = 0 its first
    // row) on a screen rectangle of `size` around `center`, turned by
    // `degrees` clockwise: u runs along its width and v up its height (down
    // with flipV). One blit: the software renderer's triangles misplace
    // texels of large textures, so a textured quad is drawn this way.
    void DrawTextureQuad(const std::shared_ptr<Texture2D>& tex, const Rect& uv, Vector2 center, Vector2 size,
        float degrees, bool flipV, const Color& tint);
    // Triangles; a null texture draws plain colours. Indices must be < vertices.size().
    void DrawGeometry(const std::shared_ptr<Texture2D>& tex, std::span<const ScreenVertex> vertices,
        std::span<const int> indices);
    // A clip rectangle in screen pixels for DrawAlignedQuad, with the widths
    // of the bands along its edges over which drawing fades out.
    struct SoftClip {
        Rect rect;
        float left = 0.f, right = 0.f, top = 0.f, bottom = 0.f;
    };
    // A quad that stands upright on the screen (four corners, two
    // triangles, one colour, texture coordinates along the axes) drawn
    // straight into the off-screen surface, tinted and blended, optionally
    // cut to `soft`. False, with nothing drawn, for a window, any other
    // shape, or a smoothly filtered texture drawn at another size.
    bool DrawAlignedQuad(const Texture2D* tex, std::span<const ScreenVertex> vertices,
        std::span<const int> indices, const SoftClip* soft = nullptr);
    // Draws a label inside `box`, aligned horizontally by req.align and
    // vertically by `valign`; the text overflows the box rather than being
    // cut. Returns the drawn block's size.
    Vector2 DrawText(const TextRequest& req, const Rect& box, VerticalAlign valign, const Color& color);

    // Drawing is limited to the intersection of the pushed rectangles.
    void PushClip(const Rect& r);
    void PopClip();

    std::optional<Color32> ReadPixel(int x, int y) const;
    // The frame drawn so far as a PNG file; false on a write error.
    [[nodiscard]] bool SavePng(const std::string& path) const;
    // The frame drawn so far as RGBA rows, top row first.
    std::vector<Color32> ReadPixels() const;
    // The frame as the target holds it (32-bit pixels, top row first), the
    // cheapest copy there is; the frame benchmark's reference.
    void CopyFrameTo(std::vector<uint32_t>& out) const;

    const RenderStats& Stats() const { return mStats; }

private:
    struct UploadedTexture {
        std::weak_ptr<Texture2D> source;
        uint64_t version = 0;
        int width = 0, height = 0;
        SDL_Texture* texture = nullptr;
        // Every texel's alpha is 255: drawn unblended when nothing fades it.
        bool opaque = false;
    };
    struct CachedText {
        // Windows draw the texture; the off-screen target blends the
        // coverage itself, skipping the empty parts of each row.
        SDL_Texture* texture = nullptr;
        std::vector<uint8_t> coverage;
        std::vector<std::pair<uint16_t, uint16_t>> rows; // [first, end) of inked pixels
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };

    Renderer2D();
    bool InitOffscreen(int width, int height);
    void DropCaches();
    SDL_Texture* Upload(const std::shared_ptr<Texture2D>& tex);
    // The texture turned a quarter clockwise (quarter 1) or anticlockwise
    // (quarter 3) as it goes up, kept beside the upright copy: a picture
    // drawn on its side is then a plain scaled copy. None for textures with
    // a side under four texels.
    SDL_Texture* UploadTurned(const std::shared_ptr<Texture2D>& tex, int quarter);
    // The start of both uploads: u's SDL texture made w x h (made anew when
    // its size changed) and locked for writing; false, with the entry of key
    // dropped, when SDL cannot.
    bool LockForUpload(uint64_t key, UploadedTexture& u, int w, int h, void*& pixels, int& pitch);
    // The end of both uploads: the texture unlocked and marked as holding
    // this version of tex; opaque is the AND of the pixels sent up.
    SDL_Texture* FinishUpload(UploadedTexture& u, const std::shared_ptr<Texture2D>& tex, uint32_t opaque);
    // Draws an axis-aligned textured quad that shows a whole-texel part of
    // its texture upright, turned by a quarter, half or three quarters, or
    // mirrored, as a rectangle copy; false (nothing drawn) for any other
    // geometry.
    bool DrawAxisQuad(const std::shared_ptr<Texture2D>& tex, std::span<const ScreenVertex> vertices,
        std::span<const int> indices);
    SDL_Texture* CornerMask(int radius, int hole, int corner);
    CachedText* TextTexture(const TextRequest& req);
    void BlendCoverage(const CachedText& t, int x, int y, const Color& color);
    void ApplyClip();
    // The frame's clear is held back: a first opaque fill of the whole
    // target replaces it instead of painting every pixel twice. Every
    // drawing path calls it before it writes; the area form says where the
    // drawing lands, the plain one counts the whole target as drawn.
    void EnsureCleared() const;
    void EnsureCleared(const SDL_Rect& area) const;
    // Lands a pending clear without drawing anything (reads, frame end).
    // On the off-screen surface a clear in the colour of the last one only
    // repaints what was drawn since: a small picture on a large screen
    // otherwise pays for every pixel of the screen each frame.
    void LandClear() const;
    // Opaque rectangles written straight into the off-screen surface;
    // false where SDL must draw it (a window, an empty rectangle).
    bool WriteRect(const SDL_Rect& s, const SDL_Color& c, bool clipped) const;
    void FillOpaque(std::span<const SDL_Rect> rects, const SDL_Color& c);

    SDL_Window* mWindow = nullptr;
    SDL_Surface* mSurface = nullptr; // off-screen target
    SDL_Renderer* mRenderer = nullptr;
    bool mVideo = false;
    uint64_t mFrame = 0;
    std::unordered_map<uint64_t, UploadedTexture> mTextures;
    std::unordered_map<std::string, CachedText> mTexts;
    std::unordered_map<int, SDL_Texture*> mCorners;
    std::vector<Rect> mClips;
    RenderStats mStats;
    mutable bool mClearPending = false;
    Color mClearColor;
    // Off-screen only: whether the surface holds mCleanColor everywhere
    // outside mDrawn (false after a resize, before the first clear).
    mutable bool mCleanFlag = false;
    mutable uint32_t mCleanPixel = 0; // ARGB
    mutable int mDrawnX = 0, mDrawnY = 0, mDrawnW = 0, mDrawnH = 0;
};

} // namespace kwo::platform
