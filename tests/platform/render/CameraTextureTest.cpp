/*
 * Checks how pictures pushed into a ScriptedCamera reach a CameraTexture, and how playing,
 * stopping and destroying textures affect the camera and the frame loop. Most tests follow one
 * path: Play(), push an RgbaImage, advance the Application by one step, then read the texture's
 * size, pixels and update flag. The fixture shares one application, camera and texture. The last
 * two tests build their own, because they need a camera held by two textures, none at all, or one
 * that refuses to open.
 */
#include "platform/render/CameraTexture.h"
#include "platform/camera/ScriptedCamera.h"
#include "platform/qr/QrReader.h"
#include "platform/qr/QrWriter.h"
#include "platform/render/Renderer2D.h"
#include "platform/scene/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kwo::platform {
namespace {

// The adjacent literals join into one string, so the spaces after "Nord" are part of what the QR
// reader must give back.
const std::string kLabel = "kwomz7"
                           "A1B2C3D4E5F6"
                           "Spielgeraet Nord        "
                           "017"
                           "00112233445566778899aabbccddeeff";

// A camera frame: white, a QR label at the left, a red top row and a blue
// bottom row so the row order shows.
RgbaImage LabelFrame()
{
    RgbaImage frame(640, 360);
    // This sets alpha to 255 as well, which is why the coloured rows below write only three
    // channels and still compare as opaque.
    std::fill(frame.mPixels.begin(), frame.mPixels.end(), uint8_t{255});
    const RgbaImage code = QrWriter::Write(kLabel, 300);
    // Copied row by row because the code is narrower than the frame. Nothing clips here, so with
    // its corner at (20, 30) the code may be at most 620 pixels wide and 330 high.
    for (int y = 0; y < code.mHeight; ++y) {
        std::copy_n(code.Row(y), code.mWidth * 4, frame.Row(30 + y) + 20 * 4);
    }
    for (int x = 0; x < frame.mWidth; ++x) {
        uint8_t* top = frame.Row(0) + x * 4;
        uint8_t* bottom = frame.Row(frame.mHeight - 1) + x * 4;
        top[0] = 255, top[1] = 0, top[2] = 0;
        bottom[0] = 0, bottom[1] = 0, bottom[2] = 255;
    }
    return frame;
}

class CameraTextureTest : public ::testing::Test {
protected:
    CameraTextureTest()
    {
        auto camera = std::make_unique<ScriptedCamera>();
        // Taken before the move, which leaves `camera` null. The fixture does not own the camera
        // through this pointer.
        mCamera = camera.get();
        mTexture = std::make_unique<CameraTexture>(std::move(camera), mApp);
    }
    void Step() { mApp.Step(1.f / 60.f); }

