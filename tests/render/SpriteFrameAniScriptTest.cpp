/*
 * Advances a frame animation on a fake clock and checks which sprite frame is on screen after each
 * display frame. Boot sets up a sprite, an animation over its frames and a listener; Run starts
 * playing, and Frames steps the clock and collects what is shown. Tests that play several variants
 * on one object call Stop with SF_BEGIN first, so that each variant starts at the beginning. The
 * sequence tests replace plain frame counting with lists of steps, which may change the frame time
 * or lead to another animation.
 */
#include "render/SpriteFrameAniScript.h"
#include "platform/harness/Harness.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "render/FrameAniContainerScript.h"
#include "render/SpriteScript.h"
#include "ui/Messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace kwo::test {
namespace {

using platform::GameObject;
using platform::Harness;
using platform::Ref;
using Ani = SpriteFrameAniScript;
using Status = Ani::EnumFrameAniStatus;

// Hears "OnFrameAni" and notes the frame shown at that moment.
class FrameListener : public platform::Behaviour<FrameListener> {
public:
    std::vector<int> frames;
    static void RegisterMessages(platform::MessageTable<FrameListener>& t)
    {
        // Ties the message to the method; without this entry the listener would note nothing.
        t.Add(msg::OnFrameAni, &FrameListener::OnFrameAni);
    }
    void OnFrameAni(SpriteFrameAniScript* ani) { frames.push_back(ani->CurFrame()); }
};

// Binary fractions of a second keep the frame time counter exact.
constexpr float kFrameTime = 0.125f;

class SpriteFrameAniScriptTest : public ::testing::Test {
protected:
    // A sprite of `frames` frames in one row and an animation over 0 .. frames - 1.
    void Boot(int frames, int spriteFrames = -1)
    {
        h.Boot([&](platform::Scene&) {
            Ref<GameObject> go = GameObject::Create("Anim");
            sprite = go->AddComponent<SpriteScript>();
            sprite->TexWidth = 10 * frames;
            sprite->TexHeight = 10;
            sprite->Xframes = frames;
            // -1 means as many frames as the animation uses. A smaller number gives an animation
            // that runs past the sprite's last frame.
            sprite->NrOfFrames = spriteFrames < 0 ? frames : spriteFrames;
            ani = go->AddComponent<SpriteFrameAniScript>();
            ani->BeginFrameNr = 0;
            ani->EndFrameNr = frames - 1;
            // Zero plays without end; a positive number stops the animation after that many steps.
            ani->NrOfFramesToPlay = 0;
            ani->TimePerFrame = kFrameTime;
            // Real time of the fake clock: exact, where the smoothed frame
            // time would lag behind a change of step.
            ani->IgnoreTimeScaleFlag = true;
            listener = GameObject::Create("Listener")->AddComponent<FrameListener>();
            ani->OnFrameAni = &listener->GetGameObject();
        });
    }
    // The sprite's frame after each of `count` frames of dt.
    std::vector<int> Frames(int count, float dt = kFrameTime)
    {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) {
            h.Step(1, dt);
            out.push_back(sprite->FrameNr);
        }
        return out;
    }

    Harness h;
    SpriteScript* sprite = nullptr;
    SpriteFrameAniScript* ani = nullptr;
    FrameListener* listener = nullptr;
};

TEST_F(SpriteFrameAniScriptTest, ForwardsOneFramePerFrameTimeStartingAfterRun)
{
    Boot(4);
    ani->Run();
    // Half a frame time per display frame: a step every second frame.
    EXPECT_EQ(Frames(10, kFrameTime / 2), (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 0, 0, 1}));
    // Display frames that change nothing send no message: ten of them gave five steps, so five
    // notes.
    EXPECT_EQ(listener->frames, (std::vector<int>{1, 2, 3, 0, 1}));

    // Run inside a frame: that frame takes no step, however late it is.
    ani->Stop(Ani::EnumStartFrame::SF_BEGIN);
    ani->RunAtStartFlag = true;
    // The copy takes over RunAtStartFlag and starts itself during the next step, while the
    // original stays stopped.
    Ref<GameObject> other = Instantiate(Ref<GameObject>(&ani->GetGameObject()));
    // One second is eight frame times, yet the copy must still show frame 0, since its start falls
    // inside this frame.
    h.Step(1, 1.f);
    EXPECT_EQ(other->GetComponent<SpriteScript>()->FrameNr, 0);
    EXPECT_TRUE(other->GetComponent<SpriteFrameAniScript>()->IsPlaying());
    h.Step(1, kFrameTime);
    EXPECT_EQ(other->GetComponent<SpriteScript>()->FrameNr, 1);
}

