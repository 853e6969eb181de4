#include "ui/TransformAnimationScript.h"
#include "platform/harness/Harness.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "ui/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kwo {
namespace {

using namespace platform;
using Ani = TransformAnimationScript;

// Notes every step and stop it hears, with the position at that moment.
class AniListener : public Behaviour<AniListener> {
public:
    std::vector<float> mSteps;
    int mStopped = 0;
    int mStepsAtStop = -1;
    static void RegisterMessages(MessageTable<AniListener>& t)
    {
        t.Add(msg::OnTransformAni, &AniListener::OnStep);
        t.Add(msg::OnTransformAniStopped, &AniListener::OnStopped);
    }
    void OnStep(Ref<Ani> ani) { mSteps.push_back(ani ? ani->GetTransform().LocalPosition().x : NAN); }
    void OnStopped(Ref<Ani>)
    {
        ++mStopped;
        mStepsAtStop = static_cast<int>(mSteps.size());
    }
};

class TransformAnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.Boot([&](Scene&) {
            mObj = GameObject::Create("Moved");
            mAni = mObj->AddComponent<Ani>();
            mListener = mObj->AddComponent<AniListener>();
            mAni->OnTransformAni = mObj;
            mAni->OnTransformAniStopped = mObj;
            mAni->UseLocalPositionFlag = true;
            // Steps of exactly the frame time, however the frames vary.
            mAni->IgnoreTimeScaleFlag = true;
        });
    }
    Vector3 Pos() { return mObj->GetTransform().LocalPosition(); }

    Harness h;
    Ref<GameObject> mObj;
    Ani* mAni = nullptr;
    AniListener* mListener = nullptr;
};

TEST_F(TransformAnimationTest, AMoveToWhereItStandsArrivesAndStopsInTheSameCall)
{
    auto scope = h.MakeCurrent();
    mObj->GetTransform().SetLocalPosition({5.f, 6.f, 0.f});
    mAni->LinearVelocity = 100.f;
    mAni->SetMoveTo({5.f, 6.f, 0.f});
    EXPECT_FALSE(mAni->IsMovingFlag());
    EXPECT_EQ(mListener->mSteps.size(), 1u);
    EXPECT_EQ(mListener->mStopped, 1);
}

TEST_F(TransformAnimationTest, AnArrivingStepLeavesTheUnusedTimeForTheNextAnimation)
{
    {
        auto scope = h.MakeCurrent();
        mAni->LinearVelocity = 100.f;
        mAni->SetMoveTo({80.f, 0.f, 0.f});
    }
    // The start step had no time left over, so nothing moved yet.
    EXPECT_FLOAT_EQ(Pos().x, 0.f);
    h.Step(1, 0.5f);
    EXPECT_FLOAT_EQ(Pos().x, 50.f);
    EXPECT_TRUE(mAni->IsMovingFlag());
    h.Step(1, 0.5f);
    EXPECT_FLOAT_EQ(Pos().x, 80.f);
    EXPECT_FALSE(mAni->IsMovingFlag());
    EXPECT_NEAR(mAni->RemainingDtime(), 0.2f, 1e-5f);
    EXPECT_EQ(mListener->mStopped, 1);
    // The next move's first step spends that time at once.
    {
        auto scope = h.MakeCurrent();
        mAni->SetMoveTo({200.f, 0.f, 0.f});
    }
    EXPECT_NEAR(Pos().x, 100.f, 1e-3f);
}

TEST_F(TransformAnimationTest, TheSpeedChangesAsAskedAndStaysInItsBounds)
{
    struct Case {
        const char* what;
        float velocity, acc, fade, minV, maxV;
        float expectedAfterOneSecond;
    };
    const Case cases[] = {
        {"fade-in rises 10 per second", 100.f, 0.f, 10.f, 0.f, 100000.f, 10.f},
        {"acceleration without fade", 100.f, 50.f, -1.f, 0.f, 100000.f, 150.f},
        {"deceleration held at the minimum", 100.f, -300.f, -1.f, 20.f, 100000.f, 20.f},
        {"acceleration held at the maximum", 100.f, 300.f, -1.f, 0.f, 250.f, 250.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto scope = h.MakeCurrent();
            mAni->Stop();
            mObj->GetTransform().SetLocalPosition({});
            mAni->LinearVelocity = c.velocity;
            mAni->LinearAcc = c.acc;
            mAni->LinearFadeAcc = c.fade;
            mAni->MinLinearVelocity = c.minV;
            mAni->MaxLinearVelocity = c.maxV;
            mAni->SetMoveTo({1e6f, 0.f, 0.f});
        }
        h.StepSeconds(1.0, 0.1f);
        EXPECT_NEAR(mAni->CurLinearVelocity(), c.expectedAfterOneSecond, 1e-2f);
    }
}

