/*
 * Feeds an InputState touches, mouse events, keys and text through its Post calls and checks what
 * each frame reports. Posted events stay queued until a frame runs BeginFrame and then
 * ApplyPosted, so the tests post first, step, and read after. When two events would hide each
 * other within one frame, the later one and those behind it wait for the next.
 */
#include "platform/scene/Input.h"

#include <gtest/gtest.h>

namespace kwo::platform {
namespace {

void Frame(InputState& in)
{
    in.BeginFrame();
    in.ApplyPosted();
}

TEST(Input, TouchGoesThroughItsPhasesAndATapIsNeverSwallowed)
{
    InputState in;
    in.PostTouchDown(1, {10, 10});
    in.PostTouchUp(1, {12, 10}); // down and up between two frames
    Frame(in);
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    // Nothing new is posted here: the release left over from the first frame is applied now, with
    // its own position (12, 10).
    Frame(in);
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(0).position, (Vector2{12, 10}));
    Frame(in);
    EXPECT_EQ(in.TouchCount(), 0);

    in.PostTouchDown(2, {0, 0});
    Frame(in);
    Frame(in);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    in.PostTouchMove(2, {5, 0});
    in.PostTouchMove(2, {7, 1});
    Frame(in);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    // Both moves land in one frame, so the delta runs from the last frame's (0, 0) to (7, 1), not
    // from (5, 0).
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vector2{7, 1}));
    in.PostTouchCancel(2);
    Frame(in);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(in.GetTouch(5).fingerId, -1) << "out of range reads as no touch";
}

TEST(Input, MouseIsFingerZeroAndKeysReportDownAndUpInSeparateFrames)
{
    InputState in;
    in.PostMouseButton(0, true, {3, 4});
    in.PostMouseMove({6, 8});
    in.PostMouseButton(0, false, {6, 8});
    in.PostKey(Key::Return, true);
    in.PostKey(Key::Return, false);
    in.PostText("äb");
    Frame(in);
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 0);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    // The press is seen where it was made; the move, and everything after
    // it, waits for the next frame, keeping order.
    EXPECT_EQ(in.GetTouch(0).position, (Vector2{3, 4}));
    EXPECT_EQ(in.MousePosition(), (Vector2{3, 4}));
    EXPECT_FALSE(in.GetKeyDown(Key::Return));
    EXPECT_EQ(in.InputString(), "");
    Frame(in);
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(0).position, (Vector2{6, 8}));
    EXPECT_EQ(in.MousePosition(), (Vector2{6, 8}));
    EXPECT_TRUE(in.GetKeyDown(Key::Return));
    EXPECT_FALSE(in.GetKeyUp(Key::Return));
    // Third frame for one burst: the key's release could not share a frame with its press, and the
    // text posted behind it waited too.
    Frame(in);
    EXPECT_TRUE(in.GetKeyUp(Key::Return));
    EXPECT_FALSE(in.GetKey(Key::Return));
    EXPECT_EQ(in.InputString(), "äb");
    Frame(in);
    EXPECT_EQ(in.InputString(), "");
}

TEST(Input, ReleaseAllCancelsHeldTouchesAndKeys)
{
    InputState in;
    in.PostTouchDown(1, {1, 1});
    in.PostKey(Key::A, true);
    Frame(in);
    // Touches end as Canceled, not Ended; keys get a normal up edge.
    in.PostReleaseAll();
    Frame(in);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(in.GetKeyUp(Key::A));
    EXPECT_FALSE(in.GetKey(Key::A));
}

} // namespace
} // namespace kwo::platform
