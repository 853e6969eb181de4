/*
 * Renders a picture as a camera might see it. Take() maps every frame pixel back into the picture,
 * samples it into float planes, blurs those, and only then applies contrast, light and noise while
 * rounding to bytes. The noise comes from the seed alone, so equal input gives an equal frame.
 * PhoneViews() supplies named sets of options for Take().
 */
#include "platform/camera/CameraShot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kwo::platform {

namespace {

// Deterministic noise source (xorshift32); quality is plenty for grain.
class Grain {
public:
    // Xorshift never leaves a state of 0, so a seed of 0 is replaced.
    explicit Grain(uint32_t seed)
        : mState(seed ? seed : 0x9E3779B9u)
    {
    }
    // Roughly normal with deviation 1: the sum of four uniforms.
    double Normal()
    {
        double sum = 0;
        for (int i = 0; i < 4; ++i) {
            sum += Next() / 4294967296.0;
        }
        // Four uniforms in 0..1 have mean 2 and variance 4/12, so subtracting 2 and scaling by the
        // root of 3 gives deviation 1. No value exceeds about 3.46 either way.
        return (sum - 2.0) * std::sqrt(3.0);
    }

private:
    uint32_t Next()
    {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return mState;
    }
    uint32_t mState;
};

// Bilinear sample of the picture at (u, v) in picture pixels.
void Sample(const RgbaImage& p, double u, double v, double out[3])
{
    // Pixel centres lie at halves, so u = 3.25 becomes 2.75: a quarter of pixel 2 and three
    // quarters of pixel 3. The clamp repeats the edge pixels; it needs a picture that is not
    // empty, which Take() checks.
    u = std::clamp(u - 0.5, 0.0, p.mWidth - 1.0);
    v = std::clamp(v - 0.5, 0.0, p.mHeight - 1.0);
    const int x0 = static_cast<int>(u);
    const int y0 = static_cast<int>(v);
    const int x1 = std::min(x0 + 1, p.mWidth - 1);
    const int y1 = std::min(y0 + 1, p.mHeight - 1);
    const double fx = u - x0;
    const double fy = v - y0;
    const uint8_t* a = p.Row(y0) + x0 * 4;
    const uint8_t* b = p.Row(y0) + x1 * 4;
    const uint8_t* c = p.Row(y1) + x0 * 4;
    const uint8_t* d = p.Row(y1) + x1 * 4;
    for (int i = 0; i < 3; ++i) {
        out[i] = (a[i] * (1 - fx) + b[i] * fx) * (1 - fy) + (c[i] * (1 - fx) + d[i] * fx) * fy;
    }
}

// Separable box blur of the three colour planes.
void Blur(std::vector<float>& plane, int w, int h, int r)
{
    // The row pass writes to a second buffer, so it never reads values it has already blurred; the
    // column pass writes back.
    std::vector<float> tmp(plane.size());
    const float scale = 1.0f / static_cast<float>(2 * r + 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int k = -r; k <= r; ++k) {
                // Past the border the edge pixel is repeated, so there are always 2r + 1 samples
                // and the edges do not darken.
                sum += plane[static_cast<size_t>(y) * w + std::clamp(x + k, 0, w - 1)];
            }
            tmp[static_cast<size_t>(y) * w + x] = sum * scale;
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int k = -r; k <= r; ++k) {
                sum += tmp[static_cast<size_t>(std::clamp(y + k, 0, h - 1)) * w + x];
            }
            plane[static_cast<size_t>(y) * w + x] = sum * scale;
        }
    }
}

} // namespace

