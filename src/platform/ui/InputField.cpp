/*
 * Implements a one-line text field: filtering, editing, focus, and drawing of the caret and
 * selection. Input from SetText and Insert passes through Filter, changes mText through Store or
 * Splice, and ends in Changed, which refreshes the label, scrolls it and then tells the listeners.
 * mCaret and mAnchor are byte offsets into mText; they are equal when nothing is selected. A
 * masked field shows one mask character per code point, so offsets are converted between the text
 * and what is shown. Keys are handled only while the field is focused.
 */
#include "platform/ui/InputField.h"

#include "platform/base/Secret.h"
#include "platform/base/Time.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/TextLayout.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace kwo::platform {

namespace {

// Counts characters by their UTF-8 boundaries, not bytes: "a€" is 4 bytes but 2 code points.
size_t CodePoints(std::string_view s)
{
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i = Utf8NextBoundary(s, i))
        ++n;
    return n;
}

// Byte offset of the n-th code point (s.size() past the end).
size_t OffsetOfCodePoint(std::string_view s, size_t n)
{
    size_t i = 0;
    while (n > 0 && i < s.size()) {
        i = Utf8NextBoundary(s, i);
        --n;
    }
    return i;
}

// Seconds for one blink; the caret shows in the first half, 0.53 seconds.
constexpr float kBlinkPeriod = 1.06f;

} // namespace

InputField::~InputField()
{
    if (IsMasked())
        Wipe(mText);
}

// The cast gives null when the stored component is not a Text, so callers test the result.
Text* InputField::TextComponent() const
{
    return dynamic_cast<Text*>(mTextComponent.Get());
}
void InputField::SetTextComponent(Text* t)
{
    mTextComponent = Ref<Component>(t);
    ForceLabelUpdate();
}
Graphic* InputField::Placeholder() const
{
    return dynamic_cast<Graphic*>(mPlaceholder.Get());
}
void InputField::SetPlaceholder(Graphic* g)
{
    mPlaceholder = Ref<Component>(g);
    ForceLabelUpdate();
}

void InputField::SetContentType(ContentType t)
{
    mContentType = t;
    // Room reserved early lets Splice edit in place for longer before it has to move the text to a
    // bigger buffer.
    if (IsMasked() && mText.capacity() < 128)
        mText.reserve(128);
    // The present text must meet the new type too: changing to Pin turns "a1b2" into "12".
    // Listeners are not told.
    Store(Filter(mText));
    ForceLabelUpdate();
}

void InputField::SetCharacterLimit(int n)
{
    mCharacterLimit = std::max(0, n);
    Store(Filter(mText));
    ForceLabelUpdate();
}

// Keeps the code points the content type allows, then cuts the result to the character limit. It
// sees only its own input, so Insert has to check a typed piece against the text already in the
// field.
std::string InputField::Filter(std::string_view in) const
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        const size_t next = Utf8NextBoundary(in, i);
        const unsigned char c = static_cast<unsigned char>(in[i]);
        const bool control = next - i == 1 && (c < 0x20 || c == 0x7F);
        bool ok = !control;
        if (mContentType == ContentType::Pin)
            ok = c >= '0' && c <= '9';
        else if (mContentType == ContentType::IntegerNumber)
            ok = (c >= '0' && c <= '9') || (c == '-' && out.empty());
        if (ok)
            out.append(in.substr(i, next - i));
        i = next;
    }
    // The limit counts code points, and the cut falls on a boundary, so no character is split.
    if (mCharacterLimit > 0 && CodePoints(out) > static_cast<size_t>(mCharacterLimit))
        out.resize(OffsetOfCodePoint(out, static_cast<size_t>(mCharacterLimit)));
    return out;
}

// Replaces the whole text without filtering or notifying. The clamps keep both offsets inside a
// shorter text.
void InputField::Store(std::string text)
{
    if (IsMasked()) {
        // Overwrite in place where it fits, so the old secret leaves no copy
        // in a freed buffer.
        Wipe(mText);
        mText.assign(text);
        Wipe(text);
    } else {
        mText = std::move(text);
    }
    mCaret = std::min(mCaret, mText.size());
    mAnchor = std::min(mAnchor, mText.size());
}

