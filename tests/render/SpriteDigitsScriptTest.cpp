/*
 * Drives a row of digit sprites and checks the frame each place shows, where the places stand and
 * which sounds a count makes. Boot builds the display, SetValue writes a number at once or starts
 * a count towards it, and stepping the harness moves the count on. Shown turns the places into a
 * list that reads like the number. In the sound test the LoggedSource objects write to one shared
 * SoundLog, so the order between different clips can be checked too.
 */
#include "render/SpriteDigitsScript.h"
#include "platform/base/Time.h"
#include "platform/harness/Harness.h"
#include "platform/scene/GameObject.h"
#include "render/SpriteScript.h"
#include "render/ToolkitSound.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kwo::test {
namespace {

using platform::GameObject;
using platform::Harness;
using platform::Ref;

// What the display asked of its sounds, as lines.
struct SoundLog {
    std::vector<std::string> lines;
    // Compares whole lines, so "tick play" and "tick loop" are counted apart.
    int Count(const std::string& line) const
    {
        int n = 0;
        for (const auto& l : lines)
            n += l == line;
        return n;
    }
};

// Holds a share of the log, so a source that outlives the test's own pointer still has somewhere
// to write.
class LoggedSource final : public ToolkitSound::Source {
public:
    LoggedSource(std::string clip, std::shared_ptr<SoundLog> log)
        : mClip(std::move(clip))
        , mLog(std::move(log))
    {
    }
    // The loop setting is read at the moment of playing, so SetLoop must come before Play to show
    // up in the line.
    void Play() override { mLog->lines.push_back(mClip + (mLoop ? " loop" : " play")); }
    void Stop() override { mLog->lines.push_back(mClip + " stop"); }
    // With a constant false, a caller that waits for a clip to finish before repeating it would
    // never hold back a tick here.
    bool IsPlaying() const override { return false; }
    void SetLoop(bool loopFlag) override { mLoop = loopFlag; }
    bool Loop() const override { return mLoop; }
    void SetVolume(float) override { }

private:
    std::string mClip;
    std::shared_ptr<SoundLog> mLog;
    bool mLoop = false;
};

struct Sheet {
    int frames = 10;
};

class SpriteDigitsScriptTest : public ::testing::Test {
protected:
    // Places "0".."places-1", 40 units apart from the right, each a sprite
    // of `frames` frames of 40 x 64; `configure` sets the display up before
    // it wakes.
    template <class F> void Boot(int places, int frames, F configure)
    {
        h.Boot([&](platform::Scene&) {
            Ref<GameObject> go = GameObject::Create("Display");
            go->GetTransform().SetLocalPosition({100.f, 0.f, 0.f});
            // Child "i" becomes the place of value 10^i: "0" is found under Digits().at(1), "2"
            // under at(100).
            for (int i = 0; i < places; ++i) {
                Ref<GameObject> place = GameObject::Create(std::to_string(i), go);
                // Relative to the display at x = 100, so the ones stand at world x = 100 and the
                // tens at 60.
                place->GetTransform().SetLocalPosition({-40.f * static_cast<float>(i), 0.f, 0.f});
                auto* s = place->AddComponent<SpriteScript>();
                // The sheet grows with the number of frames, which keeps each frame 40 wide: 10
                // frames make 400, 11 make 440.
                s->TexWidth = 40 * frames;
                s->TexHeight = 64;
                s->Xframes = frames;
                s->NrOfFrames = frames;
            }
            GameObject::Create("notANumber", go)->AddComponent<SpriteScript>();
            digits = go->AddComponent<SpriteDigitsScript>();
            configure(*digits);
        });
    }
    // Frames of the places from the highest to the ones, -1 for a hidden place.
    std::vector<int> Shown() const
    {
        std::vector<int> out;
        // Digits() is ordered by rising place value, so walking it backwards puts the highest
        // place first. A place showing a blank frame is still visible and gives that frame's
        // number, not -1.
        for (auto it = digits->Digits().rbegin(); it != digits->Digits().rend(); ++it) {
            const SpriteScript* s = it->second.Sprite();
            out.push_back(s->Visible() ? s->FrameNr : -1);
        }
        return out;
    }