    // Declared before the texture that is built on it, so it is destroyed after it.
    Application mApp;
    ScriptedCamera* mCamera = nullptr;
    std::unique_ptr<CameraTexture> mTexture;
};

TEST_F(CameraTextureTest, APushedPictureBecomesTheTextureForOneFrameWithItsRowsBottomUp)
{
    EXPECT_EQ(mTexture->Width(), CameraTexture::kPlaceholderSide);
    EXPECT_EQ(mTexture->Height(), CameraTexture::kPlaceholderSide);
    ASSERT_TRUE(mTexture->Play());
    Step();
    EXPECT_FALSE(mTexture->DidUpdateThisFrame()) << "nothing filmed yet";

    // Two pictures of different sizes wait for the same step, so the width tells which one was
    // shown.
    mCamera->Push(RgbaImage(320, 200));
    mCamera->Push(LabelFrame());
    Step();
    ASSERT_TRUE(mTexture->DidUpdateThisFrame());
    EXPECT_EQ(mTexture->Width(), 640) << "only the newest picture shows";
    EXPECT_EQ(mTexture->Height(), 360);
    EXPECT_EQ(mTexture->Texture()->GetPixel32(5, 0), (Color32{0, 0, 255, 255}))
        << "texture row 0 is the bottom";
    EXPECT_EQ(mTexture->Texture()->GetPixel32(5, 359), (Color32{255, 0, 0, 255}));
    // The label must come back whole from the pixels, size and row order that the texture itself
    // reports.
    EXPECT_EQ(
        QrReader().Read(mTexture->Pixels(), mTexture->Width(), mTexture->Height(), mTexture->Rows()), kLabel);
    const uint64_t version = mTexture->Texture()->Version();

    Step();
    EXPECT_FALSE(mTexture->DidUpdateThisFrame());
    EXPECT_EQ(mTexture->Texture()->Version(), version) << "an old picture is not uploaded again";
    // The last picture stays in place although the update flag has dropped.
    EXPECT_EQ(mTexture->Width(), 640);

    mCamera->SetVideoRotationAngle(270);
    EXPECT_EQ(mTexture->VideoRotationAngle(), 270);
}

TEST_F(CameraTextureTest, ThePicturesBufferBecomesTheTextureUncopiedAndIsDrawnUpright)
{
    ASSERT_TRUE(mTexture->Play());
    auto renderer = Renderer2D::CreateOffscreen(640, 360);
    ASSERT_NE(renderer, nullptr);
    // Repeated because the later pictures replace one that is already showing.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        RgbaImage picture = LabelFrame();
        // Moving a vector keeps its heap buffer, so the same address at the end means every
        // hand-over was a move.
        const uint8_t* bytes = picture.mPixels.data();
        mCamera->Push(std::move(picture));
        Step();
        ASSERT_TRUE(mTexture->DidUpdateThisFrame());
        EXPECT_EQ(mTexture->Pixels().data(), bytes) << "the picture was copied on its way";
        // Drawn as it is: red at the top of the screen, blue at the bottom.
        renderer->BeginFrame(Color::Black());
        // The target has the texture's own size, so screen row 359 shows texture row 0.
        renderer->DrawTexture(mTexture->Texture(), {0.f, 0.f, 640.f, 360.f}, Color::White());
        EXPECT_EQ(renderer->ReadPixel(5, 0), (Color32{255, 0, 0, 255}));
        EXPECT_EQ(renderer->ReadPixel(5, 359), (Color32{0, 0, 255, 255}));
        renderer->EndFrame();
    }
}

TEST_F(CameraTextureTest, StoppedOrGoneTexturesLeaveTheFrameLoopAlone)
{
    ASSERT_TRUE(mTexture->Play());
    mTexture->Stop();
    EXPECT_FALSE(mTexture->IsPlaying());
    mCamera->Push(LabelFrame());
    Step();
    EXPECT_FALSE(mTexture->DidUpdateThisFrame());
    EXPECT_EQ(mTexture->Width(), CameraTexture::kPlaceholderSide);

    // A texture destroyed by an earlier hook of the same phase: its own
    // hook is already in the phase's list and must not reach it.
    mApp.AddFrameHook(FramePhase::Events, [this] {
        mTexture.reset();
        // The pointer would dangle once the texture and its camera are gone.
        mCamera = nullptr;
    });
    ASSERT_TRUE(mTexture->Play());
    Step();
    // This step starts with the texture already gone; resetting an empty pointer again does
    // nothing.
    Step();
    EXPECT_EQ(mTexture, nullptr);
}

TEST(CameraTexture, AnOlderTextureOfTheSameCameraNeverStopsTheNewerOne)
{
    Application app;
    // Shared, so the test can still ask the camera after `older` is destroyed.
    auto camera = std::make_shared<ScriptedCamera>();
    auto older = std::make_unique<CameraTexture>(camera, app);
    ASSERT_TRUE(older->Play());
    older->Stop();
    CameraTexture newer(camera, app);
    ASSERT_TRUE(newer.Play());
    // The older one goes while the newer one films (a page's task that
    // still held it ends).
    older.reset();
    EXPECT_TRUE(camera->IsPlaying());
    camera->Push(RgbaImage(32, 24));
    app.Step(1.f / 60.f);
    EXPECT_TRUE(newer.DidUpdateThisFrame());
    EXPECT_EQ(newer.Width(), 32);
}

TEST(CameraTexture, WithoutAWorkingCameraPlayFails)
{
    Application app;
    CameraTexture none(nullptr, app);
    EXPECT_FALSE(none.Play());
    EXPECT_FALSE(none.IsPlaying());
    EXPECT_EQ(none.VideoRotationAngle(), 0);

    auto broken = std::make_unique<ScriptedCamera>();
    // Must be set before the move below empties `broken`.
    broken->SetOpenFails(true);
    CameraTexture refusing(std::move(broken), app);
    EXPECT_FALSE(refusing.Play());
    app.Step(1.f / 60.f);
    EXPECT_FALSE(refusing.DidUpdateThisFrame());
}

} // namespace
} // namespace kwo::platform
