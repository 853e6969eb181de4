#include "platform/camera/CameraShot.h"
#include "platform/qr/QrReader.h"
#include "platform/qr/QrWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kwo::platform {
namespace {

// A label as the gaming machines carry it: id, padded name, place, key.
const std::string kLabel = "kwomz7"
                           "A1B2C3D4E5F6"
                           "Spielgerät Nord         "
                           " 17"
                           "00112233445566778899aabbccddeeff";

// The picture placed on a white frame, as a screenshot or camera shows it.
RgbaImage OnFrame(const RgbaImage& code, int width, int height, int left, int top)
{
    RgbaImage frame(width, height);
    std::fill(frame.mPixels.begin(), frame.mPixels.end(), uint8_t{255});
    for (int y = 0; y < code.mHeight; ++y) {
        std::copy_n(code.Row(y), code.mWidth * 4, frame.Row(top + y) + left * 4);
    }
    return frame;
}

RgbaImage FlippedRows(const RgbaImage& image)
{
    RgbaImage out(image.mWidth, image.mHeight);
    for (int y = 0; y < image.mHeight; ++y) {
        std::copy_n(image.Row(image.mHeight - 1 - y), image.mWidth * 4, out.Row(y));
    }
    return out;
}

TEST(Qr, WrittenTextsReadBackExactlyAtTheAskedWidth)
{
    struct Case {
        const char* what;
        std::string text;
        int width;
    };
    const std::vector<Case> cases{
        {"device label with umlaut", kLabel, 300},
        {"one character", "x", 64},
        {"transfer chunk",
            "kwodtmmz7"
            "003"
            "017"
                + std::string(200, 'Q'),
            512},
        {"UTF-8 beyond Latin-1", "Gerät ✓ 机器", 200},
        {"odd width not a module multiple", kLabel, 333},
    };
    const QrReader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RgbaImage code = QrWriter::Write(c.text, c.width);
        ASSERT_EQ(code.mWidth, c.width);
        ASSERT_EQ(code.mHeight, c.width);
        ASSERT_EQ(code.mPixels.size(), static_cast<size_t>(c.width) * c.width * 4);
        EXPECT_EQ(reader.Read(code), c.text);
        // Only black and opaque white: a grey edge would blur small codes.
        for (size_t i = 0; i < code.mPixels.size(); i += 4) {
            ASSERT_TRUE(code.mPixels[i] == 0 || code.mPixels[i] == 255);
            ASSERT_EQ(code.mPixels[i + 3], 255);
        }
    }
}

TEST(Qr, WrittenCodesKeepAQuietZoneAtEveryWidth)
{
    // A camera finds a code on a dark surface only by its white border.
    // The border must be four modules wide whatever width is asked: the
    // writer once left four pixels, which read on white paper but not in
    // front of a grey machine.
    const QrReader reader;
    for (int width = 240; width <= 640; width += 20) {
        SCOPED_TRACE(width);
        const RgbaImage code = QrWriter::Write(kLabel, width);
        ASSERT_EQ(code.mWidth, width);
        // The label is a version-5 symbol: 37 modules.
        const int module = width / (37 + 2 * QrWriter::kQuietModules);
        const int quiet = (width - 37 * module) / 2;
        const int after = quiet + 37 * module;
        EXPECT_GE(quiet, 4 * module);
        EXPECT_GE(width - after, 4 * module);
        for (int i = 0; i < width; ++i) {
            for (const auto& [x, y] : {std::pair{i, quiet - 1}, std::pair{quiet - 1, i}, std::pair{i, after},
                     std::pair{after, i}}) {
                ASSERT_EQ(code.Row(y)[x * 4], 255) << "black inside the quiet zone at " << x << "," << y;
            }
        }
        ShotOptions onDesk;
        onDesk.mSide = 360;
        EXPECT_EQ(reader.Read(CameraShot::Take(code, onDesk)), kLabel);
    }
}

TEST(Qr, WriterRefusesWhatCannotBeACode)
{
    struct Case {
        const char* what;
        std::string text;
        int width;
    };
    const std::vector<Case> cases{
        {"empty text", "", 200},
        {"zero width", kLabel, 0},
        {"negative width", kLabel, -5},
        {"absurd width", kLabel, QrWriter::kMaxWidth + 1},
        {"too long for any version", std::string(4000, 'a'), 1000},
        {"narrower than the modules", kLabel, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RgbaImage code = QrWriter::Write(c.text, c.width);
        EXPECT_TRUE(code.Empty());
        EXPECT_TRUE(code.mPixels.empty());
    }
}

TEST(Qr, ReaderFindsACodeInALargerFrameAndHonoursTheRowOrder)
{
    const RgbaImage frame = OnFrame(QrWriter::Write(kLabel, 240), 1280, 720, 700, 300);
    const QrReader reader;
    EXPECT_EQ(reader.Read(frame), kLabel);
    // A texture keeps its rows bottom-up; read that way, the stored rows
    // are the right picture again.
    const RgbaImage stored = FlippedRows(frame);
    EXPECT_EQ(reader.Read(stored.mPixels, stored.mWidth, stored.mHeight, RowOrder::BottomUp), kLabel);
}

TEST(Qr, ReaderReturnsNoneForPicturesWithoutACodeAndForBadSizes)
{
    const QrReader reader;
    const RgbaImage code = QrWriter::Write(kLabel, 200);
    RgbaImage blank(640, 480);
    std::fill(blank.mPixels.begin(), blank.mPixels.end(), uint8_t{200});
    EXPECT_EQ(reader.Read(blank), std::nullopt);

    struct Case {
        const char* what;
        size_t bytes;
        int width, height;
    };
    const std::vector<Case> cases{
        {"one byte short", code.mPixels.size() - 1, 200, 200},
        {"no pixels", 0, 200, 200},
        {"zero width", code.mPixels.size(), 0, 200},
        {"negative height", code.mPixels.size(), 200, -1},
        {"side beyond the limit", code.mPixels.size(), QrReader::kMaxSide + 1, 1},
        {"area beyond the limit", code.mPixels.size(), 8000, 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The span claims only `bytes`; a reader trusting width x height
        // would read past it (the sanitizer build sees that).
        EXPECT_EQ(reader.Read(std::span(code.mPixels.data(), c.bytes), c.width, c.height), std::nullopt);
    }
}

TEST(Qr, LabelsAreReadFromFramesAsAPhoneCameraSeesThem)
{
    const QrReader reader;
    // Three label widths: how the modules fall on the camera's pixels
    // decides more than one would think.
    for (const int width : {300, 400, 500}) {
        const RgbaImage code = QrWriter::Write(kLabel, width);
        for (const NamedShot& shot : CameraShot::PhoneViews()) {
            SCOPED_TRACE(shot.mName + " @" + std::to_string(width));
            const RgbaImage frame = CameraShot::Take(code, shot.mOptions);
            ASSERT_EQ(frame.mWidth, 1280);
            ASSERT_EQ(frame.mHeight, 720);
            EXPECT_EQ(reader.Read(frame), kLabel);
        }
    }
    // A frame of the desk alone holds no code.
    RgbaImage blank(1, 1);
    blank.mPixels = {120, 118, 112, 255};
    EXPECT_EQ(reader.Read(CameraShot::Take(blank, CameraShot::PhoneViews().back().mOptions)), std::nullopt);
}

} // namespace
} // namespace kwo::platform
