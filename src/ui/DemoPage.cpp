/*
 * Builds one sample page by creating widgets in order and then wiring two small components to some
 * of them. The password check and the dialog opener connect their handlers in Start(), so the
 * builder has to fill in their references before that runs. The other controls get no handlers
 * here, and the texts, switches and list rows are fixed sample content.
 */
#include "ui/DemoPage.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

#include <string>

namespace kwo::demo {

using namespace platform;

namespace {

struct Device {
    const char* place;
    const char* name;
};

constexpr Device kDevices[] = {
    {"1", "Merkur Disc"},
    {"2", "Löwen Star"},
    {"3", "Crown Jewel"},
    {"4", "Goldene Sieben"},
    {"5", "Multi Wüste"},
    {"6", "Triple Chance"},
    {"7", "Mega Frucht"},
    {"8", "Nachtfalke"},
};

// Hides the field's error while the user types and shows it when the
// entry is too short, the way the login pages use their error labels.
class DemoPasswordCheck : public Behaviour<DemoPasswordCheck> {
public:
    Ref<InputField> Field;
    Ref<Text> Error;
    KWO_SCENE_FIELDS(DemoPasswordCheck, Component, Field, Error)

    void Start() override
    {
        // Without a field there is nothing to listen to; a missing label is checked later, in each
        // handler.
        if (!Field)
            return;
        // The handlers hold this reference instead of a bare this and test it on each call, since
        // an event can come after the component is gone.
        Ref<DemoPasswordCheck> self(this);
        mChanged = Field->OnValueChanged().Connect([self](const std::string&) {
            if (self && self->Error)
                self->Error->GetGameObject().SetActive(false);
        });
        mEnded = Field->OnEndEdit().Connect([self](const std::string& text) {
            if (!self || !self->Error)
                return;
            // An empty entry is not reported: 1 to 7 bytes show the label, 8 or more hide it.
            const bool bad = !text.empty() && text.size() < 8;
            self->Error->SetText("Ungültiges Passwort!");
            self->Error->GetGameObject().SetActive(bad);
        });
    }

private:
    Connection mChanged;
    Connection mEnded;
};

// Opens the dialog from the button and closes it from its OK button.
class DemoDialogOpener : public Behaviour<DemoDialogOpener> {
public:
    Ref<Button> Open;
    Ref<Button> Ok;
    Ref<GameObject> Dialog;
    KWO_SCENE_FIELDS(DemoDialogOpener, Component, Open, Ok, Dialog)

    void Start() override
    {
        Ref<DemoDialogOpener> self(this);
        if (Open)
            mOpen = Open->OnClick().Connect([self] {
                if (self && self->Dialog)
                    self->Dialog->SetActive(true);
            });
        if (Ok)
            mOk = Ok->OnClick().Connect([self] {
                if (self && self->Dialog)
                    self->Dialog->SetActive(false);
            });
    }

private:
    Connection mOpen;
    Connection mOk;
};

} // namespace

Ref<GameObject> BuildDemoPage()
{
    using namespace widgets;
    using namespace theme;
    Ref<GameObject> canvas = CreateCanvas("Canvas");
    Ref<GameObject> page = CreateUiObject("DemoPage", canvas);
    Stretch(RectOf(page));
    page->AddComponent<Image>()->SetColor(kBackground);
    CreateHeaderBar(page, "Steuerelemente", true);

    Ref<GameObject> area = CreateUiObject("Area", page);
    BelowTop(RectOf(area), kHeaderHeight);
    ScrollRect* scroll = CreateScrollView(area, "Scroll");
    Ref<GameObject> content(&scroll->Content()->GetGameObject());
    // Used unchecked below: the scroll view's content has to come with a layout group.
    auto* stack = content->GetComponent<VerticalLayoutGroup>();
    const int m = static_cast<int>(kMargin);
    stack->SetPadding({m, m, m, m});
    stack->SetSpacing(kSpacing);

    CreateBodyText(content, "Intro",
        "Alle Bedienelemente der App in ihrem Aussehen: Texte, Eingabefelder, Schalter, "
        "Knöpfe, Listen und ein Dialog.");
    CreateLabelledField(content, "NameField", "Gerätename", "z. B. Merkur Disc");
    InputField* pw = CreatePasswordField(content, "PasswordField", "Administrator-Passwort");
    // The field's parent is the box that also holds the label named Error, so the check sits there
    // and finds both.
    Ref<GameObject> pwBox(pw->GetGameObject().Parent());
    auto* check = pwBox->AddComponent<DemoPasswordCheck>();
    check->Field = Ref<InputField>(pw);
    check->Error = Ref<Text>(pwBox->FindDescendant("Error")->GetComponent<Text>());
    InputField* pin = CreateLabelledField(content, "PinField", "PIN", "4 Ziffern", ContentType::Pin);
    pin->SetCharacterLimit(4);

    // Fixed sample text: nothing ties the struck-out rules to what is typed in the password field.
    Text* rules = CreateBodyText(
        content, "Rules", "<s>Mindestens 8 Zeichen</s>  ·  Eine Ziffer  ·  <s>Ein Großbuchstabe</s>");
    rules->SetFontSize(kLabelSize);
    rules->SetColor(kTextSecondary);
    CreateToggle(content, "SimpleLogin", "Vereinfachte Anmeldung", true);
    CreateToggle(content, "Bluetooth", "PIN-Anzeige per Bluetooth", false);

    Button* open = CreatePrimaryButton(content, "DialogButton", "Dialog zeigen");
    CreateSecondaryButton(content, "CancelButton", "Abbrechen");
    Button* disabled = CreatePrimaryButton(content, "DisabledButton", "Nicht verfügbar");
    disabled->SetInteractable(false);

    Text* listLabel = CreateLabel(content, "ListLabel", "Spielgeräte");
    (void)listLabel;
    Image* list = CreateSurface(content, "DeviceList");
    Ref<GameObject> listGo(&list->GetGameObject());
    auto* rows = listGo->AddComponent<VerticalLayoutGroup>();
    rows->SetPadding({2, 2, 2, 2});
    // Rows keep their own height instead of being stretched to fill the surface.
    rows->SetChildForceExpandHeight(false);
    int i = 0;
    // The counter is raised before use, so the eight objects are named Row1 to Row8.
    for (const auto& d : kDevices)
        CreateListRow(listGo, "Row" + std::to_string(++i), d.place, d.name);

    // A child of the page and not of the scrolled content, so the dialog stays put while the list
    // moves.
    Ref<GameObject> dialog = CreateModalDialog(page, "ErrorDialog", "Hinweis",
        "Das ist ein modaler Dialog über einem abgedunkelten Hintergrund.", "OK");
    // Sits on the page, so hiding the dialog does not switch off the component that opens it
    // again.
    auto* opener = page->AddComponent<DemoDialogOpener>();
    opener->Open = Ref<Button>(open);
    opener->Ok = Ref<Button>(dialog->Find("Dialog/OkButton")->GetComponent<Button>());
    opener->Dialog = dialog;
    return canvas;
}

} // namespace kwo::demo