// Erases and inserts at a byte offset; the ranges are clamped to the text. Callers pass character
// boundaries and set the caret themselves afterwards, as the clamps here only keep it within the
// text.
void InputField::Splice(size_t pos, size_t eraseLength, std::string_view insert)
{
    pos = std::min(pos, mText.size());
    eraseLength = std::min(eraseLength, mText.size() - pos);
    // For example, 10 bytes with 3 erased and 5 inserted need 12.
    const size_t need = mText.size() - eraseLength + insert.size();
    if (IsMasked() && need > mText.capacity()) {
        // Growing would leave the old secret in a freed buffer: move it to
        // a bigger one by hand and wipe the old one.
        std::string bigger;
        bigger.reserve(std::max(need, mText.capacity() * 2));
        bigger.assign(mText);
        Wipe(mText);
        // After the swap the wiped buffer belongs to the local string and is freed on return.
        mText.swap(bigger);
    }
    // In place, so no temporary copy of the text is left behind.
    mText.erase(pos, eraseLength);
    mText.insert(pos, insert);
    mCaret = std::min(mCaret, mText.size());
    mAnchor = std::min(mAnchor, mText.size());
}

// Used to fill the field from code: the caret goes to the end and mOnValueChanged stays silent.
void InputField::SetTextWithoutNotify(std::string_view text)
{
    Store(Filter(text));
    mCaret = mAnchor = mText.size();
    ForceLabelUpdate();
}

void InputField::SetText(std::string_view text)
{
    std::string filtered = Filter(text);
    // Compared after filtering, so input that filters down to the present text raises no event and
    // leaves the caret where it was.
    if (filtered == mText) {
        if (IsMasked())
            Wipe(filtered);
        return;
    }
    Store(std::move(filtered));
    mCaret = mAnchor = mText.size();
    Changed();
}

void InputField::Changed()
{
    // Restarting the blink keeps the caret visible right after an edit.
    mBlink = 0.f;
    ForceLabelUpdate();
    KeepCaretVisible();
    // Emitted last: a listener may destroy the field.
    mOnValueChanged.Emit(mText);
}

std::string InputField::DisplayText() const
{
    if (!IsMasked())
        return mText;
    std::string out;
    const size_t n = CodePoints(mText);
    out.reserve(n * 3);
    for (size_t i = 0; i < n; ++i)
        out += kMaskCharacter;
    return out;
}

// Turns an offset in mText into one in the shown string. The factor 3 is the byte length of the
// mask character and must match DisplayText and TextOffset. In a masked "é1" the offset 2, after
// the "é", becomes 3.
size_t InputField::DisplayOffset(size_t textOffset) const
{
    if (!IsMasked())
        return textOffset;
    return CodePoints(std::string_view(mText).substr(0, textOffset)) * 3;
}

size_t InputField::TextOffset(size_t displayOffset) const
{
    if (!IsMasked())
        return std::min(displayOffset, mText.size());
    // The division rounds down to a whole mask character: shown offset 7 gives code point 2.
    return OffsetOfCodePoint(mText, displayOffset / 3);
}

void InputField::ForceLabelUpdate()
{
    if (Text* t = TextComponent()) {
        // The typed text is never markup.
        t->SetSupportRichText(false);
        t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
        t->SetText(DisplayText());
    }
    // The placeholder shows only while the field is empty.
    if (Graphic* p = Placeholder())
        p->SetEnabled(mText.empty());
}

// Moves the caret and drops any selection. An offset inside a character moves back to its first
// byte: in "é", offset 1 becomes 0.
void InputField::SetCaretPosition(size_t pos)
{
    pos = std::min(pos, mText.size());
    // Snap to a character boundary.
    while (pos > 0 && pos < mText.size() && (static_cast<unsigned char>(mText[pos]) & 0xC0) == 0x80)
        --pos;
    mCaret = mAnchor = pos;
    mBlink = 0.f;
    KeepCaretVisible();
}

void InputField::SelectAll()
{
    mAnchor = 0;
    mCaret = mText.size();
    KeepCaretVisible();
}

// Focuses the field with the caret at the end, then makes it the selected object if it is not yet.
// A field that is already focused keeps its caret.
void InputField::ActivateInputField()
{
    if (!IsInteractable())
        return;
    if (!mFocused) {
        mFocused = true;
        mCaret = mAnchor = mText.size();
        mBlink = 0.f;
        KeepCaretVisible();
    }
    if (EventSystem* es = EventSystem::Current(); es && es->SelectedGameObject().Get() != &GetGameObject()) {
        // While this is set, OnSelect does not call back into this method.
        mActivating = true;
        es->SetSelectedGameObject(Ref<GameObject>(&GetGameObject()));
        mActivating = false;
    }
}

