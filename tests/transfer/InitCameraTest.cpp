// The camera preview on a real scene under the harness's scripted camera:
// the wait for the first real picture, the turn by the reported angle,
// the size from the main camera's view, and the one texture per app.
#include "transfer/InitCamera.h"

#include "platform/base/RgbaImage.h"
#include "platform/device/Screen.h"
#include "platform/harness/Harness.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "tasks/CoroutineProperties.h"
#include "tasks/CoroutineScheduler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kwo {
namespace {

using platform::Harness;
using platform::RgbaImage;

class InitCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto scope = mHarness.MakeCurrent();
        auto cameraObj = platform::GameObject::Create("MainCamera");
        cameraObj->GetTransform().SetPosition({0.f, 0.f, -100.f});
        mMainCamera = cameraObj->AddComponent<platform::Camera>();
        mMainCamera->SetMain(true);
        mMainCamera->SetOrthographicSize(600.f);
        mSprite = platform::GameObject::Create("Preview")->AddComponent<SpriteScript>();
        mCors = CoroutineScheduler::Create();
    }
    void TearDown() override
    {
        auto scope = mHarness.MakeCurrent();
        mCors->Dispose();
        InitCamera::Dispose();
    }

    // Starts the task; each Frame() runs one app frame and one task step,
    // pushing `frame` first when it has pixels.
    void Start(bool withSprite = true)
    {
        auto scope = mHarness.MakeCurrent();
        mTask = mCors->StartCoroutine(
            InitCamera::InitCoRBody(withSprite ? platform::Ref<SpriteScript>(mSprite) : nullptr));
    }
    void Frame(const RgbaImage& frame = {})
    {
        if (!frame.Empty())
            mHarness.Camera().Push(frame);
        mHarness.Step();
        auto scope = mHarness.MakeCurrent();
        mCors->Update(UpdateType::NORMAL);
    }
    // Runs frames of `frame` until the task ends; false if it never does.
    bool RunToEnd(const RgbaImage& frame, int maxFrames = 10)
    {
        for (int i = 0; i < maxFrames && mTask->IsActive(); ++i)
            Frame(frame);
        return !mTask->IsActive();
    }
    float SpriteZ()
    {
        auto scope = mHarness.MakeCurrent();
        return mSprite->GetGameObject().GetTransform().EulerAngles().z;
    }

    Harness mHarness;
    platform::Camera* mMainCamera = nullptr;
    SpriteScript* mSprite = nullptr;
    CorsPtr mCors;
    CorpPtr mTask;
};

TEST_F(InitCameraTest, PlaceholderPicturesAreWaitedOutBeforeThePreviewIsSized)
{
    Start();
    // Nothing delivered yet: the task waits, whatever the frame count.
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_TRUE(mTask->IsActive());
    // A camera that starts with 16 x 16 pictures.
    for (int i = 0; i < 4; ++i)
        Frame(RgbaImage(16, 16));
    EXPECT_TRUE(mTask->IsActive());
    EXPECT_EQ(mSprite->TexWidth, -1) << "not sized while the picture is 16 pixels wide";
    // 17 pixels is a real picture.
    ASSERT_TRUE(RunToEnd(RgbaImage(17, 16)));
    auto texture = InitCamera::TextureOf(*mTask);
    ASSERT_TRUE(texture);
    auto scope = mHarness.MakeCurrent();
    EXPECT_EQ(texture, InitCamera::CameraTexture());
    EXPECT_EQ(mSprite->TexWidth, 17);
    EXPECT_EQ(mSprite->TexHeight, 16);
    EXPECT_EQ(mSprite->GetRenderer()->GetMaterial().MainTexture(), texture->Texture());
}