TEST_F(SpriteFrameAniScriptTest, BackwardsAndPingPongTurnAtTheEnds)
{
    struct Case {
        const char* name;
        bool backwards, pingPong;
        std::vector<int> frames;
    };
    // Ping-pong shows an end frame once before turning (2, 3, 2). Started backwards at frame 0 it
    // has nothing below to go to and turns at once, so its list equals the forward one.
    const Case cases[] = {
        {"forwards", false, false, {1, 2, 3, 0, 1, 2, 3, 0}},
        {"backwards", true, false, {3, 2, 1, 0, 3, 2, 1, 0}},
        {"ping-pong", false, true, {1, 2, 3, 2, 1, 0, 1, 2}},
        {"ping-pong starting backwards", true, true, {1, 2, 3, 2, 1, 0, 1, 2}},
    };
    Boot(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ani->DecFrameNrFlag = c.backwards;
        ani->PingPongFrameAniModeFlag = c.pingPong;
        // The previous variant leaves the sprite on some other frame (ping-pong ends on 2), so
        // each one is put back to frame 0 first.
        ani->Stop(Ani::EnumStartFrame::SF_BEGIN);
        ani->Run();
        EXPECT_EQ(Frames(8), c.frames);
    }
}

TEST_F(SpriteFrameAniScriptTest, LateFramesDropFramesAndExactTimingCarriesTheRest)
{
    Boot(10);
    ani->IgnoreTimeScaleFlag = true;
    ani->DropFrameFlag = true;
    ani->ExactTimingFlag = true;
    ani->TimePerFrame = 0.1f;
    ani->Run();
    // 0.45 s: the counter ends at -0.35 s, four frames are due.
    h.Step(1, 0.45f);
    // Four frames use up 0.4 s, and exact timing carries the remaining 0.05 s into the next wait.
    EXPECT_EQ(sprite->FrameNr, 4);
    // The next frame is due 0.05 s later, not 0.1 s.
    h.Step(1, 0.04f);
    // 0.05 + 0.04 = 0.09 s is just short of a frame time; the 0.02 s that follow push it over.
    EXPECT_EQ(sprite->FrameNr, 4);
    h.Step(1, 0.02f);
    EXPECT_EQ(sprite->FrameNr, 5);

    // Without dropping, a late frame is still one step.
    ani->DropFrameFlag = false;
    h.Step(1, 0.45f);
    EXPECT_EQ(sprite->FrameNr, 6);
}

TEST_F(SpriteFrameAniScriptTest, CountedFramesStopAndTheLastCanKeepItsTime)
{
    Boot(8);
    ani->NrOfFramesToPlay = 5;
    for (bool lastFrameWait : {false, true}) {
        SCOPED_TRACE(lastFrameWait ? "last frame waits" : "stops at once");
        ani->LastFrameWaitFlag = lastFrameWait;
        ani->Stop(Ani::EnumStartFrame::SF_BEGIN);
        ani->Run();
        // The starting frame 0 is not one of the five, so the animation ends on frame 5.
        EXPECT_EQ(Frames(5), (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(ani->RemainingFramesCount(), 0);
        EXPECT_EQ(ani->ElapsedFramesCount(), 5);
        // The counts are the same in both runs; only the status tells them apart. With the wait,
        // the animation keeps running until frame 5 has had its own frame time, which the two
        // further steps cover.
        EXPECT_EQ(ani->Status(), lastFrameWait ? Status::FRAMEANI_RUNNING : Status::FRAMEANI_STOPPED);
        EXPECT_EQ(Frames(2), (std::vector<int>{5, 5}));
        EXPECT_EQ(ani->Status(), Status::FRAMEANI_STOPPED);
    }
}

TEST_F(SpriteFrameAniScriptTest, PauseFrameHoldsEvenWhenAJumpPassesItAndNextFrameStepsOnce)
{
    Boot(8);
    ani->IgnoreTimeScaleFlag = true;
    ani->DropFrameFlag = true;
    ani->TimePerFrame = 0.1f;
    ani->PauseFrameNr = 2;
    ani->Run();
    h.Step(1, 0.1f);
    EXPECT_EQ(sprite->FrameNr, 1);
    // 0.25 s late: two frames are due, 1 -> 3, but 2 lies between.
    h.Step(1, 0.25f);
    EXPECT_EQ(sprite->FrameNr, 2);
    EXPECT_EQ(ani->Status(), Status::FRAMEANI_PAUSED);
    h.Step(5, 0.1f);
    EXPECT_EQ(sprite->FrameNr, 2);

    // Asks for a single step, which comes with the next display frame even though 0.01 s is far
    // less than a frame time. The animation is paused again right after it.
    ani->NextFrame();
    h.Step(1, 0.01f);
    EXPECT_EQ(sprite->FrameNr, 3);
    EXPECT_EQ(ani->Status(), Status::FRAMEANI_PAUSED);
    h.Step(3, 0.1f);
    EXPECT_EQ(sprite->FrameNr, 3);
    // A paused animation continues where it stood.
    ani->Run();
    h.Step(1, 0.1f);
    // Run goes on from frame 3 and does not return to BeginFrameNr.
    EXPECT_EQ(sprite->FrameNr, 4);
}

TEST_F(SpriteFrameAniScriptTest, FramesBeyondTheSpriteHideItUntilAValidOneComes)
{
    // The animation runs over 0..4, the sprite has frames 0..2.
    Boot(5, 3);
    ani->Run();
    std::vector<bool> shown;
    for (int i = 0; i < 5; ++i) {
        h.Step(1, kFrameTime);
        shown.push_back(sprite->Visible());
    }
    // The animation passes 1, 2, 3, 4 and 0. The sprite lacks 3 and 4, so it is hidden for these
    // two and comes back by itself at 0.
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false, false, true}));
}

