/*
 * Drives a small login-like page through the harness helpers, which find controls by their path in
 * the object tree, and checks taps, typing, text, screenshots and the drawing of labels. Each test
 * attaches the UI to its Harness before Boot builds the page, then steps frames or calls the
 * helpers. A helper reports a control it cannot operate or find by returning false or an empty
 * string. The last two tests run two harnesses side by side, so a result must come from the right
 * one.
 */
#include "platform/harness/HarnessUi.h"

#include "platform/base/AppContext.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRuntime.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "ui/Widgets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kwo::platform {
namespace {

using namespace widgets;

// A login-like page: a password field, a button that copies the entry into
// a label, and a dialog that can cover everything.
void BuildPage(Scene&)
{
    Ref<GameObject> canvas = CreateCanvas();
    Ref<GameObject> page = CreateUiObject("Page", canvas);
    Stretch(RectOf(page));
    CreateHeaderBar(page, "Anmeldung");
    auto* body = CreatePageBody(page);
    Ref<GameObject> b(&body->GetGameObject());
    InputField* field = CreatePasswordField(b, "Password", "Passwort");
    Text* echo = CreateBodyText(b, "Echo", "");
    Button* ok = CreatePrimaryButton(b, "Ok", "Anmelden");
    Ref<InputField> f(field);
    Ref<Text> e(echo);
    // The handler holds Refs and tests both, so a tap does nothing once the field or the label is
    // gone. The size is in bytes: "geheim" gives 6, while an umlaut would count twice in UTF-8.
    ok->OnClick()
        .Connect([f, e] {
            if (f && e)
                e->SetText("Länge " + std::to_string(f->GetText().size()));
        })
        .Release();
    CreatePrimaryButton(b, "Locked", "Gesperrt")->SetInteractable(false);
    CreateModalDialog(canvas, "Dialog", "Hinweis", "Text", "OK");
}

TEST(HarnessUiTest, OperatesControlsByPathAndReadsThemBack)
{
    Harness h;
    AttachUi(h);
    h.Boot(BuildPage);
    EXPECT_TRUE(Type(h, "Canvas/Page/Body/Password/Field", "geheim"));
    EXPECT_EQ(TextOf(h, "Canvas/Page/Body/Password/Field"), "geheim");
    EXPECT_EQ(ShownTextOf(h, "Canvas/Page/Body/Password/Field"), "••••••");
    EXPECT_TRUE(Click(h, "Canvas/Page/Body/Ok"));
    EXPECT_EQ(TextOf(h, "Canvas/Page/Body/Echo"), "Länge 6");
    EXPECT_EQ(TextOf(h, "Canvas/Page/Header/Title"), "Anmeldung");
    EXPECT_TRUE(IsInteractable(h, "Canvas/Page/Body/Ok"));
    EXPECT_FALSE(IsInteractable(h, "Canvas/Page/Body/Locked"));
    EXPECT_FALSE(IsInteractable(h, "Canvas/Page/Body/Echo"));
    EXPECT_FALSE(Type(h, "Canvas/Page/Body/Echo", "x"));
    EXPECT_FALSE(Click(h, "Canvas/Nowhere"));
    // A missing path reads the same as an empty label, so the text alone does not tell them apart.
    EXPECT_EQ(TextOf(h, "Canvas/Nowhere"), "");

    // With the dialog up the button is covered: the tap hits the veil.
    h.Find("Canvas/Dialog")->SetActive(true);
    // Gives the freshly shown dialog a frame to be laid out before the taps.
    h.Step(1);
    EXPECT_FALSE(Click(h, "Canvas/Page/Body/Ok"));
    EXPECT_TRUE(Click(h, "Canvas/Dialog/Dialog/OkButton"));
}

TEST(HarnessUiTest, ScreenshotWritesThePageAtTheScreenSize)
{
    Harness::Options o;
    o.screenWidth = 540;
    o.screenHeight = 960;
    Harness h(o);
    AttachUi(h);
    h.Boot(BuildPage);
    // Another phone ran last: the shot is still of this phone's screen.
    Harness other({.screenWidth = 720, .screenHeight = 1280});
    other.Step();
    const std::string path = (std::filesystem::path(h.DataFolder()) / "page.png").string();
    ASSERT_TRUE(Screenshot(h, path));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto shot = Texture2D::FromImage(bytes);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->Width(), 540);
    EXPECT_EQ(shot->Height(), 960);
    // The folder does not exist and is not created, so writing fails and the call returns false.
    EXPECT_FALSE(Screenshot(h, (std::filesystem::path(h.DataFolder()) / "missing" / "x.png").string()));
}

// A session that ends has its app's renderer forget the texts it showed;
// another app running beside it keeps its own.
TEST(HarnessUiTest, ForgettingTextsForgetsOnlyTheCurrentAppsLabels)
{
    Harness a, b;
    HarnessUi& uiA = AttachUi(a);
    HarnessUi& uiB = AttachUi(b);
    uiA.Runtime().SetRenderer(uiA.Renderer());
    uiB.Runtime().SetRenderer(uiB.Renderer());
    a.Boot(BuildPage);
    b.Boot(BuildPage);
    // Lets both pages settle, so that the counts taken next rise only if a text has to be
    // rasterised again.
    a.Step(2);
    b.Step(2);
    const uint64_t settledA = uiA.Renderer()->Stats().textRasterized;
    const uint64_t settledB = uiB.Renderer()->Stats().textRasterized;
    ASSERT_GT(settledA, 0u);
    {
        // ForgetCurrentAppTexts takes no app; it acts on the context this scope makes current, so
        // the scope must be around the call.
        AppContext::Scope current(a.App().Context());
        UiRuntime::ForgetCurrentAppTexts();
    }
    a.Step(1);
    b.Step(1);
    EXPECT_GT(uiA.Renderer()->Stats().textRasterized, settledA) << "the labels on screen are drawn anew";
    EXPECT_EQ(uiB.Renderer()->Stats().textRasterized, settledB);
}

} // namespace
} // namespace kwo::platform
