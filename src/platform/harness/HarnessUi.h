// The UI side of the test harness: layout every frame, and operating the
// controls by object path the way a user would.
//
//   Harness h;
//   AttachUi(h);                       // before Boot, so frames lay out
//   h.Boot([](Scene&) { BuildLoginPage(); });
//   Type(h, "Canvas/Login/Password/Field", "geheim");
//   h.PressEnter();
//   EXPECT_EQ(TextOf(h, "Canvas/Login/Password/Error"), "Ungültiges Passwort!");
//   EXPECT_TRUE(Screenshot(h, "/tmp/login.png"));
//
// Click and Type tap the centre of the object's rectangle: whatever covers
// it (a dialog's veil) gets the tap, as it would on a phone.
#pragma once

#include "platform/base/RgbaImage.h"
#include "platform/harness/Harness.h"
#include "platform/render/Forward.h"
#include "platform/ui/Forward.h"

#include <memory>
#include <string>
#include <string_view>

namespace kwo::platform {

class HarnessUi {
public:
    explicit HarnessUi(Harness& h);
    ~HarnessUi();
    UiRuntime& Runtime() { return *mRuntime; }
    // Made on first use, at the screen size.
    Renderer2D* Renderer();

private:
    Harness& mHarness;
    std::unique_ptr<Renderer2D> mRenderer;
    std::unique_ptr<UiRuntime> mRuntime;
};

HarnessUi& AttachUi(Harness& h);

// The centre of the object's rectangle in screen pixels (origin bottom
// left); false when there is no such object with a rectangle.
[[nodiscard]] bool ScreenCenter(Harness& h, std::string_view path, Vector2& out);
// Taps the object; true when the tap landed on it (or on one of its
// children) rather than on something covering it or on nothing.
bool Click(Harness& h, std::string_view path);
// Focuses the input field (tapping it unless it has the focus) and types
// the text in one frame; false when there is no interactable field there.
bool Type(Harness& h, std::string_view path, std::string_view text);
void PressEnter(Harness& h);
void PressTab(Harness& h);
// The text of a label, or of an input field (what it holds, not the
// bullets it shows); "" when the object has neither.
std::string TextOf(Harness& h, std::string_view path);
// The shown text of the object's label: bullets for a masked field.
std::string ShownTextOf(Harness& h, std::string_view path);
// The control on the object is interactable; false for no control.
bool IsInteractable(Harness& h, std::string_view path);
// Lays out and draws the current frame off-screen and writes it as PNG.
[[nodiscard]] bool Screenshot(Harness& h, const std::string& pngPath);
// The same frame as RGBA pixels, rows from the top (what another phone's
// camera would film); empty when nothing can draw.
[[nodiscard]] RgbaImage ScreenPixels(Harness& h);

} // namespace kwo::platform