RgbaImage CameraShot::Take(const RgbaImage& picture, const ShotOptions& o)
{
    const int w = o.mFrameWidth;
    const int h = o.mFrameHeight;
    if (picture.Empty() || w < 1 || h < 1 || w > 8192 || h > 8192 || o.mSide <= 0) {
        return {};
    }
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<float> planes[3]
        = {std::vector<float>(count), std::vector<float>(count), std::vector<float>(count)};

    const double cx = o.mCenterX * w;
    const double cy = o.mCenterY * h;
    const double turn = o.mTurnDegrees * std::numbers::pi / 180;
    const double cosT = std::cos(turn);
    const double sinT = std::sin(turn);
    const double side = o.mSide;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Undo the turn, then the slant: a point s of the picture
            // (centred, -0.5..0.5) lands at side * s / (1 - a*sx - b*sy).
            const double px = x + 0.5 - cx;
            const double py = y + 0.5 - cy;
            // Turns the offset from the centre back by the angle, so that only the slant is left
            // to undo.
            const double qx = cosT * px + sinT * py;
            const double qy = -sinT * px + cosT * py;
            const double a = -o.mSlantX;
            const double b = -o.mSlantY;
            // Multiplying out side * s = q * (1 - mSlantX*sx - mSlantY*sy) gives two linear
            // equations in sx and sy, solved below by Cramer's rule. Without slant only side is
            // left on the diagonal: with side 200, qx = 50 gives 0.25, or 0.75 once shifted to
            // 0..1.
            const double m00 = side - a * qx, m01 = -b * qx;
            const double m10 = -a * qy, m11 = side - b * qy;
            const double det = m00 * m11 - m01 * m10;
            double rgb[3] = {120, 118, 112}; // a grey desk under the label
            // Near 0 the equations have no usable solution, and the pixel stays desk.
            if (std::abs(det) > 1e-9) {
                const double sx = (qx * m11 - m01 * qy) / det + 0.5;
                const double sy = (m00 * qy - m10 * qx) / det + 0.5;
                if (sx >= 0 && sx < 1 && sy >= 0 && sy < 1) {
                    Sample(picture, sx * picture.mWidth, sy * picture.mHeight, rgb);
                }
            }
            const size_t i = static_cast<size_t>(y) * w + x;
            for (int c = 0; c < 3; ++c) {
                planes[c][i] = static_cast<float>(rgb[c]);
            }
        }
    }
    if (o.mBlurRadius > 0) {
        for (auto& plane : planes) {
            Blur(plane, w, h, std::min(o.mBlurRadius, 32));
        }
    }
    Grain grain(o.mSeed);
    RgbaImage frame(w, h);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = frame.Row(y);
        for (int x = 0; x < w; ++x) {
            // Light falls evenly from left to right: 0.75 leaves a quarter of it in the last
            // column. The max avoids dividing by 0 in a frame one pixel wide.
            const double light = 1.0 - std::clamp(o.mLightFalloff, 0.0, 1.0) * x / std::max(1, w - 1);
            // Drawn once per pixel and added to all three colours, so the grain is grey.
            const double noise = o.mNoise > 0 ? grain.Normal() * o.mNoise : 0;
            const size_t i = static_cast<size_t>(y) * w + x;
            for (int c = 0; c < 3; ++c) {
                // Contrast pulls values towards 128: at 0.2, 255 becomes 153.4 and 0 becomes
                // 102.4.
                double v = 128 + (planes[c][i] - 128) * o.mContrast;
                v = v * light + noise;
                // Noise can push a value outside 0..255, where the cast alone would wrap around.
                row[x * 4 + c] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            }
            row[x * 4 + 3] = 255;
        }
    }
    return frame;
}

std::vector<NamedShot> CameraShot::PhoneViews()
{
    // Each view starts from fresh default options, so an entry lists only what it changes and
    // nothing carries over from the one before.
    auto with = [](auto change) {
        ShotOptions o;
        change(o);
        return o;
    };
    return {
        {"clean", with([](ShotOptions&) {})},
        {"small", with([](ShotOptions& o) {
             o.mSide = 150;
             o.mCenterX = 0.3;
         })},
        {"turned 10", with([](ShotOptions& o) { o.mTurnDegrees = 10; })},
        {"turned 20", with([](ShotOptions& o) {
             o.mTurnDegrees = -20;
             o.mCenterX = 0.6;
         })},
        {"turned 30", with([](ShotOptions& o) { o.mTurnDegrees = 30; })},
        {"slanted", with([](ShotOptions& o) {
             o.mSlantX = 0.5;
             o.mSlantY = 0.2;
         })},
        {"blurred", with([](ShotOptions& o) { o.mBlurRadius = 3; })},
        {"noisy", with([](ShotOptions& o) {
             o.mNoise = 30;
             o.mSeed = 7;
         })},
        {"low contrast", with([](ShotOptions& o) { o.mContrast = 0.2; })},
        {"uneven light", with([](ShotOptions& o) { o.mLightFalloff = 0.75; })},
        {"all together", with([](ShotOptions& o) {
             o.mSide = 240;
             o.mCenterX = 0.4;
             o.mCenterY = 0.55;
             o.mTurnDegrees = 25;
             o.mSlantX = 0.3;
             o.mSlantY = -0.15;
             o.mBlurRadius = 1;
             o.mNoise = 14;
             o.mContrast = 0.45;
             o.mLightFalloff = 0.5;
             o.mSeed = 11;
         })},
    };
}

} // namespace kwo::platform