    Harness h;
    SpriteDigitsScript* digits = nullptr;
};

TEST_F(SpriteDigitsScriptTest, LeadingPlacesHideOrBlankDownToTheMinimumDigits)
{
    struct Case {
        const char* name;
        int frames;
        int showMin;
        bool hide, blankFirst, descending;
        int64_t value;
        std::vector<int> shown;
        int visible;
    };
    // A blank first frame moves the digits up by one, so 7 shows frame 8 and unused places frame
    // 0; a blank last frame is number 10. On the sheet running 9 to 0 the frame is 9 minus the
    // digit, so 42 shows 5 and 7. With too few places the low digits stay: 123456 shows 3456.
    // Places filled with a blank frame do not count as visible digits.
    const Case cases[] = {
        {"two digits of four", 10, 1, true, false, false, 42, {-1, -1, 4, 2}, 2},
        {"zero keeps one place", 10, 1, true, false, false, 0, {-1, -1, -1, 0}, 1},
        {"no minimum hides a zero", 10, 0, true, false, false, 0, {-1, -1, -1, -1}, 0},
        {"leading zeros without hiding", 10, 0, false, false, false, 42, {0, 0, 4, 2}, 4},
        {"minimum of three", 10, 3, true, false, false, 7, {-1, 0, 0, 7}, 3},
        {"blank frame first on eleven frames", 11, 1, true, true, false, 7, {0, 0, 0, 8}, 1},
        {"blank frame last on eleven frames", 11, 1, true, false, false, 7, {10, 10, 10, 7}, 1},
        {"negative values show their size", 10, 1, true, false, false, -305, {-1, 3, 0, 5}, 3},
        {"sheet running 9 to 0", 10, 1, true, false, true, 42, {-1, -1, 5, 7}, 2},
        {"more digits than places", 10, 1, true, false, false, 123456, {3, 4, 5, 6}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boot(4, c.frames, [&](SpriteDigitsScript& d) {
            d.ShowMinDigits = c.showMin;
            d.HideUnusedDigitsFlag = c.hide;
            d.UnusedDigitFirstFrameFlag = c.blankFirst;
            d.DescendingOrderFlag = c.descending;
            // No case uses 99, so frames left over from the start value cannot pass for the
            // result.
            d.DefaultValue = 99;
        });
        ASSERT_EQ(digits->Digits().size(), 4u) << "a child named otherwise is no place";
        digits->SetValue(c.value);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(digits->NrOfVisibleDigits(), c.visible);
        // The value is kept as written even where the places show less of it: -305 keeps its sign
        // and 123456 its upper digits.
        EXPECT_EQ(digits->Value(), c.value);
    }
}

TEST_F(SpriteDigitsScriptTest, CountingTakesItsStepsAndCapsTheDuration)
{
    Boot(4, 10, [](SpriteDigitsScript& d) {
        d.HideUnusedDigitsFlag = true;
        d.ShowMinDigits = 1;
        d.DropFrameFlag = false;
    });
    digits->SetValue(100, true);
    EXPECT_FLOAT_EQ(digits->AnimationDuration(), 15.f);
    EXPECT_TRUE(digits->IsAnimatingFlag());
    EXPECT_EQ(digits->Value(), 100) << "the target is the value at once";
    // The first step is taken inside SetValue, before a frame has passed.
    EXPECT_EQ(Shown(), (std::vector<int>{-1, -1, -1, 1}));
    h.StepSeconds(1.0, 0.05f);
    // Puts the two lowest places back together as a number; a hidden tens place is -1 and must
    // count as 0. About ten steps of 0.1 s fall into the second, on top of the 1 shown at the
    // start.
    const int shownAfterOneSecond = Shown()[3] + 10 * std::max(0, Shown()[2]);
    EXPECT_GE(shownAfterOneSecond, 10);
    EXPECT_LE(shownAfterOneSecond, 11);
    // Writing the target again with animation off ends the count there.
    digits->SetValue(100, false);
    EXPECT_FALSE(digits->IsAnimatingFlag());
    EXPECT_EQ(Shown(), (std::vector<int>{-1, 1, 0, 0}));

    digits->MaxTime = 5.f;
    // Goes back to 0 without counting, so the next count covers the full hundred again.
    digits->SetValue(0, false);
    digits->SetValue(100, true);
    EXPECT_FLOAT_EQ(digits->AnimationDuration(), 5.f);
    EXPECT_EQ(Shown(), (std::vector<int>{-1, -1, -1, 3})) << "steps of three";
    h.StepSeconds(6.0, 0.05f);
    EXPECT_FALSE(digits->IsAnimatingFlag());
    // Steps of three miss 100 (33 of them make 99), so this also shows that the count ends exactly
    // on its target.
    EXPECT_EQ(Shown(), (std::vector<int>{-1, 1, 0, 0}));
}

TEST_F(SpriteDigitsScriptTest, LateFramesSkipValuesWhenDroppingIsOn)
{
    Boot(4, 10, [](SpriteDigitsScript& d) { d.HideUnusedDigitsFlag = true; });
    digits->SetValue(50, true);
    EXPECT_EQ(Shown()[3], 1);
    // A frame of 0.35 s: three and a half steps were due, four are taken.
    h.Step(1, 0.35f);
    EXPECT_EQ(Shown()[3], 5);
    // The flag takes effect in the middle of a running count: the same late frame now moves 5 only
    // to 6.
    digits->DropFrameFlag = false;
    h.Step(1, 0.35f);
    EXPECT_EQ(Shown()[3], 6);
}

TEST_F(SpriteDigitsScriptTest, RightAlignmentKeepsTheLastDigitAtTheAnchor)
{
    // Places left of the ones at x = 0, -40, ...; a quad is 40 wide.
    Boot(4, 10, [](SpriteDigitsScript& d) {
        d.HideUnusedDigitsFlag = true;
        d.ShowMinDigits = 1;
        d.Xalign = SpriteDigitsScript::Xalignments::ALIGN_RIGHT;
    });
    auto rightEdge = [&] {
        // Starts far to the left, so the first visible digit replaces it; with no visible digit
        // the check fails instead of passing by accident.
        float right = -1e9f;
        for (const auto& [place, digit] : digits->Digits())
            if (digit.Sprite()->Visible())
                right = std::max(right, digit.Sprite()->GetTransform().Position().x + 20.f);
        return right;
    };
    // The length goes up and down between one and four digits, so a shift that piled up from value
    // to value would move the edge away from 100. Zero counts as one digit here because of the
    // minimum.
    for (int64_t v : {7, 4711, 42, 0, 1234}) {
        SCOPED_TRACE(v);
        digits->SetValue(v);
        EXPECT_NEAR(rightEdge(), 100.f, 1e-3f);
    }
    digits->Xalign = SpriteDigitsScript::Xalignments::ALIGN_LEFT;
    digits->SetValue(42);
    digits->Apply();
    float left = 1e9f;
    for (const auto& [place, digit] : digits->Digits())
        if (digit.Sprite()->Visible())
            left = std::min(left, digit.Sprite()->GetTransform().Position().x - 20.f);
    // The two digits of 42 now reach from 100 to 180, which gives the visible width of 80.
    EXPECT_NEAR(left, 100.f, 1e-3f);
    EXPECT_NEAR(digits->VisibleWidth(), 80.f, 1e-3f);
    EXPECT_NEAR(digits->VisibleHeight(), 64.f, 1e-3f);
    digits->Xalign = SpriteDigitsScript::Xalignments::ALIGN_NONE;
    digits->Apply();
    // Alignment moves the display's own transform, so switching it off must bring back the x = 100
    // set in Boot.
    EXPECT_NEAR(digits->GetTransform().LocalPosition().x, 100.f, 1e-3f) << "the shift is undone";
}

TEST_F(SpriteDigitsScriptTest, NarrowDigitsCloseUpWithTheProportionalFont)
{
    Boot(3, 10, [](SpriteDigitsScript& d) {
        d._ProportionalFontFlag = true;
        // A share of the full digit width: a 1 takes 20 of its 40 units and gives up 10 on each
        // side.
        d.DigitOneWidth = 0.5f;
    });
    digits->SetValue(111);
    // Each 1 gives up a quarter of the 40-unit gap on either side.
    EXPECT_NEAR(digits->Digits().at(1).Sprite()->GetTransform().LocalPosition().x, 0.f, 1e-4f);
    // Between two ones both sides close up: 40 - 10 - 10 = 20, and the hundreds follow at twice
    // that.
    EXPECT_NEAR(digits->Digits().at(10).Sprite()->GetTransform().LocalPosition().x, -20.f, 1e-4f);
    EXPECT_NEAR(digits->Digits().at(100).Sprite()->GetTransform().LocalPosition().x, -40.f, 1e-4f);
    // Wide digits need the full gap again, so positions must come from the original spacing, not
    // from the narrowed one.
    digits->SetValue(888);
    EXPECT_NEAR(digits->Digits().at(100).Sprite()->GetTransform().LocalPosition().x, -80.f, 1e-4f);
}

TEST_F(SpriteDigitsScriptTest, TickAndEndSoundsFollowTheCount)
{
    auto log = std::make_shared<SoundLog>();
    auto scope = h.MakeCurrent();
    ToolkitSound::SetFactory(
        [log](const std::string& clip) { return std::make_unique<LoggedSource>(clip, log); });
    struct Case {
        const char* name;
        bool loop, once;
        int ticks;
    };
    // Counting from 0 to 5 takes five steps, the one inside SetValue included, hence five ticks. A
    // single or a looping tick is started just once.
    for (const Case& c : {Case{"a tick per step", false, false, 5}, Case{"one tick only", false, true, 1},
             Case{"looping tick", true, false, 1}}) {
        SCOPED_TRACE(c.name);
        log->lines.clear();
        Boot(2, 10, [&](SpriteDigitsScript& d) {
            d.AniSound = "tick";
            d.EndAniSound = "end";
            d.AniSoundEnabledFlag = true;
            d.PlayEndAniSoundFlag = true;
            d.AniSoundStopFlag = true;
            d.AniSoundLoopFlag = c.loop;
            d.AniSoundPlayOnceOnlyFlag = c.once;
        });
        digits->SetValue(5, true);
        h.StepSeconds(2.0, 0.05f);
        EXPECT_FALSE(digits->IsAnimatingFlag());
        EXPECT_EQ(log->Count(c.loop ? "tick loop" : "tick play"), c.ticks);
        EXPECT_EQ(log->Count("end play"), 1);
        // The count ends by stopping the tick, then the end sound plays.
        ASSERT_GE(log->lines.size(), 2u);
        EXPECT_EQ(log->lines[log->lines.size() - 2], "tick stop");
        EXPECT_EQ(log->lines.back(), "end play");
    }
    // Counts shorter than the minimum time make no tick.
    log->lines.clear();
    digits->AniSoundMinTime = 10.f;
    digits->SetValue(0, true);
    h.StepSeconds(2.0, 0.05f);
    EXPECT_EQ(log->Count("tick play"), 0);
    // The minimum time silences only the tick; the end sound still plays.
    EXPECT_EQ(log->Count("end play"), 1);
    // Takes the logging factory out again, so that it does not stay installed with its log after
    // this test.
    ToolkitSound::SetFactory({});
}

TEST_F(SpriteDigitsScriptTest, HidingTheDisplayEndsTheCountAtItsTarget)
{
    Boot(3, 10, [](SpriteDigitsScript& d) { d.HideUnusedDigitsFlag = true; });
    digits->SetValue(300, true);
    // Three steps of 0.1 s are far from enough to reach 300, so the count is surely still running
    // when the display is hidden.
    h.Step(3, 0.1f);
    ASSERT_TRUE(digits->IsAnimatingFlag());
    digits->GetGameObject().SetActive(false);
    EXPECT_FALSE(digits->IsAnimatingFlag());
    // Shown asks each sprite for its own visible setting, so it can be read while the display is
    // inactive.
    EXPECT_EQ(Shown(), (std::vector<int>{3, 0, 0}));
    // A value written while hidden shows at once, without counting.
    digits->SetValue(12, true);
    EXPECT_EQ(Shown(), (std::vector<int>{-1, 1, 2}));
}

TEST_F(SpriteDigitsScriptTest, FrameOffsetPicksAnotherStyleOfTheSheet)
{
    // Twenty frames hold two sets of ten digits; an offset of 10 selects the second set while
    // FrameNr still carries the digit.
    Boot(2, 20, [](SpriteDigitsScript& d) { d.DefaultFrameOffset = 10; });
    for (const auto& [place, digit] : digits->Digits())
        EXPECT_EQ(digit.Sprite()->FrameOffset, 10);
    digits->SetFrameOffset(0);
    for (const auto& [place, digit] : digits->Digits())
        EXPECT_EQ(digit.Sprite()->FrameOffset, 0);
    digits->SetActiveFlag(false);
    EXPECT_FALSE(digits->Digits().at(1).Sprite()->GetGameObject().ActiveSelf());
    // Only the places were switched off, so the display is still found by name.
    EXPECT_EQ(SpriteDigitsScript::Find("Display"), digits);
}

} // namespace
} // namespace kwo::test