// Ends editing, drops the selection and scrolls the label back to its start. Focus is cleared
// before the event goes out, so a listener that ends the edit again returns at once. Losing the
// selection or submitting notifies; disabling the field does not.
void InputField::DeactivateInputField(bool notify)
{
    if (!mFocused)
        return;
    mFocused = false;
    mAnchor = mCaret;
    if (Text* t = TextComponent())
        t->SetScrollX(0.f);
    if (notify)
        mOnEndEdit.Emit(mText);
}

void InputField::OnSelect()
{
    Selectable::OnSelect();
    if (!mActivating)
        ActivateInputField();
}

void InputField::OnDeselect()
{
    Selectable::OnDeselect();
    DeactivateInputField(true);
}

// The first submit on an unfocused field starts editing; the next one ends it and emits end-edit
// before submitted.
void InputField::OnSubmit()
{
    if (!IsInteractable())
        return;
    if (!mFocused) {
        ActivateInputField();
        return;
    }
    // The end-edit listener may destroy the field.
    Ref<Component> self(this);
    DeactivateInputField(true);
    if (self)
        mOnSubmitted.Emit(mText);
}

void InputField::OnInteractableChanged()
{
    if (!Interactable())
        DeactivateInputField(false);
}

void InputField::OnDisable()
{
    DeactivateInputField(false);
    Selectable::OnDisable();
}

void InputField::OnPointerDown(PointerEventData& e)
{
    Selectable::OnPointerDown(e);
    if (!IsInteractable())
        return;
    const bool wasFocused = mFocused;
    ActivateInputField();
    Text* t = TextComponent();
    RectTransform* rt = t ? t->Rect() : nullptr;
    // A press that only just focused the field leaves the caret at the end, where
    // ActivateInputField put it.
    if (!rt || !wasFocused)
        return;
    // The press point in the label's own space gives the caret position.
    const Vector3 local
        = rt->GetTransform().InverseTransformPoint({e.canvasPosition.x, e.canvasPosition.y, 0.f});
    const Rect r = rt->GetRect();
    // Adding the scroll gives the distance from the start of the line. A press at -40 in a label
    // starting at -100 and scrolled by 30 is 90 into the text.
    const float x = local.x - r.x + t->ScrollX();
    const std::string shown = DisplayText();
    const FontWeight w = t->Style() == FontStyle::Bold ? FontWeight::Bold : FontWeight::Regular;
    const size_t d = TextLayout::OffsetAtX(w, t->FontSize(), shown, static_cast<int>(std::lround(x)));
    SetCaretPosition(TextOffset(d));
}

// Removes the selected bytes and returns whether there were any; notifying is left to the caller.
// With the caret at 5 and the anchor at 2 it erases 3 bytes and leaves both at 2.
bool InputField::DeleteSelection()
{
    if (mCaret == mAnchor)
        return false;
    const size_t a = std::min(mCaret, mAnchor), b = std::max(mCaret, mAnchor);
    Splice(a, b - a, {});
    mCaret = mAnchor = a;
    return true;
}

void InputField::Insert(std::string_view typed)
{
    std::string add = Filter(typed);
    // Read before the deletion clears it: replacing a selection is a change even if none of the
    // typed text is kept.
    const bool hadSelection = mCaret != mAnchor;
    if (add.empty() && !hadSelection)
        return;
    DeleteSelection();
    // Filter accepted this minus without knowing what stands before the caret. Pasting "-3" after
    // "12" gives "123".
    if (mContentType == ContentType::IntegerNumber && mCaret > 0 && !add.empty() && add[0] == '-')
        add.erase(0, 1);
    if (mCharacterLimit > 0) {
        // Counted after the selection is gone, so its characters free their room. With a limit of
        // 6 and 4 characters, 2 more fit. The inner minimum keeps the unsigned subtraction from
        // going below zero.
        const size_t room
            = static_cast<size_t>(mCharacterLimit) - std::min<size_t>(CodePoints(mText), mCharacterLimit);
        if (CodePoints(add) > room)
            add.resize(OffsetOfCodePoint(add, room));
    }
    if (add.empty() && !hadSelection)
        return;
    // Taken before the wipe, while the length of the added text is still known.
    const size_t caret = mCaret + add.size();
    Splice(mCaret, 0, add);
    if (IsMasked())
        Wipe(add);
    mCaret = mAnchor = caret;
    Changed();
}