TEST_F(InitCameraTest, ThePreviewIsTurnedByTheCameraAngleAndSizedFromTheView)
{
    struct Case {
        int angle;
        float orthoSize;
        float width, height;
        float spriteZ;
    };
    const Case cases[] = {
        // Upright: the extent is limited by the texture's height.
        {0, 600.f, 1280.f, 720.f, 0.f},
        {0, 400.f, 711.1f, 400.f, 0.f},
        {180, 600.f, 1280.f, 720.f, 180.f},
        // On its side: limited by the texture's width, 2 * 600 - 400 = 800.
        {90, 600.f, 800.f, 450.f, 270.f},
        {270, 600.f, 800.f, 450.f, 90.f},
        {90, 1000.f, 1280.f, 720.f, 270.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " degrees, size " << c.orthoSize);
        {
            auto scope = mHarness.MakeCurrent();
            mSprite->GetGameObject().GetTransform().SetRotation({});
            mMainCamera->SetOrthographicSize(c.orthoSize);
        }
        mHarness.Camera().SetVideoRotationAngle(c.angle);
        Start();
        ASSERT_TRUE(RunToEnd(RgbaImage(1280, 720)));
        EXPECT_NEAR(mSprite->Width, c.width, 0.05f);
        EXPECT_NEAR(mSprite->Height, c.height, 0.05f);
        EXPECT_TRUE(mSprite->LockWidthAndHeightFlag);
        EXPECT_NEAR(std::fmod(SpriteZ() + 360.f, 360.f), c.spriteZ, 0.01f);
        // The quad is as wide as Width, whichever way it is turned.
        const auto& v = mSprite->Vertices();
        EXPECT_NEAR(v[2].x - v[0].x, c.width, 0.05f);
    }
}

TEST_F(InitCameraTest, RunningAgainTurnsFromWhereTheSpriteIsAndReplacesTheTexture)
{
    mHarness.Camera().SetVideoRotationAngle(90);
    Start();
    ASSERT_TRUE(RunToEnd(RgbaImage(1280, 720)));
    const auto first = InitCamera::TextureOf(*mTask);
    EXPECT_NEAR(SpriteZ(), 270.f, 0.01f);
    // Without the rotation put back, the second run turns the sprite again.
    Start();
    ASSERT_TRUE(RunToEnd(RgbaImage(1280, 720)));
    const auto second = InitCamera::TextureOf(*mTask);
    EXPECT_NEAR(SpriteZ(), 180.f, 0.01f);
    EXPECT_NEAR(mSprite->Width, 1280.f, 0.05f) << "upside down again: upright sizing";
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->IsPlaying()) << "the earlier texture is stopped";
    EXPECT_TRUE(second->IsPlaying());
    EXPECT_EQ(mHarness.Camera().OpenCount(), 2);

    auto scope = mHarness.MakeCurrent();
    InitCamera::Dispose();
    EXPECT_FALSE(InitCamera::CameraTexture());
    EXPECT_FALSE(second->IsPlaying());
    EXPECT_FALSE(mHarness.Camera().IsPlaying());
    InitCamera::Dispose();
}

TEST_F(InitCameraTest, WithoutACameraTheTaskEndsAtOnceWithNoTexture)
{
    mHarness.Camera().SetOpenFails(true);
    Start();
    Frame();
    EXPECT_FALSE(mTask->IsActive());
    EXPECT_FALSE(InitCamera::TextureOf(*mTask));
    auto scope = mHarness.MakeCurrent();
    EXPECT_FALSE(InitCamera::CameraTexture());
    EXPECT_EQ(mSprite->TexWidth, -1);
}

TEST_F(InitCameraTest, WithoutASpriteOnlyTheCameraIsOpened)
{
    Start(false);
    ASSERT_TRUE(RunToEnd(RgbaImage(640, 480)));
    const auto texture = InitCamera::TextureOf(*mTask);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 640);
    EXPECT_EQ(mSprite->TexWidth, -1);
}

TEST(InitCameraPortrait, PortraitMeansNarrowerThanTall)
{
    Harness phone({.screenWidth = 1080, .screenHeight = 1920});
    auto scope = phone.MakeCurrent();
    EXPECT_TRUE(InitCamera::IsPortraitMode());
    platform::Screen::SetResolution(1920, 1080);
    EXPECT_FALSE(InitCamera::IsPortraitMode());
    platform::Screen::SetResolution(1000, 1000);
    EXPECT_FALSE(InitCamera::IsPortraitMode());
}

} // namespace
} // namespace kwo
