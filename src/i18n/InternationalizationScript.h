// Translates the texts of the components on its object (and, with
// IncludeChildrenFlag, on every descendant, inactive ones included) by
// replacing text-id tokens such as "IDS_Title" with the text of the current
// language, from semicolon-separated language tables (LanguageTable.h)
// that are packaged with the app or lie in the data folder, where a
// downloaded table overrides the packaged one.
//
// One instance may define the app-wide language and load the shared table
// that every instance with UseGlobalLanguageFlag uses; others keep a table
// of their own. A language change re-translates every live instance: the
// untranslated texts are put back first, so a label that carries a token
// can be translated any number of times; the active sound set can follow
// the language (GlobalSetSoundScriptAutoFlag).
//
//   auto* i18n = page->AddComponent<InternationalizationScript>();
//   i18n->DefineGlobalLanguageFlag = true;
//   i18n->IncludeChildrenFlag = true;
//   i18n->LanguageDataCsv = table;                 // packaged
//   i18n->GlobalLanguageDataCsvFilename = "texts.csv";   // in the data folder
//   InternationalizationScript::SetGlobalLanguage(LanguageId::English);
//
// Members are found through TextMembers (a screen's labels are platform
// Text components, registered already). Translation walks every member of
// every component concerned, so it runs at start and on a language switch
// only. The shared state belongs to the current app.
#pragma once

#include "i18n/LanguageTable.h"
#include "i18n/TextMembers.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "util/LanguageId.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kwo {

// One id token found in a text. Positions are byte offsets into the UTF-8
// text.
class IdString {
public:
    IdString(std::string absId, std::string relId, size_t absPos, size_t relPos)
        : mAbsId(std::move(absId))
        , mRelId(std::move(relId))
        , mAbsPos(absPos)
        , mRelPos(relPos)
    {
    }
    // The whole token, prefix included.
    const std::string& AbsIdString() const { return mAbsId; }
    // The id after the prefix: the table key.
    const std::string& RelIdString() const { return mRelId; }
    size_t AbsIdPos() const { return mAbsPos; }
    size_t RelIdPos() const { return mRelPos; }
    bool operator==(const IdString&) const = default;

private:
    std::string mAbsId;
    std::string mRelId;
    size_t mAbsPos;
    size_t mRelPos;
};

class InternationalizationScript : public platform::Behaviour<InternationalizationScript> {
public:
    // ---- set in the scene ----
    bool DefineGlobalLanguageFlag = false;
    // Load tables but never write into components.
    bool DoNotSetFlag = false;
    std::shared_ptr<const TextAsset> LanguageDataCsv;
    std::vector<std::shared_ptr<const TextAsset>> ExtLanguageDataCsv;
    // File names in the data folder.
    std::string GlobalLanguageDataCsvFilename;
    std::string LanguageDataCsvFilename;
    LanguageId GlobalLanguage = LanguageId::English;
    LanguageId GlobalAlternativeLanguage = LanguageId::English;
    LanguageId Language = LanguageId::English;
    LanguageId AlternativeLanguage = LanguageId::English;
    bool KeepAcrossScenesFlag = false;
    bool UseGlobalLanguageFlag = true;
    bool DefaultIsSystemLanguageFlag = false;
    bool IncludeChildrenFlag = false;
    bool GlobalSetSoundScriptAutoFlag = false;
    std::string IdentString = "IDS";
    // The language of the texts the app's code sets without tokens: on the
    // defining instance, TranslateLiteral finds them in that column of the
    // packaged tables; on an instance that uses the shared table, a member
    // holding such a text whole (a shared builder's default, written
    // without a token) is translated like a token. Unknown: neither.
    LanguageId LiteralLanguage = LanguageId::Unknown;

    InternationalizationScript() = default;
    ~InternationalizationScript() override;

