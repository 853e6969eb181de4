// What a phone camera sees when it is held over a picture: the picture
// placed in a camera frame, scaled, turned, seen at a slant, blurred,
// noisy, washed out and unevenly lit.
//
// Tests and the benchmark film QR labels through it, and the scripted
// camera shows its frames, so the reader is proven on pictures like the
// ones in the field rather than on perfect codes. Shots are deterministic:
// the same options and seed give the same pixels.
#pragma once

#include "platform/base/RgbaImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kwo::platform {

struct ShotOptions {
    int mFrameWidth = 1280;
    int mFrameHeight = 720;
    // Side of the picture in the frame, in frame pixels, before the slant.
    double mSide = 360;
    // Centre of the picture, as fractions of the frame's width and height.
    double mCenterX = 0.5;
    double mCenterY = 0.5;
    // Clockwise turn of the picture, degrees.
    double mTurnDegrees = 0;
    // Slant: how much nearer the picture's right (X) and bottom (Y) edges
    // are; 0 is straight on, 0.5 makes the near edge half again as long.
    double mSlantX = 0;
    double mSlantY = 0;
    // Out-of-focus blur, radius in frame pixels.
    int mBlurRadius = 0;
    // Sensor noise, standard deviation in grey levels.
    double mNoise = 0;
    // 1 keeps the picture's contrast; 0.25 leaves a quarter of it.
    double mContrast = 1;
    // Light falling off from the left to the right edge: 0 is even, 0.7
    // leaves the right edge at 30 % of the light.
    double mLightFalloff = 0;
    uint32_t mSeed = 1;
};

struct NamedShot {
    std::string mName;
    ShotOptions mOptions;
};

class CameraShot {
public:
    // The frame the camera delivers; an empty image for an empty picture
    // or a frame size outside 1..8192.
    [[nodiscard]] static RgbaImage Take(const RgbaImage& picture, const ShotOptions& options);
    // The views a label is scanned from in practice: each degradation on
    // its own at a strength a phone meets, and all of them together.
    static std::vector<NamedShot> PhoneViews();
};

} // namespace kwo::platform
