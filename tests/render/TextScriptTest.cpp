/*
 * Tests how a text component turns its authored string into what it shows: it takes out offset
 * escapes, wraps lines, scales to a height and a width range, places the text by its origin and
 * sets its colour. Make fills the fields before the component wakes, so the first layout is done
 * when it returns; later field changes are laid out by a step of the harness. Scene work between
 * steps runs with the harness made current. Expected sizes come from measuring a bare mesh, so the
 * tests contain no font metrics.
 */
#include "render/TextScript.h"
#include "platform/harness/Harness.h"
#include "platform/render/Material.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/GameObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace kwo {
namespace {

using namespace platform;

class TextScriptTest : public ::testing::Test {
protected:
    // A text component made with `setup` applied before it wakes.
    TextScript* Make(const std::function<void(TextScript&)>& setup, const std::string& name = "Label")
    {
        TextScript* t = nullptr;
        auto scope = h.MakeCurrent();
        // The load scope holds back waking until it is destroyed. It is declared after scope and
        // so ends first, which lets the component wake with its fields filled while the harness is
        // still current.
        Scene::LoadScope load(h.GetScene());
        t = GameObject::Create(name)->AddComponent<TextScript>();
        setup(*t);
        return t;
    }
    void SetUp() override
    {
        h.Boot([](Scene&) {});
    }
    // The size the mesh measures for a text, unscaled.
    Vector2 Measured(const std::string& text)
    {
        auto scope = h.MakeCurrent();
        Ref<GameObject> probe = GameObject::Create("Probe");
        auto* mesh = probe->AddComponent<TextMesh>();
        mesh->SetText(text);
        const Vector2 s = mesh->Size();
        DestroyImmediate(probe);
        return s;
    }
    Transform& TextTransform(TextScript* t) { return t->TextObj->GetTransform(); }

    Harness h;
};

TEST_F(TextScriptTest, OffsetEscapesShiftTheTextAndLeaveIt)
{
    struct Case {
        const char* text;
        const char* shown;
        float x, y;
    };
    // An escape is a backslash, x or y, a number and a closing backslash; it may stand anywhere,
    // in either order. The fourth text yields y = -4 and x = 3, so the text lands at (103, 46).
    const Case cases[] = {
        {"\\x12.5\\Hello", "Hello", 12.5f, 0.f},
        {"\\xHello", "Hello", 0.f, 0.f}, // no closing backslash: just removed
        {"\\xab\\Hello", "Hello", 0.f, 0.f}, // unreadable number: offset 0
        {"Hel\\y-4\\lo\\x3\\", "Hello", 3.f, -4.f},
        {"A\\x1\\B\\x2\\C", "AB\\x2\\C", 1.f, 0.f}, // only the first of each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextScript* t = Make([&](TextScript& s) {
            s.Text = c.text;
            s.TextPosition = {100.f, 50.f};
        });
        EXPECT_EQ(t->ShownText(), c.shown);
        EXPECT_FLOAT_EQ(TextTransform(t).LocalPosition().x, 100.f + c.x);
        EXPECT_FLOAT_EQ(TextTransform(t).LocalPosition().y, 50.f + c.y);
        EXPECT_FLOAT_EQ(TextTransform(t).LocalPosition().z, -1.f);
    }
}

TEST_F(TextScriptTest, TheTextIsScaledToItsHeightWithinTheWidthRange)
{
    const Vector2 m = Measured("Hallo");
    ASSERT_GT(m.y, 0.f);
    const float sy = 50.f / m.y;
    struct Case {
        const char* what;
        float minW, maxW;
        float expectSx;
    };
    // If the mesh measured 80 x 20, sy would be 50 / 20 = 2.5 and the scaled width 200. A minimum
    // of 400 then stretches x to 400 / 80 = 5 and a maximum of 100 squeezes it to 1.25, while y
    // stays 2.5.
    const Case cases[] = {
        {"in range: same both ways", 0.f, 10000.f, sy},
        {"too narrow: stretched to the minimum", m.x * sy * 2.f, 10000.f, m.x * sy * 2.f / m.x},
        {"too wide: squeezed to the maximum", 0.f, m.x * sy * 0.5f, m.x * sy * 0.5f / m.x},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextScript* t = Make([&](TextScript& s) {
            s.Text = "Hallo";
            s.TextHeight = 50.f;
            s.TextWidthMin = c.minW;
            s.TextWidthMax = c.maxW;
        });
        EXPECT_NEAR(TextTransform(t).LocalScale().y, sy, 1e-4f);
        EXPECT_NEAR(TextTransform(t).LocalScale().x, c.expectSx, 1e-4f);
    }
    // Only shrinking: a text lower than the maximum keeps its size.
    TextScript* t = Make([&](TextScript& s) {
        s.Text = "Hallo";
        s.UseMaxHeightFlag = true;
        s.TextHeightMax = m.y * 2.f;
        s.TextWidthMax = 10000.f;
    });
    EXPECT_FLOAT_EQ(TextTransform(t).LocalScale().y, 1.f);
    // The counterpart: the scale is the smaller of 1 and maximum / measured height, so half the
    // height gives 0.5 where twice the height gave 1.
    TextScript* tall = Make([&](TextScript& s) {
        s.Text = "Hallo";
        s.UseMaxHeightFlag = true;
        s.TextHeightMax = m.y * 0.5f;
        s.TextWidthMax = 10000.f;
    });
    EXPECT_NEAR(TextTransform(tall).LocalScale().y, 0.5f, 1e-4f);
}