TEST_F(SpriteFrameAniScriptTest, SequenceStepsChainToAnotherAnimationAndRewindToTheFirst)
{
    h.Boot([&](platform::Scene&) {
        Ref<GameObject> go = GameObject::Create("Anim");
        sprite = go->AddComponent<SpriteScript>();
        sprite->TexWidth = 80;
        sprite->TexHeight = 10;
        sprite->Xframes = 8;
        sprite->NrOfFrames = 8;
        auto* library = GameObject::Create("Library")->AddComponent<FrameAniContainerScript>();
        FrameAniContainerScript::AniProperties a;
        a.Name = "A";
        a.NrOfFramesToPlay = 0;
        // With a sequence switched on, begin and end count its steps, not sheet frames: steps 0 to
        // 2 show frames 5, 6 and 7.
        a.BeginFrameNr = 0;
        a.EndFrameNr = 2;
        a.TimePerFrame = kFrameTime;
        a.EnableAniSequenceFlag = true;
        FrameProperties s0, s1, s2;
        s0.FrameNr = 5;
        s1.FrameNr = 6;
        s2.FrameNr = 7;
        s2.NextFrameAniName = "B";
        a.AniSequence = {s0, s1, s2};
        FrameAniContainerScript::AniProperties b;
        b.Name = "B";
        b.NrOfFramesToPlay = 0;
        b.BeginFrameNr = 4;
        b.EndFrameNr = 7;
        b.TimePerFrame = kFrameTime;
        // A appears twice under one name; lookups by name take the first.
        library->Animations = {a, b, a};
        ani = go->AddComponent<SpriteFrameAniScript>();
        ani->FrameAniContainer = library;
        ani->FrameAniName = "A";
        ani->IgnoreTimeScaleFlag = true;
    });
    EXPECT_EQ(sprite->FrameNr, 5) << "the sequence starts at its first step";
    ani->Run();
    // Steps 1 and 2 of A (frames 6, 7); after step 2 the animation becomes B.
    EXPECT_EQ(Frames(2), (std::vector<int>{6, 7}));
    // B takes over at the frame on screen and runs over its own range.
    h.Step(1, kFrameTime);
    EXPECT_EQ(ani->FrameAniName, "B");
    // The settings come from B as a whole, so the sequence flag is off again, as B never set it.
    EXPECT_FALSE(ani->EnableAniSequenceFlag);
    EXPECT_EQ(sprite->FrameNr, 7);
    EXPECT_EQ(Frames(3), (std::vector<int>{4, 5, 6}));

    // Rewinding leads back to the animation that was played first, with its sequence, and not to
    // the start of B.
    ani->StopAndRewind();
    EXPECT_EQ(ani->FrameAniName, "A");
    EXPECT_TRUE(ani->EnableAniSequenceFlag);
    EXPECT_EQ(sprite->FrameNr, 5);
    EXPECT_EQ(ani->Status(), Status::FRAMEANI_STOPPED);
}

TEST_F(SpriteFrameAniScriptTest, SequenceStepsSetTheirTimeAndJumpByNumber)
{
    Boot(8);
    FrameProperties slow, jump;
    slow.FrameNr = 2;
    slow.TimePerFrame = 2 * kFrameTime;
    jump.FrameNr = 4;
    jump.EnableNextSeqNr = true;
    jump.NextSeqNr = 0;
    ani->AniSequence = {slow, jump};
    ani->EnableAniSequenceFlag = true;
    ani->BeginFrameNr = 0;
    ani->EndFrameNr = 1;
    ani->Stop(Ani::EnumStartFrame::SF_BEGIN);
    EXPECT_EQ(sprite->FrameNr, 2);
    // Step 0 lasts two display frames. The jump step sets no time of its own and keeps the doubled
    // one, so frame 4 also stays for two before step 0 returns.
    ani->Run();
    // Showing step 0 made the frame time twice as long.
    EXPECT_EQ(Frames(6), (std::vector<int>{2, 4, 4, 2, 2, 4}));
}

TEST(FrameAniContainerScriptTest, FirstOfTwoEqualNamesWins)
{
    Harness h;
    FrameAniContainerScript* library = nullptr;
    h.Boot([&](platform::Scene&) {
        library = GameObject::Create("Library")->AddComponent<FrameAniContainerScript>();
        FrameAniContainerScript::AniProperties a, b;
        a.Name = b.Name = "Twice";
        a.EndFrameNr = 4;
        b.EndFrameNr = 9;
        library->Animations = {a, b};
    });
    ASSERT_NE(library->GetPropertiesByName("Twice"), nullptr);
    // The end frame tells the two entries apart: 4 belongs to the first, 9 to the second.
    EXPECT_EQ(library->GetPropertiesByName("Twice")->EndFrameNr, 4);
    EXPECT_EQ(library->GetPropertiesByName("None"), nullptr);
}

} // namespace
} // namespace kwo::test
