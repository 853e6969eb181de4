// Draws the sample resources the gallery shows (the toolkit atlas, a JPEG
// picture with a separate alpha picture, a short clip) into a resources folder; the
// build runs it, so no picture is kept in the repository.
//
//   make_sample_resources OUTPUT_FOLDER
#include "gallery/ToolkitAtlas.h"
#include "platform/base/RgbaImage.h"
#include "platform/render/PngFile.h"
#include "platform/video/VideoWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace atlas = kwo::gallery::toolkit_atlas;
using kwo::platform::RgbaImage;

constexpr float kPi = 3.14159265358979f;

struct Rgba {
    uint8_t r, g, b, a;
};

// Pixels addressed from the lower-left corner, as texture coordinates count.
void Put(RgbaImage& img, int x, int y, Rgba c)
{
    if (x < 0 || y < 0 || x >= img.mWidth || y >= img.mHeight)
        return;
    // Row counts from the top, so y is mirrored: in a picture 100 high, y = 0 lands in row 99. The
    // bytes are replaced, not blended, so whatever is drawn last wins, its alpha included.
    uint8_t* p = img.Row(img.mHeight - 1 - y) + x * 4;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void FillRect(RgbaImage& img, int x0, int y0, int w, int h, Rgba c)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            Put(img, x, y, c);
}

// Calls f(dx, dy) for every pixel of a cell, dx and dy measured from the
// cell's centre in pixels; f answers the colour or nothing.
template <class F> void Shade(RgbaImage& img, int x0, int y0, int w, int h, F f)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Half a pixel is added to measure from pixel centres: a 64-pixel cell gives -31.5 to
            // 31.5, symmetric about the middle. dy grows upwards, as in Put.
            const float dx = static_cast<float>(x) + 0.5f - static_cast<float>(w) / 2.f;
            const float dy = static_cast<float>(y) + 0.5f - static_cast<float>(h) / 2.f;
            Rgba c{0, 0, 0, 0};
            if (f(dx, dy, c))
                Put(img, x0 + x, y0 + y, c);
        }
}

// Seven segments a..g of each digit, as bits 0..6.
constexpr std::array<uint8_t, 10> kSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// digit must be 0 to 9, since it picks the mask in kSegments.
void Digit(RgbaImage& img, int x0, int y0, int digit, Rgba on)
{
    const int w = atlas::kDigitWidth, h = atlas::kDigitHeight, t = 6;
    const int top = y0 + h - 5 - t, mid = y0 + (h - t) / 2, bottom = y0 + 5;
    const int left = x0 + 5, right = x0 + w - 5 - t;
    struct Bar {
        int x, y, w, h;
    };
    // Listed in the order of the mask bits, since bit s lights bars[s]. The uprights meet at mid +
    // t / 2: c starts at bottom + t and is mid - bottom - t / 2 high, so it ends exactly where b
    // begins.
    const Bar bars[7] = {
        {left + t, top, right - left - t, t}, // a
        {right, mid + t / 2, t, top - mid - t / 2}, // b
        {right, bottom + t, t, mid - bottom - t / 2}, // c
        {left + t, bottom, right - left - t, t}, // d
        {left, bottom + t, t, mid - bottom - t / 2}, // e
        {left, mid + t / 2, t, top - mid - t / 2}, // f
        {left + t, mid, right - left - t, t}, // g
    };
    for (int s = 0; s < 7; ++s)
        if (kSegments[static_cast<size_t>(digit)] >> s & 1)
            FillRect(img, bars[s].x, bars[s].y, bars[s].w, bars[s].h, on);
}

void Wheel(RgbaImage& img, int x0, int y0, int frame)
{
    // Eight frames cover a quarter turn in steps of 11.25 degrees, so frame 4 stands at 45
    // degrees.
    const float turn = static_cast<float>(frame) * (kPi / 2.f) / 8.f;
    Shade(img, x0, y0, 64, 64, [&](float dx, float dy, Rgba& c) {
        const float r = std::sqrt(dx * dx + dy * dy);
        if (r > 29.f)
            return false;
        if (r > 24.f) {
            c = {31, 95, 175, 255};
            return true;
        }
        for (int spoke = 0; spoke < 2; ++spoke) {
            const float a = turn + static_cast<float>(spoke) * kPi / 2.f;
            // Distance from the line through the centre at angle a. The line runs both ways, so
            // two spokes give four arms, 6 pixels wide; the first one lies on top where they
            // cross.
            const float distance = std::fabs(dx * std::sin(a) - dy * std::cos(a));
            if (distance < 3.f) {
                c = spoke == 0 ? Rgba{198, 40, 40, 255} : Rgba{249, 168, 37, 255};
                return true;
            }
        }
        return r < 5.f ? (c = {28, 31, 36, 255}, true) : false;
    });
}

