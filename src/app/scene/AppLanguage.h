// The app's languages. Every text of its pages carries an id token (IDS_…)
// translated from one packaged language table with a German and an English
// column; German is the app's language whatever the phone's system
// language, until the user chooses English on the settings hub (kept in
// the settings store) or the program is started with --ui-language en. A
// table named kwopin_texts.csv in the data folder replaces the packaged one
// (a downloaded update of the texts).
//
// Texts the code sets whole (headers, messages) are written in German and
// pass through Text() on their way to the screen.
#pragma once

#include "i18n/LanguageTable.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "util/LanguageId.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kwo::app_language {

inline constexpr std::string_view kPrefsKey = "UiLanguage";
inline constexpr const char* kTableFileName = "kwopin_texts.csv";

// The packaged table.
std::shared_ptr<const TextAsset> PackagedTable();

// The language the app starts in: the run's override, else the stored
// choice, else German.
LanguageId StartLanguage();
// For this run only (--ui-language); none goes back to the stored choice.
void SetRunLanguage(std::optional<LanguageId> language);
// Stores the choice and switches every page at once.
void Choose(LanguageId language);
// The current language.
LanguageId Current();
// "de" or "en" as --ui-language spells it; none for other text.
std::optional<LanguageId> FromCode(std::string_view code);

// The object that loads the table and defines the app's language; made
// before the pages.
platform::Ref<platform::GameObject> CreateLocalization();
// Translates the tokens of root and everything under it (a page template:
// each of its copies is translated when it comes to life and again on
// every language switch).
void AddTranslation(platform::Ref<platform::GameObject> root);

// A German text set by code, in the current language.
std::string Text(std::string_view german);

} // namespace kwo::app_language
