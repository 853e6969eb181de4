// The localization: the page's texts carry id tokens that a language table
// (version 4, German and English columns) translates; the buttons switch
// the gallery's language at run time, French falls back to English, and a
// table written into the data folder would override this packaged one.
#include "gallery/GalleryKit.h"
#include "i18n/InternationalizationScript.h"
#include "platform/harness/Harness.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/Text.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

#include <string>
#include <vector>

namespace kwo::gallery {

using namespace platform;

namespace {

// The gallery's own table; the app's lives with the app.
const char* kGalleryTexts = "version_4\n"
                            "TextId;German;English\n"
                            "Intro;Diese Seite ist \xc3\xbc"
                            "bersetzt.;This page is translated.\n"
                            "Devices;Spielger\xc3\xa4te;Gaming machines\n"
                            "Code;PIN-Code f\xc3\xbcr jede Minute;A PIN code for every minute\n"
                            "Hint;Tippen Sie auf eine Sprache:;Tap a language:\n"
                            "Current;Sprache;Language\n"
                            "Fallback;Ersatzsprache;fallback language\n";

// The script keeps no language of its own: each button handler goes through Switch, and ShowStatus
// rebuilds the line from InternationalizationScript's global state, so the text shows what the
// shared table reports after the change.
class LanguageDemoScript : public Behaviour<LanguageDemoScript> {
public:
    Ref<Button> GermanButton;
    Ref<Button> EnglishButton;
    Ref<Button> FrenchButton;
    Ref<Text> Status;
    KWO_SCENE_FIELDS(LanguageDemoScript, Component, GermanButton, EnglishButton, FrenchButton, Status)

    void Awake() override
    {
        // The three button refs are used here without a null check, so the builder must have
        // filled them before Awake runs. Status is the one ref that may stay empty.
        const Ref<LanguageDemoScript> self(this);
        mConnections.push_back(ConnectTo(GermanButton->OnClick(), self, &LanguageDemoScript::German));
        mConnections.push_back(ConnectTo(EnglishButton->OnClick(), self, &LanguageDemoScript::English));
        mConnections.push_back(ConnectTo(FrenchButton->OnClick(), self, &LanguageDemoScript::French));
    }
    void German() { Switch(LanguageId::German); }
    void English() { Switch(LanguageId::English); }
    void French() { Switch(LanguageId::French); }
    void Start() override { ShowStatus(); }

private:
    void Switch(LanguageId language)
    {
        // English is passed as the alternative on every switch, because kGalleryTexts has no
        // French column. It has to agree with the GlobalAlternativeLanguage set in
        // BuildLanguagePage.
        InternationalizationScript::SetGlobalLanguage(language, LanguageId::English);
        ShowStatus();
    }
    void ShowStatus()
    {
        if (!Status)
            return;
        // A text set from code asks the shared table itself.
        std::string line = InternationalizationScript::GetGlobalText("Current", "Sprache") + ": "
            + std::string(EnumName(InternationalizationScript::CurGlobalLanguage()));
        // The arrow and the second language name are added only while the alternative stands in,
        // as after a tap on French; with German or English chosen the line goes straight on to the
        // version.
        if (InternationalizationScript::IsGlobalAlternativeLanguageUsedFlag())
            line += " \xe2\x86\x92 " + InternationalizationScript::GetGlobalText("Fallback", "Ersatzsprache")
                + " " + std::string(EnumName(InternationalizationScript::CurGlobalAlternativeLanguage()));
        line
            += " \xc2\xb7 Version " + std::to_string(InternationalizationScript::GlobalLanguageDataVersion());
        Status->SetText(line);
    }
    // Holds what ConnectTo returned for as long as the script itself lives.
    std::vector<Connection> mConnections;
};

} // namespace

void BuildLanguagePage(GalleryPage& page)
{
    auto* i18n = page.Overlay->AddComponent<InternationalizationScript>();
    i18n->DefineGlobalLanguageFlag = true;
    i18n->IncludeChildrenFlag = true;
    // German is the starting language, which is also the language of the default strings that
    // ShowStatus hands to GetGlobalText.
    i18n->GlobalLanguage = LanguageId::German;
    i18n->GlobalAlternativeLanguage = LanguageId::English;
    i18n->LanguageDataCsv = std::make_shared<const TextAsset>(TextAsset{"gallery_texts", kGalleryTexts});
    i18n->GlobalLanguageDataCsvFilename = "gallery_texts.csv";

    // The captions carry the table's ids with IDS_ in front, while ShowStatus asks for the bare
    // id: "IDS_Intro" belongs to the row "Intro". A further caption therefore needs a row in
    // kGalleryTexts as well.
    CreateCaption(page, "Intro", "IDS_Intro", 40, 44);
    CreateCaption(page, "Devices", "IDS_Devices", 120);
    CreateCaption(page, "Code", "IDS_Code", 190);
    CreateCaption(page, "Hint", "IDS_Hint", 300);
    auto* demo = page.Overlay->AddComponent<LanguageDemoScript>();
    demo->GermanButton = CreatePageButton(page, "GermanButton", "Deutsch", 380.f);
    demo->EnglishButton = CreatePageButton(page, "EnglishButton", "English", 540.f);
    demo->FrenchButton = CreatePageButton(page, "FrenchButton",
        "Fran\xc3\xa7"
        "ais",
        700.f);
    // Created empty and without an id token, since ShowStatus writes the whole line, first from
    // Start and then after each switch.
    demo->Status = CreateCaption(page, "Status", "", 880, 32);
}

// The page in English.
void TourLanguagePage(Harness& /*h*/, GalleryPage& page)
{
    // Calls the button's handler directly, so the tour takes the same way through Switch and
    // ShowStatus as a tap does; without the script on the overlay nothing happens.
    if (auto* demo = page.Overlay->GetComponent<LanguageDemoScript>())
        demo->English();
}

} // namespace kwo::gallery
