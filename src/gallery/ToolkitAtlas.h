// Where the pictures of the gallery's sample atlas lie. The resource maker
// draws the atlas texture by these rectangles at build time, and the
// gallery pages name the same rectangles in their TexAtlasScript, so the
// two cannot drift apart. Rectangles are in pixels from the lower-left
// corner of the texture.
#pragma once

namespace kwo::gallery::toolkit_atlas {

inline constexpr const char* kResource = "gallery/toolkit.atlas_tex";
inline constexpr int kSide = 512;

struct Picture {
    const char* name;
    int x, y, width, height;
    int xframes, yframes;
};

// Seven-segment digits 0..9, a row of white ones over a row of gold ones:
// frame offset 10 selects the gold style.
inline constexpr Picture kDigits{"Digits", 0, 384, 400, 128, 10, 2};
inline constexpr int kDigitWidth = 40;
inline constexpr int kDigitHeight = 64;
// Eleven frames: a blank one first, then 0..9.
inline constexpr Picture kDigitsBlank{"DigitsBlank", 0, 320, 440, 64, 11, 1};
// Eight frames of a turning spoke wheel.
inline constexpr Picture kWheel{"Wheel", 0, 256, 512, 64, 8, 1};
// Eight frames of a bouncing ball.
inline constexpr Picture kBall{"Ball", 0, 192, 512, 64, 8, 1};
inline constexpr Picture kStar{"Star", 0, 128, 64, 64, 1, 1};
inline constexpr Picture kHeart{"Heart", 64, 128, 64, 64, 1, 1};
inline constexpr Picture kCoin{"Coin", 128, 128, 64, 64, 1, 1};
inline constexpr Picture kPictures[] = {kDigits, kDigitsBlank, kWheel, kBall, kStar, kHeart, kCoin};

// A JPEG colour picture with its coverage in a separate grey picture.
inline constexpr const char* kPhotoResource = "gallery/photo.atlas_tex_jpg";
inline constexpr int kPhotoSide = 256;

// A short clip for the video sprite (320 x 180, 20 pictures a second).
inline constexpr const char* kClipResource = "gallery/clip";
inline constexpr int kClipFrames = 40;

} // namespace kwo::gallery::toolkit_atlas
