/*
 * Tests text entry from the tap that gives a field the focus to the notification that ends the
 * edit. Input goes through the harness frame by frame, and results are read from the field's text,
 * its visible label and the notifications it sends. An edit ends with a notification on Enter, on
 * Tab or when another control is tapped, but quietly when the field is locked or switched off.
 * Text is counted in characters, although strings hold UTF-8 bytes, so many cases use umlauts.
 */
#include "UiFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

namespace kwo::platform::testing {
namespace {

using namespace widgets;

class InputFieldTest : public UiFixture {
protected:
    InputField* MakeField(const char* name, Vector2 pos, ContentType type = ContentType::Standard)
    {
        InputField* f = CreateInputField(canvas, name, "Platzhalter", type);
        f->GetGameObject().GetComponent<RectTransform>()->SetAnchoredPosition(pos);
        return f;
    }
    // Records the notifications of one field.
    struct Log {
        std::vector<std::string> changed;
        std::vector<std::string> ended;
        Connection c1, c2;
        // The handlers capture this, so a Log must stay where it is while the field can still
        // notify it; do not copy or move it after Watch.
        void Watch(InputField* f)
        {
            c1 = f->OnValueChanged().Connect([this](const std::string& t) { changed.push_back(t); });
            c2 = f->OnEndEdit().Connect([this](const std::string& t) { ended.push_back(t); });
        }
    };
    void Type(const std::string& chars)
    {
        // One character per frame, as a person types.
        for (size_t i = 0; i < chars.size();) {
            size_t n = 1;
            // UTF-8 continuation bytes have the form 10xxxxxx, so they are taken along with their
            // lead byte. For "ä" (C3 A4) n grows to 2 and both bytes go out in one frame; sent
            // singly they would be invalid text.
            while (i + n < chars.size() && (static_cast<unsigned char>(chars[i + n]) & 0xC0) == 0x80)
                ++n;
            h.TypeText(chars.substr(i, n));
            i += n;
        }
    }
    void Chord(Key modifier, Key key)
    {
        // The modifier goes down one frame before the key, so it already counts as held when the
        // key arrives, and is let go afterwards so that later typing is not taken as a shortcut.
        h.Input().PostKey(modifier, true);
        h.Step(1);
        h.PressKey(key);
        h.Input().PostKey(modifier, false);
        h.Step(1);
    }
};

TEST_F(InputFieldTest, ChangedOnEveryEditAndEndEditOncePerEdit)
{
    InputField* f = MakeField("Field", {0.f, 200.f});
    MakeField("Other", {0.f, -200.f});
    Log log;
    log.Watch(f);
    h.Step(1);

    Tap("Canvas/Field");
    ASSERT_TRUE(f->IsFocused());
    Type("abc");
    h.PressKey(Key::Backspace);
    // Backspace is an edit like any other and sends the shortened text.
    EXPECT_EQ(log.changed, (std::vector<std::string>{"a", "ab", "abc", "ab"}));
    EXPECT_TRUE(log.ended.empty());

    h.PressEnter();
    EXPECT_EQ(log.ended, (std::vector<std::string>{"ab"}));
    EXPECT_FALSE(f->IsFocused());
    // Leaving the field after Enter ended the edit is no second end.
    Tap("Canvas/Other");
    // Enter has already ended the edit and taken the focus, so the tap elsewhere finds nothing
    // left to end.
    EXPECT_EQ(log.ended.size(), 1u);

    // A new edit that ends by moving the focus away ends once too.
    Tap("Canvas/Field");
    Type("d");
    Tap("Canvas/Other");
    EXPECT_EQ(log.ended, (std::vector<std::string>{"ab", "abd"}));
    h.Tap({5.f, 5.f}); // nothing there
    EXPECT_EQ(log.ended.size(), 2u);
}

TEST_F(InputFieldTest, TabEndsTheEditAndFocusesTheNextField)
{
    InputField* a = MakeField("A", {0.f, 200.f});
    InputField* b = MakeField("B", {0.f, -200.f});
    Log la, lb;
    la.Watch(a);
    lb.Watch(b);
    h.Step(1);
    Tap("Canvas/A");
    Type("x");
    h.PressTab();
    // Tab itself leaves no character in the text: A ends with "x" and the next letter goes to B.
    EXPECT_EQ(la.ended, (std::vector<std::string>{"x"}));
    EXPECT_TRUE(b->IsFocused());
    Type("y");
    EXPECT_EQ(b->GetText(), "y");
    EXPECT_EQ(a->GetText(), "x");
}

TEST_F(InputFieldTest, SwitchingOffOrLockingTheFieldEndsTheEditQuietly)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*act)(InputField*);
    };
    const Case cases[] = {
        {"made not interactable", [](InputField* f) { f->SetInteractable(false); }},
        {"object deactivated", [](InputField* f) { f->GetGameObject().SetActive(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputField* f = MakeField("Field", {0.f, 0.f});
        Log log;
        log.Watch(f);
        h.Step(1);
        Tap("Canvas/Field");
        Type("pw");
        c.act(f);
        h.Step(1);
        EXPECT_FALSE(f->IsFocused());
        // Unlike Enter or a change of focus, locking or hiding the field must not report an end,
        // or a half-typed entry would count as finished.
        EXPECT_TRUE(log.ended.empty());
        // Typing goes nowhere now.
        Type("z");
        EXPECT_EQ(f->GetText(), "pw");
        // The next case makes another object named "Field", and the tap by path must not find this
        // one.
        DestroyImmediate(Ref<GameObject>(&f->GetGameObject()));
    }
}

TEST_F(InputFieldTest, EndEditHandlerMayLockOrDestroyTheField)
{
    InputField* f = MakeField("Field", {0.f, 0.f});
    Ref<GameObject> go(&f->GetGameObject());
    int ended = 0;
    // As the login pages do: lock the field while checking, then drop the page.
    f->OnEndEdit()
        .Connect([&, go](const std::string&) {
            ++ended;
            // Locking ends the edit quietly. If it sent another end, this handler would be entered
            // again and ended would pass 1.
            go->GetComponent<InputField>()->SetInteractable(false);
            DestroyImmediate(go);
        })
        .Release();
    h.Step(1);
    Tap("Canvas/Field");
    Type("geheim");
    h.PressEnter();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(go);
    // Two more frames would bring out anything that still refers to the destroyed field.
    h.Step(2);
}

TEST_F(InputFieldTest, MaskedContentShowsOneBulletPerCharacter)
{
    struct Case {
        ContentType type;
        std::string typed;
        std::string kept;
        std::string shown;
    };
    const std::string b = InputField::kMaskCharacter;
    // "äb c" is five bytes but four characters, so it shows four bullets. A pin keeps digits only,
    // "1a2b" becoming "12"; an integer keeps a minus at the start but not a later one, so "-1-2x"
    // becomes "-12".
    const Case cases[] = {
        {ContentType::Password, "äb c", "äb c", b + b + b + b},
        {ContentType::Pin, "1a2b", "12", b + b},
        {ContentType::Standard, "äb c", "äb c", "äb c"},
        {ContentType::IntegerNumber, "-1-2x", "-12", "-12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        InputField* f = MakeField("Field", {0.f, 0.f}, c.type);
        // Text set from code passes through the same filter as the content type demands; no focus
        // or frame is needed for it.
        f->SetText(c.typed);
        EXPECT_EQ(f->GetText(), c.kept);
        EXPECT_EQ(f->TextComponent()->GetText(), c.shown);
        DestroyImmediate(Ref<GameObject>(&f->GetGameObject()));
    }
}

TEST_F(InputFieldTest, PlaceholderShowsOnlyWhileEmpty)
{
    InputField* f = MakeField("Field", {0.f, 0.f});
    EXPECT_TRUE(f->Placeholder()->Enabled());
    // The placeholder follows the text at once, without a step in between, and also when the text
    // comes from code.
    f->SetText("x");
    EXPECT_FALSE(f->Placeholder()->Enabled());
    f->SetText("");
    EXPECT_TRUE(f->Placeholder()->Enabled());
}

TEST_F(InputFieldTest, CharacterLimitCountsCharactersNotBytes)
{
    InputField* f = MakeField("Field", {0.f, 0.f});
    f->SetCharacterLimit(3);
    h.Step(1);
    Tap("Canvas/Field");
    Type("äöüß");
    // The limit of 3 lets six bytes in and drops the fourth character. Backspace then removes both
    // bytes of "ü"; removing one would leave broken text.
    EXPECT_EQ(f->GetText(), "äöü");
    h.PressKey(Key::Backspace);
    EXPECT_EQ(f->GetText(), "äö");
}

TEST_F(InputFieldTest, EditingKeysSelectionAndClipboard)
{
    InputField* f = MakeField("Field", {0.f, 0.f});
    Log log;
    log.Watch(f);
    h.Step(1);
    Tap("Canvas/Field");
    Type("abcd");
    // The caret stands at 4 after typing; two steps left put it at 2, in front of "c", which is
    // what Delete removes.
    h.PressKey(Key::Left);
    h.PressKey(Key::Left);
    h.PressKey(Key::Delete);
    EXPECT_EQ(f->GetText(), "abd");
    h.PressKey(Key::Home);
    Type("X");
    EXPECT_EQ(f->GetText(), "Xabd");

    // Select all and type over it.
    Chord(Key::LeftControl, Key::A);
    Type("q");
    EXPECT_EQ(f->GetText(), "q");

    // A pasted block becomes one line at the caret.
    Clipboard::Set("1\n2");
    Chord(Key::LeftControl, Key::V);
    // The line break turns into a space, and the paste is reported with its complete result.
    EXPECT_EQ(f->GetText(), "q1 2");
    EXPECT_EQ(log.changed.back(), "q1 2");
}

TEST_F(InputFieldTest, MaskedTextIsNotCopiedToTheClipboard)
{
    InputField* f = MakeField("Field", {0.f, 0.f}, ContentType::Password);
    h.Step(1);
    Tap("Canvas/Field");
    Type("geheim");
    // A marker: if copy or cut wrote anything, it would be overwritten.
    Clipboard::Set("vorher");
    // Everything is selected first, so that copy and cut have something they could take. Cut must
    // also leave the text alone, or it would be lost without a copy.
    Chord(Key::LeftControl, Key::A);
    Chord(Key::LeftControl, Key::C);
    Chord(Key::LeftControl, Key::X);
    EXPECT_EQ(Clipboard::Get(), "vorher");
    EXPECT_EQ(f->GetText(), "geheim");
}

TEST_F(InputFieldTest, TapPlacesTheCaretWhereTheFingerIs)
{
    InputField* f = MakeField("Field", {0.f, 0.f});
    f->SetText("abcdefgh");
    h.Step(1);
    // This tap gives the field its focus; the position of the caret is checked with the next one.
    Tap("Canvas/Field");
    ASSERT_TRUE(f->IsFocused());
    // Second tap, near the label's left edge: caret before the first letter.
    const Rect label = WorldRect(*f->TextComponent()->Rect());
    h.Tap({label.x + 2.f, label.Center().y});
    EXPECT_EQ(f->CaretPosition(), 0u);
    Type("Z");
    EXPECT_EQ(f->GetText(), "Zabcdefgh");
}

TEST_F(InputFieldTest, NotInteractableFieldTakesNoFocus)
{
    InputField* f = MakeField("Field", {0.f, 0.f});
    f->SetInteractable(false);
    h.Step(1);
    Tap("Canvas/Field");
    EXPECT_FALSE(f->IsFocused());
    // The lock holds for a request from code as well as for a tap.
    f->ActivateInputField();
    EXPECT_FALSE(f->IsFocused());
}

} // namespace
} // namespace kwo::platform::testing

namespace kwo::platform::testing {
namespace {

TEST_F(InputFieldTest, TextSetFromCodeShowsItsStartUntilTheFieldIsEdited)
{
    InputField* f = MakeField("Field", {0.f, 0.f});
    // Filled before any layout gave the field its width, as a page does when
    // it is made and filled in one frame.
    f->SetText("Spielothek Süd – Großes Rad mit einem sehr langen Namen");
    // These frames run the layout, so the scroll position is checked with the field's real width.
    h.Step(2);
    ASSERT_NE(f->TextComponent(), nullptr);
    EXPECT_EQ(f->TextComponent()->ScrollX(), 0.f);

    // Editing a text longer than the field scrolls to the caret.
    Tap("Canvas/Field");
    ASSERT_TRUE(f->IsFocused());
    // The tap may put the caret anywhere in the text; End moves it behind the last letter, where
    // the typing must scroll the start out of view.
    h.PressKey(Key::End);
    Type("xyz");
    EXPECT_GT(f->TextComponent()->ScrollX(), 0.f);
}

} // namespace
} // namespace kwo::platform::testing