// Handles one frame's keys in order: shortcuts, typed text, deletion, then caret movement.
// Listeners run in between, so the field is checked for being alive after each stage that can
// notify.
void InputField::OnKeyboard(const InputState& in)
{
    if (!mFocused || !IsInteractable())
        return;
    // The field may be destroyed by a listener of any change below.
    Ref<Component> self(this);
    const bool shift = in.GetKey(Key::LeftShift) || in.GetKey(Key::RightShift);
    const bool ctrl = in.GetKey(Key::LeftControl) || in.GetKey(Key::RightControl);
    if (ctrl && in.GetKeyDown(Key::A)) {
        SelectAll();
    } else if (ctrl && (in.GetKeyDown(Key::C) || in.GetKeyDown(Key::X))) {
        // A masked field takes neither copy nor cut, so its text does not reach the clipboard.
        if (!IsMasked() && mCaret != mAnchor) {
            const size_t a = std::min(mCaret, mAnchor), b = std::max(mCaret, mAnchor);
            Clipboard::Set(std::string_view(mText).substr(a, b - a));
            if (in.GetKeyDown(Key::X) && DeleteSelection())
                Changed();
        }
    } else if (ctrl && in.GetKeyDown(Key::V)) {
        std::string pasted = Clipboard::Get();
        // A one-line field takes a pasted block as one line.
        for (char& c : pasted)
            if (c == '\n' || c == '\r' || c == '\t')
                c = ' ';
        // Filter would drop the line breaks as control characters and join the words; as spaces,
        // "a" and "b" on two lines become "a b".
        Insert(pasted);
        Wipe(pasted);
    }
    if (!self)
        return;
    // With Control held the letter belongs to a shortcut and is not typed.
    if (!in.InputString().empty() && !ctrl)
        Insert(in.InputString());
    if (!self)
        return;
    if (in.GetKeyDown(Key::Backspace)) {
        if (!DeleteSelection() && mCaret > 0) {
            const size_t prev = Utf8PrevBoundary(mText, mCaret);
            Splice(prev, mCaret - prev, {});
            mCaret = mAnchor = prev;
            Changed();
        } else if (mCaret == mAnchor) {
            // Nothing to delete.
        } else {
            Changed();
        }
    } else if (in.GetKeyDown(Key::Delete)) {
        if (DeleteSelection()) {
            Changed();
        } else if (mCaret < mText.size()) {
            // One whole code point goes, even if it is several bytes long.
            const size_t next = Utf8NextBoundary(mText, mCaret);
            Splice(mCaret, next - mCaret, {});
            Changed();
        }
    }
    if (!self)
        return;
    // With Shift the anchor stays behind, so the selection stretches from it to the new caret.
    auto move = [&](size_t to) {
        mCaret = to;
        if (!shift)
            mAnchor = to;
        mBlink = 0.f;
        KeepCaretVisible();
    };
    // Without Shift, a selection collapses to its left edge instead of moving one character: caret
    // 5 and anchor 2 give 2. Right goes to the other edge.
    if (in.GetKeyDown(Key::Left))
        move(!shift && mCaret != mAnchor ? std::min(mCaret, mAnchor) : Utf8PrevBoundary(mText, mCaret));
    if (in.GetKeyDown(Key::Right))
        move(!shift && mCaret != mAnchor ? std::max(mCaret, mAnchor) : Utf8NextBoundary(mText, mCaret));
    if (in.GetKeyDown(Key::Home))
        move(0);
    if (in.GetKeyDown(Key::End))
        move(mText.size());
}