TEST_F(TextScriptTest, EachOriginPutsItsPointOfTheTextAtThePosition)
{
    const Vector2 m = Measured("Ecke");
    struct Case {
        Origins origin;
        float fx, fy; // where the text's centre lies, in halves of its size
    };
    // A text of 80 x 20 with its top left at (10, 20) has its centre 40 to the right and 10 lower,
    // at (50, 10): hence 1 and -1.
    const Case cases[] = {
        {Origins::ORIGIN_CENTER, 0, 0},
        {Origins::ORIGIN_TOPLEFT, 1, -1},
        {Origins::ORIGIN_BOTTOMLEFT, 1, 1},
        {Origins::ORIGIN_TOPCENTER, 0, -1},
        {Origins::ORIGIN_BOTTOMCENTER, 0, 1},
        {Origins::ORIGIN_LEFTCENTER, 1, 0},
        {Origins::ORIGIN_RIGHTCENTER, -1, 0},
        {Origins::ORIGIN_TOPRIGHT, -1, -1},
        {Origins::ORIGIN_BOTTOMRIGHT, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.origin));
        TextScript* t = Make([&](TextScript& s) {
            s.Text = "Ecke";
            // With both scalings off, the measured size is also the shown size.
            s.DisableTextHeightScalingFlag = true;
            s.DisableTextWidthScalingFlag = true;
            s.TextPosition = {10.f, 20.f};
            s.Origin = c.origin;
        });
        EXPECT_NEAR(TextTransform(t).LocalPosition().x, 10.f + c.fx * m.x / 2.f, 1e-3f);
        EXPECT_NEAR(TextTransform(t).LocalPosition().y, 20.f + c.fy * m.y / 2.f, 1e-3f);
    }
}