    // ---- app-wide ----
    // A locale name: "ar-SA", "bg-BG", "nl-NL", "en-GB", "de-DE"; "" (the
    // invariant culture) for every other language.
    static std::string ConvertSystemLanguageToCultureInfo(LanguageId language);
    static void SetGlobalLanguage(LanguageId language);
    static void SetGlobalLanguage(LanguageId language, LanguageId alternativeLanguage);
    static void RefreshGlobalLanguage();
    // The text with its tokens translated by the defining instance;
    // unchanged when no instance defines the language.
    static std::string TranslateTextGL(std::string_view text);
    static LanguageId CurGlobalLanguage();
    static LanguageId CurGlobalAlternativeLanguage();
    static bool IsGlobalAlternativeLanguageUsedFlag();
    static int32_t GlobalLanguageDataVersion();
    // The shared table's text of a bare id (no prefix), or alternativeText;
    // for texts that code sets, whatever instance is asked.
    static std::string GetGlobalText(std::string_view idString, std::string_view alternativeText);
    // GetGlobalText with "{0}", "{1}", … replaced by the arguments, so that
    // each language puts the numbers where its sentence needs them.
    static std::string FormatGlobalText(std::string_view idString, std::string_view alternativeText,
        std::initializer_list<std::string_view> arguments);
    // A text the app's code sets whole (a header, an error message), in the
    // global language: the text of the id whose LiteralLanguage text it is;
    // unchanged when no id has it or the shared table lacks the id.
    static std::string TranslateLiteral(std::string_view text);

    // ---- this instance ----
    void SetLanguage(LanguageId language);
    void SetLanguage(LanguageId language, LanguageId alternativeLanguage);
    void RefreshLanguage();
    void RefreshGlobal();
    std::string TranslateText(std::string_view text) const;
    std::string GetText(std::string_view idString, std::string_view alternativeText) const;
    // Puts the untranslated texts back and forgets them.
    void Reset();
    // Translates the components.
    void Refresh();
    bool IsAlternativeLanguageUsedFlag() const { return mAlternativeLanguageUsedFlag; }
    int32_t LanguageDataVersion() const { return mLanguageDataVersion; }

    // The tokens of a text, in order of position.
    std::vector<IdString> GetTextId(std::string_view text) const;
    // Translates the tokens of text in place with the table in use; true
    // when the text held a token, translated or not.
    bool TranslateInPlace(std::string& text) const;
    // A text without tokens that is whole a LiteralLanguage text of the
    // packaged table, in the shared table's language; false otherwise.
    bool TranslateWholeLiteral(std::string& text) const;
    // How many slots the last Refresh translated (tests, the gallery).
    size_t TranslatedSlotCount() const
    {
        return mPropInfoList.size() + mFieldInfoList.size() + mFieldInfoArrayList.size();
    }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    KWO_SCENE_FIELDS(InternationalizationScript, platform::Component, DefineGlobalLanguageFlag, DoNotSetFlag,
        LanguageDataCsv, ExtLanguageDataCsv, GlobalLanguageDataCsvFilename, LanguageDataCsvFilename,
        GlobalLanguage, GlobalAlternativeLanguage, Language, AlternativeLanguage, KeepAcrossScenesFlag,
        UseGlobalLanguageFlag, DefaultIsSystemLanguageFlag, IncludeChildrenFlag, GlobalSetSoundScriptAutoFlag,
        IdentString, LiteralLanguage)

private:
    // A translated slot and its text before translation.
    struct PropInfoClass {
        const TextMembers::Member* mPi = nullptr;
        platform::Ref<platform::Component> mObj;
        void* mTarget = nullptr;
        std::string mText;
        void Set() const;
    };
    using FieldInfoClass = PropInfoClass;
    struct FieldInfoArrayClass {
        const TextMembers::Member* mFi = nullptr;
        platform::Ref<platform::Component> mObj;
        void* mTarget = nullptr;
        std::map<int, std::string> mElementList;
        void AddElement(int index, std::string text) { mElementList.emplace(index, std::move(text)); }
        bool IsEmpty() const { return mElementList.empty(); }
        void Set() const;
    };

    struct Shared;
    static Shared& S();
    static void SetActiveSounds();

    bool Init();
    void LoadLiteralIds();
    TextTable ReadLanguageData(bool globalLanguageFlag, LanguageId language);
    const TextTable* TableInUse() const;
    void SetStrings(platform::Component& component);

    std::shared_ptr<TextTable> mDbTexts;
    bool mAlternativeLanguageUsedFlag = false;
    int32_t mLanguageDataVersion = 0;
    std::vector<PropInfoClass> mPropInfoList;
    std::vector<FieldInfoClass> mFieldInfoList;
    std::vector<FieldInfoArrayClass> mFieldInfoArrayList;
    bool mRegisteredFlag = false;
};

} // namespace kwo