void Ball(RgbaImage& img, int x0, int y0, int frame)
{
    // Half a sine wave over eight frames: 0 at frame 0, 34 at frame 4, and back to 0 at what would
    // be frame 8, so the bounce loops.
    const float height = std::fabs(std::sin(kPi * static_cast<float>(frame) / 8.f)) * 34.f;
    const float cy = -32.f + 12.f + height;
    Shade(img, x0, y0, 64, 64, [&](float dx, float dy, Rgba& c) {
        const float bx = dx, by = dy - cy;
        if (bx * bx + by * by < 11.f * 11.f) {
            const bool shine = (bx + 4.f) * (bx + 4.f) + (by - 4.f) * (by - 4.f) < 9.f;
            c = shine ? Rgba{255, 255, 255, 255} : Rgba{198, 40, 40, 255};
            return true;
        }
        // The shadow narrows as the ball rises, from a half-width of 14 down to 7.2 at the top. It
        // is tested after the ball, which therefore hides it where they overlap.
        const float sx = dx / (14.f - height * 0.2f), sy = (dy + 28.f) / 3.f;
        if (sx * sx + sy * sy < 1.f) {
            c = {28, 31, 36, 90};
            return true;
        }
        return false;
    });
}

void Star(RgbaImage& img, int x0, int y0)
{
    Shade(img, x0, y0, 64, 64, [](float dx, float dy, Rgba& c) {
        // A five-pointed star: the radius bound swings between the points
        // and the notches with the angle.
        const float r = std::sqrt(dx * dx + dy * dy);
        // The swapped arguments measure the angle from straight up, which sets one point of the
        // star at the top.
        float a = std::atan2(dx, dy);
        const float sector = 2.f * kPi / 5.f;
        // Folds the angle to within 36 degrees either side of the nearest point. The added 2 pi
        // keeps the dividend positive, as fmod would otherwise return negative remainders.
        a = std::fmod(a + 2.f * kPi + sector / 2.f, sector) - sector / 2.f;
        // On a point the cosine is 1 and the bound 29; midway between points, at 36 degrees, it is
        // 0 and the bound 13.05.
        const float bound = 29.f * (0.45f + 0.55f * std::pow(std::cos(a * 5.f / 2.f), 2.f));
        if (r > bound)
            return false;
        c = {249, 168, 37, 255};
        return true;
    });
}

void Heart(RgbaImage& img, int x0, int y0)
{
    Shade(img, x0, y0, 64, 64, [](float dx, float dy, Rgba& c) {
        const float x = dx / 24.f, y = dy / 24.f + 0.15f;
        const float q = x * x + y * y - 1.f;
        // The heart is where (x^2 + y^2 - 1)^3 <= x^2 * y^3. The odd power of y makes top and
        // bottom differ: (1, 1) lies on the edge, as 1 - 1 = 0, while (1, -1) gives 2 and is
        // outside.
        if (q * q * q - x * x * y * y * y > 0.f)
            return false;
        c = {198, 40, 40, 255};
        return true;
    });
}

void Coin(RgbaImage& img, int x0, int y0)
{
    Shade(img, x0, y0, 64, 64, [](float dx, float dy, Rgba& c) {
        const float r = std::sqrt(dx * dx + dy * dy);
        if (r > 28.f)
            return false;
        const bool ring = r > 21.f && r < 24.f;
        c = ring ? Rgba{170, 110, 20, 255} : Rgba{240, 190, 60, 255};
        return true;
    });
}

RgbaImage ToolkitAtlas()
{
    RgbaImage img(atlas::kSide, atlas::kSide); // transparent
    const Rgba white{244, 245, 247, 255}, gold{249, 168, 37, 255};
    const auto& d = atlas::kDigits;
    for (int i = 0; i < 10; ++i) {
        // Rows are counted from the top of the sheet: white above gold.
        Digit(img, d.x + i * atlas::kDigitWidth, d.y + atlas::kDigitHeight, i, white);
        Digit(img, d.x + i * atlas::kDigitWidth, d.y, i, gold);
        // Shifted by one cell: this loop leaves the strip's first cell empty and puts digit i in
        // cell i + 1.
        Digit(img, atlas::kDigitsBlank.x + (i + 1) * atlas::kDigitWidth, atlas::kDigitsBlank.y, i, white);
    }
    for (int f = 0; f < 8; ++f) {
        Wheel(img, atlas::kWheel.x + f * 64, atlas::kWheel.y, f);
        Ball(img, atlas::kBall.x + f * 64, atlas::kBall.y, f);
    }
    Star(img, atlas::kStar.x, atlas::kStar.y);
    Heart(img, atlas::kHeart.x, atlas::kHeart.y);
    Coin(img, atlas::kCoin.x, atlas::kCoin.y);
    return img;
}