TEST_F(TransformAnimationTest, ASpringStartsAtFullDeflectionWithPhase90AndRestsAfterItsDuration)
{
    {
        auto scope = h.MakeCurrent();
        mObj->GetTransform().SetLocalPosition({10.f, 0.f, 0.f});
        mAni->SpringMaxAmp = 100.f;
        mAni->SpringMinAmp = 0.25f;
        mAni->SpringDuration = 1.f;
        mAni->SpringFreq = 2.f;
        mAni->SpringPhase = 90.f;
        mAni->SpringDirection = {3.f, 0.f, 0.f}; // normalised by the spring
        mAni->Spring();
    }
    EXPECT_NEAR(Pos().x, 110.f, 1e-3f);
    EXPECT_EQ(mAni->MoveType(), Ani::MT_SPRING);
    h.StepSeconds(0.9, 0.01f);
    EXPECT_TRUE(mAni->IsMovingFlag());
    h.StepSeconds(0.15, 0.01f);
    EXPECT_FALSE(mAni->IsMovingFlag());
    // It rests on the point the spring swung about.
    EXPECT_NEAR(Pos().x, 10.f, 1e-4f);
    EXPECT_EQ(mListener->mStopped, 1);
}

TEST_F(TransformAnimationTest, ASpringPastItsLimitRestartsAtTheLimitWithTheRemainingDuration)
{
    {
        auto scope = h.MakeCurrent();
        mAni->SpringDirection = {1.f, 0.f, 0.f};
        mAni->SpringMaxAmp = -100.f;
        mAni->SpringLimitAmp = -40.f; // its size counts
        mAni->SpringPhase = 90.f;
        mAni->SpringFreq = 1.f;
        mAni->Spring();
    }
    // Held at the limit, on the side of the starting amplitude.
    EXPECT_NEAR(Pos().x, -40.f, 1e-3f);
    EXPECT_FLOAT_EQ(mAni->SpringLimitAmp, 40.f);
    float largest = 0.f;
    for (int i = 0; i < 200 && mAni->IsMovingFlag(); ++i) {
        h.Step(1, 0.01f);
        largest = std::max(largest, std::fabs(Pos().x));
    }
    EXPECT_LE(largest, 40.f + 1e-3f);
    EXPECT_FALSE(mAni->IsMovingFlag());
}

TEST_F(TransformAnimationTest, ASpringFromAVelocityHoldsItsEnergy)
{
    {
        auto scope = h.MakeCurrent();
        mAni->SpringPhase = 90.f;
        mAni->Spring({0.f, -200.f, 0.f}, 100.f);
    }
    // sqrt(200^2 * 0.5 / 100) along the velocity.
    EXPECT_NEAR(Pos().y, -std::sqrt(200.f), 1e-3f);
    {
        auto scope = h.MakeCurrent();
        mAni->Stop();
        mObj->GetTransform().SetLocalPosition({});
        mAni->Spring({0.f, 500.f, 0.f}, 0.f);
    }
    // No stiffness, no swing: it rests at once instead of flying off.
    EXPECT_FALSE(mAni->IsMovingFlag());
    EXPECT_EQ(Pos(), Vector3{});
}

// Starts a move from its own Update, as the page mover does from a message.
class StartInUpdate : public Behaviour<StartInUpdate> {
public:
    Ani* mAni = nullptr;
    bool mDone = false;
    void Update() override
    {
        if (mDone || !mAni)
            return;
        mDone = true;
        mAni->LinearVelocity = 60.f;
        mAni->SetMoveTo({100.f, 0.f, 0.f});
    }
};

TEST_F(TransformAnimationTest, TheFrameThatStartsAnAnimationTakesNoSecondStep)
{
    // The starter comes before the animation, so the animation's own step
    // follows in the same frame and must stay out.
    Harness h2;
    Ref<GameObject> obj;
    Ani* ani = nullptr;
    h2.Boot([&](Scene&) {
        obj = GameObject::Create("Moved");
        auto* starter = obj->AddComponent<StartInUpdate>();
        ani = obj->AddComponent<Ani>();
        ani->IgnoreTimeScaleFlag = true;
        starter->mAni = ani;
    });
    EXPECT_FLOAT_EQ(obj->GetTransform().LocalPosition().x, 0.f);
    h2.Step(1, 0.5f);
    EXPECT_FLOAT_EQ(obj->GetTransform().LocalPosition().x, 30.f);
}

TEST_F(TransformAnimationTest, StepsRunInThePhaseTheUpdateTypeNames)
{
    // Three frames of 0.01 s at speed 100: per-frame and late steps move
    // 1 each, fixed steps 2 each (0.02 s) in the frames that have one.
    const Ani::EnumUpdateType types[] = {Ani::UT_NORMAL, Ani::UT_LATE, Ani::UT_FIXED};
    for (Ani::EnumUpdateType type : types) {
        SCOPED_TRACE(static_cast<int>(type));
        {
            auto scope = h.MakeCurrent();
            mAni->Stop();
            mObj->GetTransform().SetLocalPosition({});
            mAni->UpdateType = type;
            mAni->LinearVelocity = 100.f;
            mAni->SetMoveTo({1000.f, 0.f, 0.f});
        }
        h.Step(3, 0.01f);
        if (type == Ani::UT_FIXED) {
            const float steps = Pos().x / 2.f;
            EXPECT_NEAR(steps, std::round(steps), 1e-3f);
            EXPECT_GE(steps, 1.f);
            EXPECT_LE(steps, 2.f);
        } else {
            EXPECT_NEAR(Pos().x, 3.f, 1e-3f);
        }
    }
}

} // namespace
} // namespace kwo
