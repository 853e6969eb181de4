// A phone camera filming another phone's screen, for the transfer tests and
// the transfer benchmark: what the receiving phone's camera delivers while
// it is held over the sending phone's QR display.
//
// The sending phone's screen is told to the film as it changes (Show, with
// the time from which it shows); the film then delivers camera frames at
// its own rate. Each frame is an exposure over the last ExposureSeconds:
// the screens shown in that time are mixed in proportion, in linear light
// (the screen's gamma undone, the camera's applied), so an exposure across
// a change of code holds two codes blended, as real ones do. The mixed
// picture is cropped to the part of the screen the camera sees, placed in
// the camera frame with scale, turn and slant, blurred and washed out
// (CameraShot), and gets fresh sensor noise per frame. A share of frames is
// dropped, as a busy phone drops them.
//
// Everything is deterministic for a seed. The optical part of a frame
// (crop, gamma, mix, perspective, blur) depends only on the mix of screens,
// so it is kept for the next frame of the same mix: a steady code costs
// only the noise.
#pragma once

#include "platform/base/RgbaImage.h"
#include "platform/camera/CameraShot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kwo::test {

struct FilmOptions {
    // The optics: frame size, where the screen lands, turn, slant, blur,
    // contrast, light fall-off. Its noise is not used (see mNoise).
    platform::ShotOptions mShot{};
    // The part of the sending screen the camera sees, in its pixels (top
    // left origin); the whole screen when empty. Made square by the shot.
    int mCropX = 0, mCropY = 0, mCropSide = 0;
    double mFramesPerSecond = 30;
    double mExposureSeconds = 1.0 / 40;
    double mScreenGamma = 2.4;
    double mCameraGamma = 2.2;
    // Sensor noise, standard deviation in grey levels, fresh in each frame.
    double mNoise = 6;
    // Share of frames never delivered, 0..1.
    double mDropShare = 0;
    uint32_t mSeed = 1;
};

// A phone held at a slight slant over the other, a little out of focus, in
// a room: the code about 480 pixels wide in a 1280 x 720 frame.
inline FilmOptions Handheld(double dropShare = 0, uint32_t seed = 1)
{
    FilmOptions o;
    o.mShot.mSide = 480;
    o.mShot.mCenterX = 0.47;
    o.mShot.mCenterY = 0.52;
    o.mShot.mTurnDegrees = 6;
    o.mShot.mSlantX = 0.12;
    o.mShot.mSlantY = -0.06;
    o.mShot.mBlurRadius = 1;
    o.mShot.mContrast = 0.8;
    o.mShot.mLightFalloff = 0.2;
    o.mNoise = 6;
    o.mDropShare = dropShare;
    o.mSeed = seed;
    return o;
}

// Points the film at a square part of the sending screen: the one around
// the rectangle between the screen points (left, bottom) and (right, top),
// origin at the lower left as the canvas gives them, a little larger.
inline void AimAt(FilmOptions& film, float left, float bottom, float right, float top, int screenHeight)
{
    const float crop = std::min(right - left, top - bottom) * 1.15f;
    film.mCropSide = static_cast<int>(crop);
    film.mCropX = static_cast<int>((left + right - crop) * 0.5f);
    film.mCropY = static_cast<int>(static_cast<float>(screenHeight) - (bottom + top + crop) * 0.5f);
}

class ScreenFilm {
public:
    explicit ScreenFilm(FilmOptions options)
        : mOptions(std::move(options))
        , mRandom(mOptions.mSeed ? mOptions.mSeed : 1)
    {
        for (int v = 0; v < 256; ++v)
            mToLight[static_cast<size_t>(v)] = std::pow(v / 255.0, mOptions.mScreenGamma);
        for (size_t i = 0; i < mToCode.size(); ++i)
            mToCode[i] = static_cast<uint8_t>(std::lround(
                255 * std::pow(static_cast<double>(i) / (mToCode.size() - 1), 1.0 / mOptions.mCameraGamma)));
    }

    const FilmOptions& Options() const { return mOptions; }
    double FrameInterval() const { return 1.0 / mOptions.mFramesPerSecond; }

    // The screen shows `screen` from `time` on (seconds on any clock the
    // caller also uses for Frame()). Only a changed picture needs telling.
    void Show(double time, platform::RgbaImage screen)
    {
        auto shown = std::make_shared<Shown>(ToLight(screen));
        shown->mId = ++mLastId;
        shown->mFrom = time;
        mShown.push_back(std::move(shown));
        // Only what the longest exposure can still reach is kept.
        while (mShown.size() > 2 && mShown[1]->mFrom <= time - 4 * mOptions.mExposureSeconds)
            mShown.erase(mShown.begin());
    }

    // The frame whose exposure ends at `time`; none when it is dropped or
    // nothing was shown yet.
    std::optional<platform::RgbaImage> Frame(double time)
    {
        const bool dropped = Uniform() < mOptions.mDropShare;
        if (dropped || mShown.empty())
            return std::nullopt;
        const auto mix = MixAt(time);
        if (mix.empty())
            return std::nullopt;
        const platform::RgbaImage& optical = Optical(mix);
        platform::RgbaImage frame = optical;
        AddNoise(frame);
        return frame;
    }

    // Frames made so far whose exposure mixed two or more screens.
    int BlendedFrames() const { return mBlendedFrames; }

private:
    struct Shown {
        uint64_t mId = 0;
        double mFrom = 0;
        // Linear light of the cropped picture, one plane per colour.
        int mWidth = 0, mHeight = 0;
        std::array<std::vector<float>, 3> mLight;
    };
    // (screen id, share of the exposure in 1/64)
    using Mix = std::vector<std::pair<uint64_t, int>>;

