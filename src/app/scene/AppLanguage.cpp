/*
 * Decides which language the app shows and hands that choice, with the packaged table, to
 * InternationalizationScript, which does the translating. The choice comes from a per-app override
 * for the run, then the stored code, then German. CreateLocalization and AddTranslation read it
 * when they set up their component; a later switch goes through Choose, which stores the code,
 * drops the override and tells the script.
 */
#include "app/scene/AppLanguage.h"

#include "i18n/InternationalizationScript.h"
#include "platform/base/PerApp.h"
#include "platform/prefs/Prefs.h"

namespace kwo::app_language {

// The packaged table's text, generated from texts/kwopin_texts.csv.
extern const char* const kPackagedTexts;

namespace {

platform::PerApp<std::optional<LanguageId>> msRunLanguage;

std::string CodeOf(LanguageId language)
{
    return language == LanguageId::English ? "en" : "de";
}

} // namespace

std::shared_ptr<const TextAsset> PackagedTable()
{
    // One asset, made on the first call and shared by the components, so the text is not copied
    // for each page.
    static const auto table = std::make_shared<const TextAsset>(TextAsset{"kwopin_texts", kPackagedTexts});
    return table;
}

std::optional<LanguageId> FromCode(std::string_view code)
{
    // The match is exact: "EN" or "de-DE" gives none.
    if (code == "de")
        return LanguageId::German;
    if (code == "en")
        return LanguageId::English;
    return std::nullopt;
}

LanguageId StartLanguage()
{
    if (const std::optional<LanguageId>& run = msRunLanguage.Value())
        return *run;
    // A stored "en" gives English; a code that FromCode does not know, such as "fr", ends as
    // German instead of failing.
    return FromCode(platform::Prefs::GetString(kPrefsKey)).value_or(LanguageId::German);
}

void SetRunLanguage(std::optional<LanguageId> language)
{
    msRunLanguage = language;
}

LanguageId Current()
{
    return InternationalizationScript::CurGlobalLanguage();
}

void Choose(LanguageId language)
{
    platform::Prefs::SetString(kPrefsKey, CodeOf(language));
    (void)platform::Prefs::Save();
    // Without this reset, a run started with --ui-language en would still get English from
    // StartLanguage after the user chose German.
    msRunLanguage = std::nullopt;
    InternationalizationScript::SetGlobalLanguage(language, LanguageId::German);
}

platform::Ref<platform::GameObject> CreateLocalization()
{
    platform::Ref<platform::GameObject> obj = platform::GameObject::Create("Localization");
    auto* i18n = obj->AddComponent<InternationalizationScript>();
    i18n->DefineGlobalLanguageFlag = true;
    i18n->DoNotSetFlag = true;
    i18n->GlobalLanguage = StartLanguage();
    i18n->GlobalAlternativeLanguage = LanguageId::German;
    i18n->LiteralLanguage = LanguageId::German;
    i18n->LanguageDataCsv = PackagedTable();
    i18n->GlobalLanguageDataCsvFilename = kTableFileName;
    return obj;
}

void AddTranslation(platform::Ref<platform::GameObject> root)
{
    auto* i18n = root->AddComponent<InternationalizationScript>();
    i18n->IncludeChildrenFlag = true;
    // Where no app object defines the language (a page built alone for a
    // test), the first page copy loads the table itself.
    i18n->DefineGlobalLanguageFlag = true;
    i18n->GlobalLanguage = StartLanguage();
    i18n->GlobalAlternativeLanguage = LanguageId::German;
    i18n->LiteralLanguage = LanguageId::German;
    i18n->LanguageDataCsv = PackagedTable();
    i18n->GlobalLanguageDataCsvFilename = kTableFileName;
}

std::string Text(std::string_view german)
{
    return InternationalizationScript::TranslateLiteral(german);
}

} // namespace kwo::app_language