// A colourful picture (its colours only: JPEG keeps no alpha) and a round
// coverage with a soft rim.
void Photo(RgbaImage& colour, RgbaImage& alpha)
{
    const int n = atlas::kPhotoSide;
    colour = RgbaImage(n, n);
    alpha = RgbaImage(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(n);
            const float v = static_cast<float>(y) / static_cast<float>(n);
            uint8_t* p = colour.Row(y) + x * 4;
            p[0] = static_cast<uint8_t>(255.f * u);
            p[1] = static_cast<uint8_t>(255.f * (0.5f + 0.5f * std::sin(v * 6.f * kPi)));
            p[2] = static_cast<uint8_t>(255.f * (1.f - u));
            p[3] = 255;
            const float dx = u - 0.5f, dy = v - 0.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Full coverage up to a radius of 0.42 of the side, none from 0.48 on, and a straight
            // ramp between: at 0.45 it is 0.5, stored as 127.
            const float a = std::clamp((0.48f - r) / 0.06f, 0.f, 1.f);
            uint8_t* m = alpha.Row(y) + x * 4;
            // Coverage is stored as opaque grey, so a reader takes it from the colour channels and
            // not from alpha.
            m[0] = m[1] = m[2] = static_cast<uint8_t>(a * 255.f);
            m[3] = 255;
        }
}

// A short looping clip: a disc circling over moving stripes, with the
// picture number as a bar of blocks along the bottom (1 to 8 blocks).
bool Clip(const fs::path& file)
{
    constexpr int w = 320, h = 180, fps = 20;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::string error;
    auto writer = kwo::platform::VideoWriter::Create(file.string(), w, h, fps, error);
    if (!writer) {
        std::fprintf(stderr, "make_sample_resources: %s\n", error.c_str());
        return false;
    }
    RgbaImage img(w, h);
    for (int f = 0; f < atlas::kClipFrames; ++f) {
        const float a = 2.f * kPi * static_cast<float>(f) / static_cast<float>(atlas::kClipFrames);
        const float cx = w / 2.f + 90.f * std::cos(a), cy = h / 2.f - 10.f + 50.f * std::sin(a);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = img.Row(y) + x * 4;
                const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
                const bool disc = dx * dx + dy * dy < 24.f * 24.f;
                // Diagonal stripes 16 pixels wide, shifted 4 pixels per picture. They repeat every
                // 8 pictures, as the blocks do, so the loop joins without a jump when kClipFrames
                // is a multiple of 8.
                const bool stripe = ((x + y + f * 4) / 16) % 2 == 0;
                // Blocks of 16 pixels with gaps of 4: picture 0 shows one, x from 8 to 23, and
                // picture 7 shows eight, the last ending at x = 163.
                const bool block
                    = y >= h - 14 && y < h - 4 && x >= 8 && x < 8 + 20 * (f % 8 + 1) && (x - 8) % 20 < 16;
                Rgba c = stripe ? Rgba{31, 95, 175, 255} : Rgba{44, 120, 200, 255};
                if (disc)
                    c = {249, 168, 37, 255};
                if (block)
                    c = {244, 245, 247, 255};
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = 255;
            }
        if (!writer->Write(img))
            return false;
    }
    return writer->Finish();
}

bool Write(const fs::path& file, const RgbaImage& img, bool jpeg)
{
    std::error_code ec;
    // Passing ec keeps create_directories from throwing; a missing folder then surfaces as a
    // failed write, which is reported below.
    fs::create_directories(file.parent_path(), ec);
    const bool ok = jpeg ? kwo::platform::WriteJpegFile(file.string(), img, 92)
                         : kwo::platform::WritePngFile(file.string(), img);
    if (!ok)
        std::fprintf(stderr, "make_sample_resources: cannot write %s\n", file.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_resources OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path out(argv[1]);
    RgbaImage colour, alpha;
    Photo(colour, alpha);
    const std::string photo = atlas::kPhotoResource;
    // Cuts the last four characters off the name before adding the suffix, so kPhotoResource must
    // be at least that long.
    const std::string alphaName = photo.substr(0, photo.size() - 4) + "_alpha8"; // "…atlas_tex_alpha8"
    // The chain stops at the first failure, leaving the later files unwritten, and the exit code
    // is then 1.
    const bool ok = Write(out / (std::string(atlas::kResource) + ".png"), ToolkitAtlas(), false)
        && Write(out / (photo + ".jpg"), colour, true) && Write(out / (alphaName + ".png"), alpha, false)
        && Clip(out / (std::string(atlas::kClipResource) + ".mp4"));
    return ok ? 0 : 1;
}