    Shown ToLight(const platform::RgbaImage& screen) const
    {
        Shown out;
        int x0 = 0, y0 = 0, w = screen.mWidth, h = screen.mHeight;
        if (mOptions.mCropSide > 0) {
            x0 = std::clamp(mOptions.mCropX, 0, std::max(0, screen.mWidth - 1));
            y0 = std::clamp(mOptions.mCropY, 0, std::max(0, screen.mHeight - 1));
            w = std::min(mOptions.mCropSide, screen.mWidth - x0);
            h = std::min(mOptions.mCropSide, screen.mHeight - y0);
        }
        out.mWidth = std::max(0, w);
        out.mHeight = std::max(0, h);
        for (auto& plane : out.mLight)
            plane.resize(static_cast<size_t>(out.mWidth) * static_cast<size_t>(out.mHeight));
        for (int y = 0; y < out.mHeight; ++y) {
            const uint8_t* row = screen.Row(y0 + y) + static_cast<size_t>(x0) * 4;
            for (int x = 0; x < out.mWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    out.mLight[static_cast<size_t>(c)][static_cast<size_t>(y) * out.mWidth + x]
                        = static_cast<float>(mToLight[row[x * 4 + c]]);
        }
        return out;
    }

    Mix MixAt(double time)
    {
        const double begin = time - mOptions.mExposureSeconds;
        Mix mix;
        for (size_t i = 0; i < mShown.size(); ++i) {
            const double from = std::max(begin, mShown[i]->mFrom);
            const double to = i + 1 < mShown.size() ? std::min(time, mShown[i + 1]->mFrom) : time;
            if (to <= from)
                continue;
            const int share = static_cast<int>(std::lround((to - from) / mOptions.mExposureSeconds * 64));
            if (share > 0)
                mix.emplace_back(mShown[i]->mId, share);
        }
        if (mix.size() > 1)
            ++mBlendedFrames;
        return mix;
    }

    const platform::RgbaImage& Optical(const Mix& mix)
    {
        if (auto it = mOptical.find(mix); it != mOptical.end())
            return it->second;
        // Screens that no exposure can reach any more are forgotten.
        if (mOptical.size() > 16)
            mOptical.clear();
        const Shown* first = Find(mix.front().first);
        const int w = first->mWidth, h = first->mHeight;
        int total = 0;
        for (const auto& [id, share] : mix)
            total += share;
        platform::RgbaImage picture(w, h);
        for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i) {
            for (int c = 0; c < 3; ++c) {
                double light = 0;
                for (const auto& [id, share] : mix) {
                    const Shown* s = Find(id);
                    if (s && s->mWidth == w && s->mHeight == h)
                        light += s->mLight[static_cast<size_t>(c)][i] * share;
                }
                light = std::clamp(light / total, 0.0, 1.0);
                picture.mPixels[i * 4 + static_cast<size_t>(c)]
                    = mToCode[static_cast<size_t>(std::lround(light * (mToCode.size() - 1)))];
            }
            picture.mPixels[i * 4 + 3] = 255;
        }
        platform::ShotOptions shot = mOptions.mShot;
        shot.mNoise = 0;
        return mOptical.emplace(mix, platform::CameraShot::Take(picture, shot)).first->second;
    }

    const Shown* Find(uint64_t id) const
    {
        for (const auto& s : mShown)
            if (s->mId == id)
                return s.get();
        return nullptr;
    }

    void AddNoise(platform::RgbaImage& frame)
    {
        if (mOptions.mNoise <= 0)
            return;
        // Grain is mostly in brightness: one draw per pixel, taken from a
        // long table of draws at a fresh place each frame (drawing a
        // million normal numbers per frame would cost more than decoding).
        if (mGrain.empty()) {
            mGrain.resize(size_t{1} << 21);
            for (auto& g : mGrain)
                g = static_cast<int16_t>(std::lround(Normal() * mOptions.mNoise));
        }
        const size_t mask = mGrain.size() - 1;
        size_t at = Next() & mask;
        const size_t stride = (Next() & 0xFFF) * 2 + 1;
        for (size_t i = 0; i < frame.mPixels.size(); i += 4) {
            const int n = mGrain[at];
            at = (at + stride) & mask;
            for (size_t c = 0; c < 3; ++c)
                frame.mPixels[i + c] = static_cast<uint8_t>(std::clamp(frame.mPixels[i + c] + n, 0, 255));
        }
    }

    uint32_t Next()
    {
        mRandom ^= mRandom << 13;
        mRandom ^= mRandom >> 17;
        mRandom ^= mRandom << 5;
        return mRandom;
    }
    double Uniform() { return Next() / 4294967296.0; }
    // Roughly normal, deviation 1: the sum of four uniforms.
    double Normal() { return (Uniform() + Uniform() + Uniform() + Uniform() - 2.0) * std::sqrt(3.0); }

    FilmOptions mOptions;
    uint32_t mRandom;
    std::array<double, 256> mToLight{};
    // Linear light in 1/4095 steps to the camera's 8-bit code.
    std::array<uint8_t, 4096> mToCode{};
    std::vector<std::shared_ptr<Shown>> mShown;
    uint64_t mLastId = 0;
    std::map<Mix, platform::RgbaImage> mOptical;
    std::vector<int16_t> mGrain;
    int mBlendedFrames = 0;
};

} // namespace kwo::test