// Scrolls the label just far enough to show the caret. Widths here use the unscaled font size, as
// the scroll offset is in canvas units.
void InputField::KeepCaretVisible()
{
    Text* t = TextComponent();
    RectTransform* rt = t ? t->Rect() : nullptr;
    if (!rt)
        return;
    // Only the field being edited follows its caret. A field filled from code
    // (often before its first layout, when its width is still 0) shows the
    // start of its text.
    if (!mFocused) {
        t->SetScrollX(0.f);
        return;
    }
    const FontWeight w = t->Style() == FontStyle::Bold ? FontWeight::Bold : FontWeight::Regular;
    const std::string shown = DisplayText();
    const float width = rt->RectSize().x;
    const float full = static_cast<float>(TextLayout::LineWidth(w, t->FontSize(), shown));
    const float caretX = static_cast<float>(
        TextLayout::LineWidth(w, t->FontSize(), std::string_view(shown).substr(0, DisplayOffset(mCaret))));
    float scroll = t->ScrollX();
    // With width 100, text 300 and the caret at 150, an unscrolled label moves to 54, which puts
    // the caret at 96 and leaves 4 units for drawing it.
    if (full <= width)
        scroll = 0.f;
    else if (caretX - scroll > width - 4.f)
        scroll = caretX - width + 4.f;
    else if (caretX - scroll < 0.f)
        scroll = caretX;
    // Shortening the text lowers the upper limit, which pulls the line back instead of leaving a
    // gap at its end.
    scroll = std::clamp(scroll, 0.f, std::max(0.f, full - width + 4.f));
    t->SetScrollX(scroll);
}

void InputField::Update()
{
    Selectable::Update();
    if (mFocused) {
        mBlink += Time::UnscaledDeltaTime();
        // A long frame can span several periods, so the remainder is taken: 2.5 becomes 0.38.
        if (mBlink >= kBlinkPeriod)
            mBlink = std::fmod(mBlink, kBlinkPeriod);
    }
}

void InputField::BeginChildren(UiDrawContext& ctx)
{
    // Tells DrawAfterChildren whether there is a clip to pop, so pushes and pops stay balanced
    // when there is no label.
    mClipPushed = false;
    Text* t = TextComponent();
    RectTransform* rt = t ? t->Rect() : nullptr;
    if (!rt)
        return;
    // The label scrolls inside its own rectangle and must not spill over
    // the field's border.
    ctx.renderer.PushClip(ctx.ToScreen(*rt));
    mClipPushed = true;
}

// Draws the selection or the caret after the label and still inside its clip, then removes the
// clip.
void InputField::DrawAfterChildren(UiDrawContext& ctx)
{
    Text* t = TextComponent();
    RectTransform* rt = t ? t->Rect() : nullptr;
    if (mFocused && rt && t->GetGameObject().ActiveInHierarchy()) {
        const Rect box = ctx.ToScreen(*rt);
        const FontWeight w = t->Style() == FontStyle::Bold ? FontWeight::Bold : FontWeight::Regular;
        // Text is measured at its size in screen pixels, so caret and selection line up with the
        // scaled label.
        const int px = std::max(1, static_cast<int>(std::lround(t->FontSize() * ctx.scale)));
        const std::string shown = DisplayText();
        const float full = static_cast<float>(TextLayout::LineWidth(w, px, shown));
        float x0 = box.x - t->ScrollX() * ctx.scale;
        const float hf = HorizontalFraction(t->Alignment());
        // Alignment matters only when the line is narrower than the box: 100 in 200, centred,
        // starts 50 further right. A longer line starts at the left edge and scrolls.
        if (full < box.width)
            x0 += (box.width - full) * hf;
        auto xAt = [&](size_t textOffset) {
            return x0
                + static_cast<float>(TextLayout::LineWidth(
                    w, px, std::string_view(shown).substr(0, DisplayOffset(textOffset))));
        };
        const float lineH = static_cast<float>(TextLayout::LineHeight(w, px));
        const float vf = VerticalFraction(t->Alignment());
        const float y = box.y + (box.height - lineH) * vf;
        // A selection takes the place of the blinking caret.
        if (mCaret != mAnchor) {
            const float a = xAt(std::min(mCaret, mAnchor)), b = xAt(std::max(mCaret, mAnchor));
            ctx.renderer.FillRect({a, y, b - a, lineH}, mSelectionColor);
        } else if (mBlink < kBlinkPeriod * 0.5f) {
            // At least one pixel wide, so the caret does not vanish at small scales.
            const float cw = std::max(1.f, std::round(3.f * ctx.scale));
            ctx.renderer.FillRect({xAt(mCaret), y, cw, lineH}, mCaretColor);
        }
    }
    if (mClipPushed)
        ctx.renderer.PopClip();
    mClipPushed = false;
}

} // namespace kwo::platform
