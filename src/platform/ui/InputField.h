// A one-line text entry. Focus comes from a press on it, Tab, or
// ActivateInputField(); while focused it takes typed text, Backspace/Delete,
// Left/Right/Home/End (with Shift to select), Ctrl+A, and Ctrl+C/X/V through
// the clipboard (copying is refused for masked content).
//
// Notifications: OnValueChanged after every change of the text (typing,
// deleting, pasting, SetText); OnEndEdit once per edit, when an edit that
// began with focus ends by Enter or by the focus moving away (a press
// elsewhere, Tab). An edit that ends because the field was switched off or
// made not interactable ends quietly: nobody asked to submit it.
//
// Password and PIN content is shown as one bullet per character; its text
// buffer is wiped when replaced and when the field goes away.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/ui/CanvasDrawable.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Signal.h"

#include <string>

namespace kwo::platform {

enum class ContentType { Standard, Password, Pin, IntegerNumber };

class InputField : public Behaviour<InputField, Selectable>,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public IKeyboardHandler,
                   public CanvasDrawable {
public:
    static constexpr const char* kMaskCharacter = "\u2022";

    InputField() = default;
    ~InputField() override;

    const std::string& GetText() const { return mText; }
    // Replaces the text (cut to the character limit and content type) and
    // notifies OnValueChanged when it changed.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);

    ContentType GetContentType() const { return mContentType; }
    void SetContentType(ContentType t);
    bool IsMasked() const
    {
        return mContentType == ContentType::Password || mContentType == ContentType::Pin;
    }
    // Characters (code points); 0 = no limit.
    int CharacterLimit() const { return mCharacterLimit; }
    void SetCharacterLimit(int n);

    Text* TextComponent() const;
    void SetTextComponent(Text* t);
    Graphic* Placeholder() const;
    void SetPlaceholder(Graphic* g);
    Color CaretColor() const { return mCaretColor; }
    void SetCaretColor(const Color& c) { mCaretColor = c; }
    Color SelectionColor() const { return mSelectionColor; }
    void SetSelectionColor(const Color& c) { mSelectionColor = c; }

    Signal<const std::string&>& OnValueChanged() { return mOnValueChanged; }
    Signal<const std::string&>& OnEndEdit() { return mOnEndEdit; }
    // After OnEndEdit, when the edit was ended by Enter (not by the focus
    // moving away): the user asked for the page's action.
    Signal<const std::string&>& OnSubmitted() { return mOnSubmitted; }

    bool IsFocused() const { return mFocused; }
    // Selects the field and starts an edit (nothing when not interactable).
    void ActivateInputField();
    // Ends the edit; with `notify` OnEndEdit is sent (once per edit).
    void DeactivateInputField(bool notify = true);
    // Writes the shown text (masked or not) into the label now.
    void ForceLabelUpdate();
    // Byte offsets into GetText().
    size_t CaretPosition() const { return mCaret; }
    void SetCaretPosition(size_t pos);
    size_t SelectionAnchor() const { return mAnchor; }
    void SelectAll();
    // The text as the label shows it.
    std::string DisplayText() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& /*e*/) override { }
    void OnSelect() override;
    void OnDeselect() override;
    void OnSubmit() override;
    void OnKeyboard(const InputState& input) override;
    void Draw(UiDrawContext& /*ctx*/) override { }
    void BeginChildren(UiDrawContext& ctx) override;
    void DrawAfterChildren(UiDrawContext& ctx) override;

    void Start() override { ForceLabelUpdate(); }
    void Update() override;
    bool KeepsUpdating() const override { return true; }
    void OnDisable() override;
    KWO_SCENE_FIELDS(InputField, Selectable, mText, mContentType, mCharacterLimit, mTextComponent,
        mPlaceholder, mCaretColor, mSelectionColor)

protected:
    void OnInteractableChanged() override;

private:
    std::string Filter(std::string_view in) const;
    void Insert(std::string_view typed);
    bool DeleteSelection();
    void Changed();
    void Store(std::string text);
    void Splice(size_t pos, size_t eraseLength, std::string_view insert);
    size_t DisplayOffset(size_t textOffset) const;
    size_t TextOffset(size_t displayOffset) const;
    void KeepCaretVisible();

    std::string mText;
    ContentType mContentType = ContentType::Standard;
    int mCharacterLimit = 0;
    Ref<Component> mTextComponent;
    Ref<Component> mPlaceholder;
    Color mCaretColor = Color::Black();
    Color mSelectionColor{0.f, 0.f, 0.f, 0.2f};
    Signal<const std::string&> mOnValueChanged;
    Signal<const std::string&> mOnEndEdit;
    Signal<const std::string&> mOnSubmitted;
    bool mFocused = false;
    size_t mCaret = 0;
    size_t mAnchor = 0;
    float mBlink = 0.f;
    bool mClipPushed = false;
    bool mActivating = false;
};

} // namespace kwo::platform