// Reduces a text to its words with single spaces between them, so that strings broken into lines
// at different places compare equal. A blank text gives an empty string.
std::string Words(std::string s)
{
    for (char& c : s)
        if (c == '\n')
            c = ' ';
    std::istringstream in(s);
    std::string w, out;
    while (in >> w)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

TEST_F(TextScriptTest, WrappedLinesOverTheLimitContinueInTheSecondText)
{
    const std::string text = "Erste Zeile passt hier und die zweite auch, die dritte nicht mehr hinein";
    // About four words a line.
    const float width = Measured("Erste Zeile passt hier").x + 1.f;
    // Made first so that the main text can point to it. Its width is large enough that it does not
    // break the words it receives again.
    TextScript* rest = Make(
        [&](TextScript& s) {
            s.EnableWordWrappingFlag = true;
            s.TextWidthMax = 100000.f;
            s.DisableTextHeightScalingFlag = true;
        },
        "Rest");
    TextScript* t = Make([&](TextScript& s) {
        s.Text = text;
        s.EnableWordWrappingFlag = true;
        s.WordWrappingMaxLines = 2;
        s.TextWidthMax = width;
        s.DisableTextHeightScalingFlag = true;
        s.ExtTextScript = Ref<TextScript>(rest);
    });
    // The leftover arrives as a changed Text in the second component, which has laid it out by the
    // end of this step.
    h.Step();
    EXPECT_EQ(t->TextLines(), 2);
    EXPECT_GT(t->WordWrappingRemainingTextPos(), 0);
    // Every line fits, and the two texts hold the words once each, in order.
    std::istringstream lines(t->ShownText());
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(Measured(line).x, width + 0.2f) << line;
    EXPECT_EQ(Words(t->ShownText() + " " + rest->ShownText()), Words(text));
    // The position is an index into Text where the leftover begins, past the blank at the break;
    // -1 stands for no leftover.
    EXPECT_EQ(rest->Text, text.substr(static_cast<size_t>(t->WordWrappingRemainingTextPos())));
    EXPECT_NE(rest->Text.front(), ' ');

    // Without a limit everything shows and nothing is left over.
    {
        auto scope = h.MakeCurrent();
        t->WordWrappingMaxLines = 0;
        // Apply lays out at once, so the checks below need no step.
        t->Apply();
    }
    EXPECT_GE(t->TextLines(), 3);
    EXPECT_EQ(t->WordWrappingRemainingTextPos(), -1);
    EXPECT_EQ(rest->Text, "");
    EXPECT_EQ(Words(t->ShownText()), Words(text));
}

TEST_F(TextScriptTest, WrappingKeepsLineBreaksAndCutsAWordTooLongForALine)
{
    const float width = Measured("Wort Wort").x + 1.f;
    TextScript* t = Make([&](TextScript& s) {
        s.Text = "Wort\nDonaudampfschifffahrt Wort   ";
        s.EnableWordWrappingFlag = true;
        s.TextWidthMax = width;
        s.DisableTextHeightScalingFlag = true;
    });
    std::istringstream lines(t->ShownText());
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    // The authored break gives the first line, and the 21 letters of the long word do not fit the
    // width of two short ones, so it takes at least two more.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.front(), "Wort");
    std::string joined;
    for (size_t i = 1; i < got.size(); ++i) {
        EXPECT_LE(Measured(got[i]).x, width + 0.2f) << got[i];
        EXPECT_FALSE(got[i].empty());
        joined += got[i];
    }
    // The cut word's pieces read as the word again; the trailing spaces went.
    EXPECT_EQ(joined.substr(0, 21), "Donaudampfschifffahrt");
    EXPECT_EQ(joined.back(), 't');
}

TEST_F(TextScriptTest, TextChangesAreLaidOutLateInTheFrameAndResetRestoresTheAuthoredText)
{
    TextScript* a = Make([](TextScript& s) { s.Text = "Eins"; }, "A");
    TextScript* b = Make([](TextScript& s) { s.Text = "Zwei"; }, "B");
    {
        auto scope = h.MakeCurrent();
        a->Text = "Geändert";
        b->Text = "Auch";
    }
    // Assigning Text does not touch what is shown; the new string appears with the layout in the
    // next step.
    EXPECT_EQ(a->ShownText(), "Eins");
    h.Step();
    EXPECT_EQ(a->ShownText(), "Geändert");
    {
        auto scope = h.MakeCurrent();
        // One static call covers both components, whatever their current Text.
        TextScript::ResetAllTexts();
    }
    h.Step();
    EXPECT_EQ(a->ShownText(), "Eins");
    EXPECT_EQ(b->ShownText(), "Zwei");
}

TEST_F(TextScriptTest, ColoursSwitchBetweenEnabledAndDisabledOnTheTextsOwnMaterial)
{
    auto shared = Material::Create();
    TextScript* a = Make(
        [&](TextScript& s) {
            s.Text = "A";
            s.TextMaterialOptional = shared;
            s.EnabledTextColor = Color::FromHex(0x1F5FAF);
            s.DisabledTextColor = Color::FromHex(0x999999);
        },
        "A");
    // The component works on a copy of the optional material, so its colours do not reach others
    // that use the shared one, which stays white to the end.
    EXPECT_NE(a->TextMaterial(), shared);
    EXPECT_EQ(a->TextMaterial()->GetColor(), Color::FromHex(0x1F5FAF));
    {
        auto scope = h.MakeCurrent();
        a->SwitchColor(false);
    }
    h.Step();
    EXPECT_EQ(a->TextMaterial()->GetColor(), Color::FromHex(0x999999));
    EXPECT_EQ(shared->GetColor(), Color::White());
}

TEST_F(TextScriptTest, AnEmptyTextShowsUnscaledAndEmptiesItsContinuation)
{
    TextScript* rest = Make([](TextScript&) {}, "Rest");
    TextScript* t = Make([&](TextScript& s) {
        s.Text = "Zu lang für eine Zeile";
        s.EnableWordWrappingFlag = true;
        s.WordWrappingMaxLines = 1;
        s.TextWidthMax = 60.f;
        s.ExtTextScript = Ref<TextScript>(rest);
    });
    // No step is needed here: the first layout of the main text has already passed on what did not
    // fit in its one line.
    EXPECT_FALSE(rest->Text.empty());
    {
        auto scope = h.MakeCurrent();
        t->Text = "";
    }
    h.Step();
    // An empty text has no extent to scale from, so the scale is expected at 1, and the old
    // leftover must not stay behind in the second text.
    EXPECT_EQ(t->TextLines(), 0);
    EXPECT_EQ(TextTransform(t).LocalScale().x, 1.f);
    EXPECT_EQ(rest->Text, "");
}

} // namespace
} // namespace kwo
