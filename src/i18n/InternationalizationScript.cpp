/*
 * Turns id tokens in component texts into table texts and keeps what it replaced. Awake claims the
 * shared state and loads a table through Init, Start copies the shared settings and calls Refresh,
 * and Refresh hands each component to SetStrings, which writes the translation and saves the
 * earlier text for Reset. A language switch runs in a fixed order: drop the table, because Init
 * keeps one that has entries; call Init; Reset to bring the tokens back; Refresh to translate them
 * again. Shared holds the app-wide table and language, while instances with their own table keep
 * it in mDbTexts.
 */
#include "i18n/InternationalizationScript.h"

#include "platform/base/AppContext.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/File.h"
#include "platform/scene/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "sound/SoundsScript.h"

#include <algorithm>

namespace kwo {

using platform::Component;
using platform::Ref;

// One per app, reached through S(). The languages here are the ones asked for;
// msGlobalAlternativeLanguageUsedFlag tells which of the two filled the table.
struct InternationalizationScript::Shared {
    Ref<InternationalizationScript> msObjDefiningGlobalLanguage;
    std::vector<Ref<InternationalizationScript>> msScriptObjs;
    LanguageId msGlobalLanguage = LanguageId::English;
    LanguageId msGlobalAlternativeLanguage = LanguageId::English;
    bool msGlobalAlternativeLanguageUsedFlag = false;
    bool msGlobalSetSoundScriptAutoFlag = false;
    // Null and empty both count as not loaded: Init reads the tables again in either case, and
    // readers fall back to the caller's text.
    std::shared_ptr<TextTable> msGlobalDbTexts;
    int32_t msGlobalLanguageDataVersion = 0;
    // Literal-language text -> id, loaded with the shared table.
    std::shared_ptr<TextTable> msLiteralIds;
};

// Looks the state up in the current app on each call, so the reference must not be kept in a
// static that outlives that app.
InternationalizationScript::Shared& InternationalizationScript::S()
{
    return platform::AppContext::Current().Get<Shared>();
}

namespace {

void RegisterPlatformTexts()
{
    // A local static is initialised once per process, so the Awake of later instances does not
    // register the property again.
    static const bool once = [] {
        TextMembers::Property<platform::Text>(
            "text", [](const platform::Text& t) { return t.GetText(); },
            [](platform::Text& t, std::string s) { t.SetText(std::move(s)); });
        return true;
    }();
    (void)once;
}

// Ends the id of a token. Anything not listed belongs to the id, including tabs, carriage returns,
// closing brackets and the bytes of non-ASCII characters: "IDS_Title)" gives the id "Title)".
bool IsTerminator(char c)
{
    switch (c) {
    case ' ':
    case '\n':
    case '.':
    case ',':
    case ';':
    case '!':
    case '?':
    case ':':
    case '<':
    case '>':
        return true;
    default:
        return false;
    }
}

// Builds the result in one pass over the old text, so a replacement that contains the token is not
// searched again and cannot make the loop endless.
void ReplaceAll(std::string& text, std::string_view token, std::string_view replacement)
{
    // An empty token would be found at the same position forever, since from would not advance.
    if (token.empty())
        return;
    size_t at = text.find(token);
    if (at == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size() + replacement.size());
    size_t from = 0;
    while (at != std::string::npos) {
        out.append(text, from, at - from);
        out.append(replacement);
        from = at + token.size();
        at = text.find(token, from);
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

} // namespace

InternationalizationScript::~InternationalizationScript() = default;

// ---- lifecycle ----

void InternationalizationScript::Awake()
{
    RegisterPlatformTexts();
    Shared& s = S();
    // Only an object without a parent is marked here; a child stays with its parent's lifetime.
    if (KeepAcrossScenesFlag && GetGameObject().Parent() == nullptr)
        GetGameObject().SetDontDestroyOnLoad(true);
    // Listed before loading, so that a later SetGlobalLanguage reaches this instance.
    s.msScriptObjs.emplace_back(this);
    mRegisteredFlag = true;
    // Must come before the block below, which copies GlobalLanguage into the shared state. On an
    // instance that does not define the language, Start overwrites this value with the shared one.
    if (DefaultIsSystemLanguageFlag) {
        const LanguageId system = LanguageFromSystemName(platform::DeviceInfo::SystemLanguageName());
        if (UseGlobalLanguageFlag)
            GlobalLanguage = system;
        else
            Language = system;
    }
    if (DefineGlobalLanguageFlag) {
        if (!s.msObjDefiningGlobalLanguage) {
            s.msObjDefiningGlobalLanguage = Ref<InternationalizationScript>(this);
            s.msGlobalLanguage = GlobalLanguage;
            s.msGlobalAlternativeLanguage = GlobalAlternativeLanguage;
            s.msGlobalSetSoundScriptAutoFlag = GlobalSetSoundScriptAutoFlag;
        } else {
            // The first instance to wake keeps the role. Clearing the flag before Init sends this
            // one down the path of an ordinary instance, so it does not load the shared table.
            DefineGlobalLanguageFlag = false;
        }
    }
    (void)Init();
}

// Takes over the shared settings whatever this instance was given in the scene, then translates
// for the first time.
void InternationalizationScript::Start()
{
    Shared& s = S();
    GlobalLanguage = s.msGlobalLanguage;
    GlobalAlternativeLanguage = s.msGlobalAlternativeLanguage;
    GlobalSetSoundScriptAutoFlag = s.msGlobalSetSoundScriptAutoFlag;
    SetActiveSounds();
    Refresh();
}

void InternationalizationScript::OnDestroy()
{
    // An instance that was not awakened is not in the list, and a second call finds the flag
    // cleared.
    if (!mRegisteredFlag)
        return;
    mRegisteredFlag = false;
    Shared& s = S();
    // Dead references go too, otherwise the list might not become empty and the shared table would
    // not be released below.
    std::erase_if(
        s.msScriptObjs, [this](const Ref<InternationalizationScript>& r) { return r.Get() == this || !r; });
    // Frees the role, so the next instance that wakes with DefineGlobalLanguageFlag can claim it.
    if (s.msObjDefiningGlobalLanguage.Get() == this)
        s.msObjDefiningGlobalLanguage = nullptr;
    if (s.msScriptObjs.empty())
        s.msGlobalDbTexts.reset();
}

// ---- loading ----

TextTable InternationalizationScript::ReadLanguageData(bool globalLanguageFlag, LanguageId language)
{
    TextTable table;
    const std::string& fileName
        = globalLanguageFlag ? GlobalLanguageDataCsvFilename : LanguageDataCsvFilename;
    std::string main;
    if (!fileName.empty()) {
        // A name that reaches out of the data folder is not a table of it.
        if (fileName.find('/') == std::string::npos && fileName != "." && fileName != "..") {
            const std::string folder = platform::Application::PersistentDataPath();
            // A missing or unreadable file becomes an empty string, which selects the packaged
            // table below. The read is limited to 16 MiB.
            if (!folder.empty())
                main = platform::File::ReadAllText(folder + "/" + fileName, 16ull * 1024 * 1024).value_or("");
        }
    }
    // The test is on the raw text: a file with any content replaces the packaged main table, even
    // if it yields no text for this language. The extension tables are merged in both cases.
    if (main.empty() && LanguageDataCsv)
        main = LanguageDataCsv->mText;
    int32_t& version = globalLanguageFlag ? S().msGlobalLanguageDataVersion : mLanguageDataVersion;
    (void)MergeLanguageTable(main, language, table, version);
    for (const auto& ext : ExtLanguageDataCsv)
        if (ext)
            (void)MergeLanguageTable(ext->mText, language, table, version);
    return table;
}

// True means a table was loaded now or the shared one is used; false means a table with entries
// was already there or neither language gave any text. To force a reload, reset the table first.
// Example: with German asked for and English as the alternative, tables without German texts give
// an empty first result, so English is read and the alternative flag is set.
bool InternationalizationScript::Init()
{
    if (DefineGlobalLanguageFlag) {
        Shared& s = S();
        if (s.msGlobalDbTexts && !s.msGlobalDbTexts->empty())
            return false;
        LoadLiteralIds();
        s.msGlobalAlternativeLanguageUsedFlag = false;
        s.msGlobalDbTexts = std::make_shared<TextTable>(ReadLanguageData(true, s.msGlobalLanguage));
        if (!s.msGlobalDbTexts->empty())
            return true;
        s.msGlobalDbTexts
            = std::make_shared<TextTable>(ReadLanguageData(true, s.msGlobalAlternativeLanguage));
        if (s.msGlobalDbTexts->empty())
            return false;
        s.msGlobalAlternativeLanguageUsedFlag = true;
        return true;
    }
    // Nothing is loaded and the shared table is not checked, so true does not prove that it has
    // entries.
    if (UseGlobalLanguageFlag)
        return true;
    if (mDbTexts && !mDbTexts->empty())
        return false;
    mAlternativeLanguageUsedFlag = false;
    mDbTexts = std::make_shared<TextTable>(ReadLanguageData(false, Language));
    if (!mDbTexts->empty())
        return true;
    mDbTexts = std::make_shared<TextTable>(ReadLanguageData(false, AlternativeLanguage));
    if (mDbTexts->empty())
        return false;
    mAlternativeLanguageUsedFlag = true;
    return true;
}

void InternationalizationScript::LoadLiteralIds()
{
    Shared& s = S();
    s.msLiteralIds.reset();
    if (LiteralLanguage == LanguageId::Unknown)
        return;
    // From the packaged tables only: the code's texts are those, whatever a
    // downloaded table has made of them.
    TextTable packaged;
    // Takes the version these merges may write, so that the reported data version is left alone.
    int32_t ignoredVersion = 0;
    if (LanguageDataCsv)
        (void)MergeLanguageTable(LanguageDataCsv->mText, LiteralLanguage, packaged, ignoredVersion);
    for (const auto& ext : ExtLanguageDataCsv)
        if (ext)
            (void)MergeLanguageTable(ext->mText, LiteralLanguage, packaged, ignoredVersion);
    auto ids = std::make_shared<TextTable>();
    // Turns id -> text round to text -> id. When two ids share a text, try_emplace keeps the first
    // one met and ignores the rest.
    for (const auto& [id, text] : packaged)
        ids->try_emplace(text, id);
    s.msLiteralIds = std::move(ids);
}

// Goes from text to id to translated text. If the id is absent from the shared table,
// GetGlobalText hands the original text back.
std::string InternationalizationScript::TranslateLiteral(std::string_view text)
{
    const Shared& s = S();
    if (!s.msLiteralIds || !s.msGlobalDbTexts)
        return std::string(text);
    const auto id = s.msLiteralIds->find(text);
    if (id == s.msLiteralIds->end())
        return std::string(text);
    return GetGlobalText(id->second, text);
}

// ---- translating ----

const TextTable* InternationalizationScript::TableInUse() const
{
    // The pointer does not own the table and may be null. It must not be kept across a language
    // switch, which resets the table.
    return UseGlobalLanguageFlag ? S().msGlobalDbTexts.get() : mDbTexts.get();
}

// With the prefix "IDS_", the text "A IDS_Ok!" gives one token: whole "IDS_Ok" at 2, id "Ok" at 6.
// A prefix directly followed by a terminator gives an empty id.
std::vector<IdString> InternationalizationScript::GetTextId(std::string_view text) const
{
    std::vector<IdString> ids;
    const std::string prefix = IdentString + "_";
    size_t a = text.find(prefix);
    while (a != std::string_view::npos) {
        const size_t r = a + prefix.size();
        size_t end = r;
        while (end < text.size() && !IsTerminator(text[end]))
            ++end;
        ids.emplace_back(std::string(text.substr(a, end - a)), std::string(text.substr(r, end - r)), a, r);
        // Searches on from the next byte, not from the end of the token, so a prefix inside an id
        // counts as well: "IDS_AIDS_B" gives the ids "AIDS_B" and "B".
        a = text.find(prefix, a + 1);
    }
    return ids;
}

bool InternationalizationScript::TranslateInPlace(std::string& text) const
{
    // Most texts hold no token: one search decides.
    const std::string prefix = IdentString + "_";
    if (text.find(prefix) == std::string::npos)
        return false;
    const TextTable* table = TableInUse();
    // The tokens are collected before anything is replaced, so tokens brought in by a translation
    // are not looked up. Replacing goes by content because the stored offsets no longer fit once
    // the text changes length.
    for (const IdString& id : GetTextId(text)) {
        // A token without a table or entry stays visible in the text, and the result is still
        // true.
        if (!table || table->empty())
            continue;
        const auto it = table->find(id.RelIdString());
        if (it != table->end())
            ReplaceAll(text, id.AbsIdString(), it->second);
    }
    return true;
}

// Both lookups must succeed before text is written, so false means it is unchanged and SetStrings
// saves nothing for it.
bool InternationalizationScript::TranslateWholeLiteral(std::string& text) const
{
    if (LiteralLanguage == LanguageId::Unknown || text.empty() || !UseGlobalLanguageFlag)
        return false;
    const Shared& s = S();
    if (!s.msLiteralIds || !s.msGlobalDbTexts)
        return false;
    const auto id = s.msLiteralIds->find(text);
    if (id == s.msLiteralIds->end())
        return false;
    const auto translation = s.msGlobalDbTexts->find(id->second);
    if (translation == s.msGlobalDbTexts->end())
        return false;
    text = translation->second;
    return true;
}

std::string InternationalizationScript::TranslateText(std::string_view text) const
{
    std::string out(text);
    (void)TranslateInPlace(out);
    return out;
}

// Reads this instance's own table, even when UseGlobalLanguageFlag is set. An entry with an empty
// text is returned as such; alternativeText stands in for a missing id only.
std::string InternationalizationScript::GetText(
    std::string_view idString, std::string_view alternativeText) const
{
    if (mDbTexts) {
        const auto it = mDbTexts->find(idString);
        if (it != mDbTexts->end())
            return it->second;
    }
    return std::string(alternativeText);
}

std::string InternationalizationScript::GetGlobalText(
    std::string_view idString, std::string_view alternativeText)
{
    if (const TextTable* table = S().msGlobalDbTexts.get()) {
        const auto it = table->find(idString);
        if (it != table->end())
            return it->second;
    }
    return std::string(alternativeText);
}

std::string InternationalizationScript::FormatGlobalText(std::string_view idString,
    std::string_view alternativeText, std::initializer_list<std::string_view> arguments)
{
    const std::string text = GetGlobalText(idString, alternativeText);
    // One pass over the table's text, so that an argument holding "{1}"
    // is never taken for a mark; a mark without an argument stays.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
        // A mark is exactly one digit between braces, so "{12}" is copied as it stands. For "{0}
        // of {1}" with "3" and "10", the brace at 0 closes at 2 and gives "3", the one at 7 closes
        // at 9 and gives "10": "3 of 10".
        if (close == i + 2 && text[i + 1] >= '0' && text[i + 1] <= '9') {
            const size_t n = static_cast<size_t>(text[i + 1] - '0');
            if (n < arguments.size()) {
                out += arguments.begin()[n];
                // Moves to the closing brace; the loop's increment then steps past it.
                i = close;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string InternationalizationScript::TranslateTextGL(std::string_view text)
{
    if (const InternationalizationScript* defining = S().msObjDefiningGlobalLanguage.Get())
        return defining->TranslateText(text);
    return std::string(text);
}

// Translates the members of one component and records each changed slot for Reset. The records
// hold the addresses of the member description and the target, so both must stay in place while
// the component lives.
void InternationalizationScript::SetStrings(Component& component)
{
    const Ref<Component> owner(&component);
    TextMembers::ForEach(component, [&](const TextMembers::Member& member, void* target) {
        try {
            switch (member.kind) {
            case TextMembers::Kind::PROPERTY: {
                std::string text = member.get(target);
                std::string before = text;
                // Tokens are tried first; the whole-text lookup runs only when there is none. A
                // text whose token has no entry is recorded too, with its unchanged text.
                if (TranslateInPlace(text) || TranslateWholeLiteral(text)) {
                    mPropInfoList.push_back({&member, owner, target, std::move(before)});
                    member.set(target, std::move(text));
                }
                break;
            }
            case TextMembers::Kind::FIELD: {
                std::string* field = member.field(target);
                std::string before = *field;
                if (TranslateInPlace(*field) || TranslateWholeLiteral(*field))
                    mFieldInfoList.push_back({&member, owner, target, std::move(before)});
                break;
            }
            case TextMembers::Kind::ARRAY: {
                std::vector<std::string>* array = member.array(target);
                FieldInfoArrayClass info{&member, owner, target, {}};
                for (size_t i = 0; i < array->size(); ++i) {
                    std::string before = (*array)[i];
                    // Elements are translated by token only; a whole literal in an array is left
                    // as it is.
                    if (TranslateInPlace((*array)[i]))
                        info.AddElement(static_cast<int>(i), std::move(before));
                }
                if (!info.IsEmpty())
                    mFieldInfoArrayList.push_back(std::move(info));
                break;
            }
            }
        } catch (...) {
            // A member that cannot be read or written keeps its text.
        }
    });
}

// Works on the tokens now in the components. A translated label has lost its token, so a change of
// language needs Reset first.
void InternationalizationScript::Refresh()
{
    const TextTable* table = TableInUse();
    if (DoNotSetFlag || !table || table->empty())
        return;
    std::vector<Component*> components;
    if (IncludeChildrenFlag)
        components = GetGameObject().GetComponentsInChildren<Component>(true);
    else
        components = GetGameObject().GetComponents<Component>();
    for (Component* component : components)
        if (component != this)
            SetStrings(*component);
}

// Serves properties and plain fields alike, since FieldInfoClass is the same type; the member's
// kind decides how to write.
void InternationalizationScript::PropInfoClass::Set() const
{
    // Once the component is gone, mTarget points at nothing usable, so this test must precede any
    // access.
    if (!mObj)
        return;
    try {
        if (mPi->kind == TextMembers::Kind::PROPERTY)
            mPi->set(mTarget, mText);
        else
            *mPi->field(mTarget) = mText;
    } catch (...) {
    }
}

void InternationalizationScript::FieldInfoArrayClass::Set() const
{
    if (IsEmpty() || !mObj)
        return;
    std::vector<std::string>* array = mFi->array(mTarget);
    // The array may have shrunk since it was translated: text saved for index 3 is skipped when
    // only two elements remain.
    for (const auto& [index, text] : mElementList)
        if (static_cast<size_t>(index) < array->size())
            (*array)[static_cast<size_t>(index)] = text;
}

// Writes the saved texts back whatever the slots hold by now, including text set after the
// translation. The lists are then emptied, so a second call changes nothing.
void InternationalizationScript::Reset()
{
    for (const PropInfoClass& info : mPropInfoList)
        info.Set();
    mPropInfoList.clear();
    for (const FieldInfoClass& info : mFieldInfoList)
        info.Set();
    mFieldInfoList.clear();
    for (const FieldInfoArrayClass& info : mFieldInfoArrayList)
        info.Set();
    mFieldInfoArrayList.clear();
}

// ---- switching ----

void InternationalizationScript::SetLanguage(LanguageId language)
{
    SetLanguage(language, AlternativeLanguage);
}

void InternationalizationScript::SetLanguage(LanguageId language, LanguageId alternativeLanguage)
{
    // Init would return early on a table with entries, leaving the old language in use.
    mDbTexts.reset();
    Language = language;
    AlternativeLanguage = alternativeLanguage;
    (void)Init();
    // Runs even if Init found no texts; Refresh then does nothing and the labels show their
    // tokens.
    Reset();
    Refresh();
}

void InternationalizationScript::RefreshLanguage()
{
    SetLanguage(Language, AlternativeLanguage);
}

// Makes this instance's own two fields the app-wide languages, whereas RefreshGlobalLanguage
// reloads with the shared ones.
void InternationalizationScript::RefreshGlobal()
{
    SetGlobalLanguage(GlobalLanguage, GlobalAlternativeLanguage);
}

void InternationalizationScript::SetGlobalLanguage(LanguageId language)
{
    SetGlobalLanguage(language, S().msGlobalAlternativeLanguage);
}

void InternationalizationScript::SetGlobalLanguage(LanguageId language, LanguageId alternativeLanguage)
{
    Shared& s = S();
    s.msGlobalDbTexts.reset();
    s.msGlobalLanguage = language;
    s.msGlobalAlternativeLanguage = alternativeLanguage;
    // The defining instance loads first: an instance that only uses the
    // shared table answers true at once, and stopping at it would leave
    // the shared table unloaded.
    const std::vector<Ref<InternationalizationScript>> instances = s.msScriptObjs;
    bool loaded = false;
    if (InternationalizationScript* defining = s.msObjDefiningGlobalLanguage.Get())
        loaded = defining->Init();
    for (const Ref<InternationalizationScript>& instance : instances) {
        if (loaded)
            break;
        if (instance && instance.Get() != s.msObjDefiningGlobalLanguage.Get())
            loaded = instance->Init();
    }
    // Starts after loading has finished, so each instance is translated from the new table.
    // Instances with their own table are put back and translated again as well.
    for (const Ref<InternationalizationScript>& instance : instances) {
        if (!instance)
            continue;
        instance->GlobalLanguage = s.msGlobalLanguage;
        instance->GlobalAlternativeLanguage = s.msGlobalAlternativeLanguage;
        instance->Reset();
        instance->Refresh();
    }
    SetActiveSounds();
}

void InternationalizationScript::RefreshGlobalLanguage()
{
    const Shared& s = S();
    SetGlobalLanguage(s.msGlobalLanguage, s.msGlobalAlternativeLanguage);
}

// Tries the alternative language when the sound scripts report no success for the first. This does
// not depend on which language filled the text table.
void InternationalizationScript::SetActiveSounds()
{
    const Shared& s = S();
    if (!s.msGlobalSetSoundScriptAutoFlag)
        return;
    if (!SoundsScript::SetActiveSoundsScript(s.msGlobalLanguage, true))
        (void)SoundsScript::SetActiveSoundsScript(s.msGlobalAlternativeLanguage, true);
}

std::string InternationalizationScript::ConvertSystemLanguageToCultureInfo(LanguageId language)
{
    switch (language) {
    case LanguageId::Arabic:
        return "ar-SA";
    case LanguageId::Bulgarian:
        return "bg-BG";
    case LanguageId::Dutch:
        return "nl-NL";
    case LanguageId::English:
        return "en-GB";
    case LanguageId::German:
        return "de-DE";
    default:
        return "";
    }
}

// The language asked for, even while the texts come from the alternative one.
LanguageId InternationalizationScript::CurGlobalLanguage()
{
    return S().msGlobalLanguage;
}

LanguageId InternationalizationScript::CurGlobalAlternativeLanguage()
{
    return S().msGlobalAlternativeLanguage;
}

// Also false when neither language gave any text.
bool InternationalizationScript::IsGlobalAlternativeLanguageUsedFlag()
{
    return S().msGlobalAlternativeLanguageUsedFlag;
}

int32_t InternationalizationScript::GlobalLanguageDataVersion()
{
    return S().msGlobalLanguageDataVersion;
}

} // namespace kwo
