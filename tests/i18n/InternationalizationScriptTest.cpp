/*
 * Checks how texts carrying IDS_ tokens are translated from a semicolon-separated table, from
 * token search and table parsing up to whole scenes that change language while running. Most scene
 * tests let Definer create the instance that sets the shared language and table, build labels
 * around it inside Boot, and compare the labels before and after SetGlobalLanguage. The language
 * and table belong to the class and not to one instance, so a switch reaches every instance that
 * uses them. Other tests cover an instance with its own table, page copies, whole texts found
 * without a token, and the sound set that follows the language.
 */
#include "i18n/InternationalizationScript.h"

#include "i18n/LanguageTable.h"
#include "platform/base/Log.h"
#include "platform/harness/Harness.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "sound/SoundsScript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace kwo {

// A component with text members of its own, exposed through its declared
// scene fields.
class HintScript : public platform::Behaviour<HintScript> {
public:
    std::string Hint;
    std::vector<std::string> Choices;
    // Not a text: the translation has to pass over it among the declared fields.
    int Count = 0;
    KWO_SCENE_FIELDS(HintScript, platform::Component, Hint, Choices, Count)
};

namespace {

using platform::GameObject;
using platform::Ref;
using platform::Text;

using I18n = InternationalizationScript;

std::shared_ptr<const TextAsset> Asset(std::string text)
{
    return std::make_shared<const TextAsset>(TextAsset{"texts", std::move(text)});
}

// The German texts of kTable (the split keeps "c" out of the escape).
const std::string kTitleDe = "Ger\xc3\xa4te";
const std::string kBackDe = "Zur\xc3\xbc"
                            "ck";

// One version row, one header row, then a row per id. A is the beginning of AB, OnlyGerman has no
// English column, and Piece takes its numbers in the opposite order in English; the tests below
// rely on each of these.
const char* kTable = "version_3\n"
                     "TextId;German;English\n"
                     "Title;Ger\xc3\xa4te;Devices\n"
                     "Back;Zur\xc3\xbc"
                     "ck;Back\n"
                     "A;x;x\n"
                     "AB;y;y\n"
                     "OnlyGerman;nur deutsch\n"
                     "Piece;Teil {0} von {1};{1}: part {0}\n";

class I18nTest : public ::testing::Test {
protected:
    // Makes HintScript's declared fields known to the translation before a test boots its scene;
    // other component types are not announced here.
    void SetUp() override { TextMembers::SceneFields<HintScript>(); }

    Text* Label(Ref<GameObject> parent, const char* name, std::string text)
    {
        Ref<GameObject> obj = GameObject::Create(name, parent);
        Text* label = obj->AddComponent<Text>();
        label->SetText(std::move(text));
        return label;
    }
    // The instance that defines the app's language, with kTable, on an
    // object of its own.
    static I18n* Definer(LanguageId language = LanguageId::German)
    {
        auto* i18n = GameObject::Create("Root")->AddComponent<I18n>();
        i18n->DefineGlobalLanguageFlag = true;
        i18n->GlobalLanguage = language;
        i18n->LanguageDataCsv = Asset(kTable);
        return i18n;
    }
    void WriteDataFile(const std::string& name, const std::string& text)
    {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // on return. An existing file is truncated, and an empty text therefore leaves an empty
        // file.
        std::ofstream(phone.DataFolder() + "/" + name, std::ios::binary) << text;
    }

    platform::Harness phone;
};

TEST_F(I18nTest, TokensAreFoundUpToTheirTerminators)
{
    phone.Boot([](platform::Scene&) {});
    // Attached to no object; only its token search is used.
    I18n probe;
    struct Case {
        const char* text;
        std::vector<std::string> ids;
    };
    // A token ends at a space, comma, full stop, colon, question or exclamation mark, angle
    // bracket or line feed. Tab, carriage return, quotes and square brackets belong to the id. The
    // search goes on right behind each prefix and not behind the token, so IDS_IDS_a yields both
    // IDS_a and a.
    const std::vector<Case> cases = {
        {"IDS_Hello, IDS_World!", {"Hello", "World"}},
        {"<b>IDS_Title</b>", {"Title"}},
        {"IDS_A\tB\rC\"D[E]", {"A\tB\rC\"D[E]"}},
        {"a.IDS_x.y;IDS_z:IDS_w?IDS_v\nIDS_u>", {"x", "z", "w", "v", "u"}},
        {"IDS_IDS_a", {"IDS_a", "a"}},
        {"no token here, IDS", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> ids;
        for (const IdString& id : probe.GetTextId(c.text))
            ids.push_back(id.RelIdString());
        EXPECT_EQ(ids, c.ids);
    }
    const auto ids = probe.GetTextId("x IDS_Title.");
    ASSERT_EQ(ids.size(), 1u);
    // The two numbers are offsets into the text: the token starts at 2, and its bare id four
    // characters later, after IDS_.
    EXPECT_EQ(ids[0], IdString("IDS_Title", "Title", 2, 6));
}

TEST(LanguageTableTest, VersionRowsHeadersAndColumns)
{
    // The flag says whether the text had a usable column for the language; the version is expected
    // even where it had none.
    struct Case {
        const char* what;
        std::string text;
        LanguageId language;
        bool contributes;
        int32_t version;
        TextTable expected;
    };
    // The header row lands in the table too, under its own spelling, as in TextId -> German.
    // Version -1 stands for no version row and 0 for one whose number can't be read. A bare
    // "version" is taken as the header, which has no language column, so nothing is merged. Rows
    // that end before the language's column are left out.
    const std::vector<Case> cases = {
        {"version and German", "version_3\nTextId;German;English\nTitle;Ger\xc3\xa4te;Devices",
            LanguageId::German, true, 3, {{"TextId", "German"}, {"Title", kTitleDe}}},
        {"version 12", "version_12\ntextid;English\nA;a", LanguageId::English, true, 12,
            {{"textid", "English"}, {"A", "a"}}},
        {"unreadable version", "Version_x\ntextid;English\nA;a", LanguageId::English, true, 0,
            {{"textid", "English"}, {"A", "a"}}},
        {"bare version_", "version_\ntextid;English\nA;a", LanguageId::English, true, 0,
            {{"textid", "English"}, {"A", "a"}}},
        {"version with blanks", "version_ -7 \ntextid;English", LanguageId::English, true, -7,
            {{"textid", "English"}}},
        {"seven characters are no version row", "version\ntextid;English\nA;a", LanguageId::English, false,
            -1, {}},
        {"upper-case header", "TEXTID;ENGLISH\nA;a\nShort", LanguageId::English, true, -1,
            {{"TEXTID", "ENGLISH"}, {"A", "a"}}},
        {"row shorter than the column is skipped", "textid;German;English\nA;a\nB;b;bee", LanguageId::English,
            true, -1, {{"textid", "English"}, {"B", "bee"}}},
        {"no such language", "textid;German\nA;a", LanguageId::English, false, -1, {}},
        {"version row only", "version_5", LanguageId::English, false, 5, {}},
        {"empty", "", LanguageId::English, false, -1, {}},
        {"first matching column wins", "textid;English;english\nA;first;second", LanguageId::English, true,
            -1, {{"textid", "English"}, {"A", "first"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextTable table;
        // Starts at the value that the cases without a version row expect to find afterwards.
        int32_t version = -1;
        EXPECT_EQ(MergeLanguageTable(c.text, c.language, table, version), c.contributes);
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(table, c.expected);
    }
}

TEST(LanguageTableTest, ARepeatedIdKeepsItsFirstTextAndIsReportedOnce)
{
    std::vector<std::string> lines;
    // The sink writes into the local vector, so it has to be taken out again before the test ends.
    platform::Log::SetSink([&](platform::LogLevel, std::string_view line) { lines.emplace_back(line); });
    TextTable table;
    int32_t version = 0;
    ASSERT_TRUE(MergeLanguageTable("textid;English\nTitle;first", LanguageId::English, table, version));
    // Still counts as contributing although it adds nothing new. The header's key repeats as well,
    // yet only Title is reported.
    ASSERT_TRUE(MergeLanguageTable("textid;English\nTitle;second", LanguageId::English, table, version));
    platform::Log::SetSink({});
    EXPECT_EQ(table.at("Title"), "first");
    // The report is compared in development builds only; the kept text is checked in all.
    if (platform::IsDevelopmentBuild()) {
        EXPECT_EQ(lines, (std::vector<std::string>{"Key Title was already added to translations"}));
    }
}

TEST_F(I18nTest, TranslatesAPageAndItsDescendantsAndSwitchesAtRunTime)
{
    Text* title = nullptr;
    Text* hidden = nullptr;
    Text* mixed = nullptr;
    Text* missing = nullptr;
    Text* plain = nullptr;
    HintScript* hint = nullptr;
    Text* otherPage = nullptr;
    Text* flatChild = nullptr;
    phone.Boot([&](platform::Scene&) {
        I18n* i18n = Definer();
        i18n->IncludeChildrenFlag = true;
        i18n->GlobalAlternativeLanguage = LanguageId::English;
        Ref<GameObject> root(&i18n->GetGameObject());
        title = Label(root, "Title", "IDS_Title");
        Ref<GameObject> box = GameObject::Create("Box", root);
        hidden = Label(box, "Hidden", "<IDS_Back>");
        // Switched off before the first translation, so the label inside is never visible to it as
        // active.
        box->SetActive(false);
        mixed = Label(root, "Mixed", "IDS_A IDS_AB");
        missing = Label(root, "Missing", "IDS_Nope!");
        plain = Label(root, "Plain", "Bitte warten!");
        hint = root->AddComponent<HintScript>();
        hint->Hint = "IDS_Title: IDS_Back";
        hint->Choices = {"IDS_Back", "plain", "IDS_Title"};
        // Another instance using the shared table, on a page of its own.
        Ref<GameObject> page = GameObject::Create("Page");
        page->AddComponent<I18n>()->IncludeChildrenFlag = true;
        otherPage = Label(page, "Label", "IDS_Back");
        // Without IncludeChildrenFlag only the instance's own object counts.
        Ref<GameObject> flat = GameObject::Create("Flat");
        flat->AddComponent<I18n>();
        flatChild = Label(flat, "Child", "IDS_Back");
    });
    EXPECT_EQ(title->GetText(), kTitleDe);
    EXPECT_EQ(hidden->GetText(), "<" + kBackDe + ">") << "inactive descendants are translated too";
    // IDS_A is replaced everywhere first: "IDS_A IDS_AB" becomes "x xB", and no IDS_AB is left to
    // become y.
    EXPECT_EQ(mixed->GetText(), "x xB") << "the first replacement also hits the longer token";
    EXPECT_EQ(missing->GetText(), "IDS_Nope!");
    EXPECT_EQ(plain->GetText(), "Bitte warten!");
    EXPECT_EQ(hint->Hint, kTitleDe + ": " + kBackDe);
    // Each element of the vector is treated as a text of its own, and one without a token stays as
    // it is.
    EXPECT_EQ(hint->Choices, (std::vector<std::string>{kBackDe, "plain", kTitleDe}));
    EXPECT_EQ(otherPage->GetText(), kBackDe);
    EXPECT_EQ(flatChild->GetText(), "IDS_Back");
    EXPECT_EQ(I18n::GlobalLanguageDataVersion(), 3);
    // Takes a text with tokens in it, whereas GetGlobalText below takes a bare id and the text to
    // use when the table lacks it.
    EXPECT_EQ(I18n::TranslateTextGL("IDS_Title!"), kTitleDe + "!");
    EXPECT_EQ(I18n::GetGlobalText("Back", "alt"), kBackDe);
    EXPECT_EQ(I18n::GetGlobalText("Nope", "alt"), "alt");

    I18n::SetGlobalLanguage(LanguageId::English);
    EXPECT_EQ(I18n::CurGlobalLanguage(), LanguageId::English);
    // The label holds the German text by now; the switch works because the original with its token
    // was recorded, as German text has no token to look up.
    EXPECT_EQ(title->GetText(), "Devices");
    EXPECT_EQ(hidden->GetText(), "<Back>");
    EXPECT_EQ(missing->GetText(), "IDS_Nope!") << "recorded and restored, still untranslated";
    EXPECT_EQ(hint->Choices[2], "Devices");
    EXPECT_EQ(otherPage->GetText(), "Back");
    // A text other code wrote after translation goes back to the token on
    // the next switch.
    title->SetText("changed");
    I18n::SetGlobalLanguage(LanguageId::German);
    EXPECT_EQ(title->GetText(), kTitleDe);
    // The switch to German found its own column, so the alternative set at the start was not
    // needed.
    EXPECT_FALSE(I18n::IsGlobalAlternativeLanguageUsedFlag());

    // A language without a column falls back.
    I18n::SetGlobalLanguage(LanguageId::French, LanguageId::English);
    // kTable has no French column, so the second argument supplies the texts and the flag says so.
    EXPECT_TRUE(I18n::IsGlobalAlternativeLanguageUsedFlag());
    EXPECT_EQ(title->GetText(), "Devices");
}

TEST_F(I18nTest, ADataFolderTableOverridesThePackagedOne)
{
    // Written before Boot, because the table is loaded while the scene starts.
    WriteDataFile("texts.csv", "version_9\ntextid;German\nTitle;Neu\n");
    Text* title = nullptr;
    phone.Boot([&](platform::Scene&) {
        I18n* i18n = Definer();
        i18n->IncludeChildrenFlag = true;
        i18n->GlobalLanguageDataCsvFilename = "texts.csv";
        title = Label(Ref<GameObject>(&i18n->GetGameObject()), "Title", "IDS_Title IDS_Back");
    });
    // IDS_Back is in kTable but not in the file. The tables are not mixed, so its token stays.
    EXPECT_EQ(title->GetText(), "Neu IDS_Back") << "the whole packaged table is replaced";
    EXPECT_EQ(I18n::GlobalLanguageDataVersion(), 9);
    // An empty file counts as none.
    WriteDataFile("texts.csv", "");
    // Reads the tables again without changing the language, so an edited file takes effect at run
    // time.
    I18n::RefreshGlobalLanguage();
    EXPECT_EQ(title->GetText(), kTitleDe + " " + kBackDe);
}

TEST_F(I18nTest, TextsSetByCodeAreFoundByTheirGermanText)
{
    Text* literal = nullptr;
    Text* other = nullptr;
    phone.Boot([&](platform::Scene&) {
        // Names the language in which texts without tokens are written. Such a text is looked up
        // among the German texts to get its id, and the id gives the text in the current language:
        // kBackDe leads to Back, and in English to "Back".
        Definer()->LiteralLanguage = LanguageId::German;
        // A page whose shared builder wrote a German default without a token.
        Ref<GameObject> page = GameObject::Create("Page");
        auto* pageI18n = page->AddComponent<I18n>();
        pageI18n->IncludeChildrenFlag = true;
        pageI18n->LiteralLanguage = LanguageId::German;
        literal = Label(page, "Literal", kBackDe);
        other = Label(page, "Other", kBackDe + "!");
    });
    EXPECT_EQ(literal->GetText(), kBackDe);
    // While German is current the translation leads back to the same text.
    EXPECT_EQ(I18n::TranslateLiteral(kTitleDe), kTitleDe);
    I18n::SetGlobalLanguage(LanguageId::English);
    EXPECT_EQ(literal->GetText(), "Back");
    EXPECT_EQ(other->GetText(), kBackDe + "!") << "only whole texts";
    EXPECT_EQ(I18n::TranslateLiteral(kTitleDe), "Devices");
    EXPECT_EQ(I18n::TranslateLiteral(kBackDe), "Back");
    // The row OnlyGerman ends before the English column, so its id is found but has no text to
    // offer.
    EXPECT_EQ(I18n::TranslateLiteral("nur deutsch"), "nur deutsch") << "no English text: unchanged";
    EXPECT_EQ(I18n::TranslateLiteral(kTitleDe + "!"), kTitleDe + "!") << "only whole texts";
    // Looking into the German column for the literals leaves the reported version at that of
    // kTable.
    EXPECT_EQ(I18n::GlobalLanguageDataVersion(), 3);
    I18n::SetGlobalLanguage(LanguageId::German);
    EXPECT_EQ(literal->GetText(), kBackDe) << "restored on the way back";
}

TEST_F(I18nTest, NumbersGoWhereEachLanguagePutsThem)
{
    phone.Boot([&](platform::Scene&) { Definer(); });
    struct Case {
        const char* id;
        const char* alternative;
        std::vector<std::string_view> arguments;
        std::string german;
        std::string english;
    };
    // The pattern comes from the table, or from the alternative if the id is unknown. An
    // argument's own braces are not filled in again: {1} as first argument stays {1} even though a
    // second one is there. Placeholders without an argument, other names in braces and a lone
    // brace are left as written.
    const std::vector<Case> cases = {
        {"Piece", "", {"1", "3"}, "Teil 1 von 3", "3: part 1"},
        {"Piece", "", {"{1}", "3"}, "Teil {1} von 3", "3: part {1}"},
        {"Piece", "", {"1"}, "Teil 1 von {1}", "{1}: part 1"},
        {"Nope", "noch {0} s", {"42"}, "noch 42 s", "noch 42 s"},
        {"Nope", "{0}{0} {9} {x} {", {"a"}, "aa {9} {x} {", "aa {9} {x} {"},
    };
    for (const LanguageId language : {LanguageId::German, LanguageId::English}) {
        I18n::SetGlobalLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.id) + " " + c.alternative);
            std::string text;
            // A braced list has its length fixed in the source, so each number of arguments needs
            // a call of its own.
            if (c.arguments.size() == 1)
                text = I18n::FormatGlobalText(c.id, c.alternative, {c.arguments[0]});
            else
                text = I18n::FormatGlobalText(c.id, c.alternative, {c.arguments[0], c.arguments[1]});
            // For Piece with 1 and 3, German gives "Teil 1 von 3" and English "3: part 1" from the
            // same call.
            EXPECT_EQ(text, language == LanguageId::German ? c.german : c.english);
        }
    }
}

TEST_F(I18nTest, OwnTablesSecondDefinersAndCreationOrder)
{
    Text* own = nullptr;
    Text* shared = nullptr;
    I18n* second = nullptr;
    I18n* ownInstance = nullptr;
    phone.Boot([&](platform::Scene&) {
        // Created before the defining instance: a switch must still load
        // the shared table.
        Ref<GameObject> user = GameObject::Create("User");
        user->AddComponent<I18n>()->IncludeChildrenFlag = true;
        shared = Label(user, "Label", "IDS_Title");

        Definer(LanguageId::English);

        Ref<GameObject> other = GameObject::Create("Other");
        second = other->AddComponent<I18n>();
        // Claims to define the language after Definer has already done so, and asks for German to
        // make it visible if it won.
        second->DefineGlobalLanguageFlag = true;
        second->GlobalLanguage = LanguageId::German;

        Ref<GameObject> mine = GameObject::Create("Mine");
        ownInstance = mine->AddComponent<I18n>();
        // Cuts the instance off from the shared language and table; it then needs a Language and
        // an asset of its own.
        ownInstance->UseGlobalLanguageFlag = false;
        ownInstance->Language = LanguageId::German;
        ownInstance->IncludeChildrenFlag = true;
        ownInstance->LanguageDataCsv = Asset(kTable);
        own = Label(mine, "Label", "IDS_Title");
    });
    // The losing instance has its flag cleared, and the shared language stays the English of the
    // first.
    EXPECT_FALSE(second->DefineGlobalLanguageFlag) << "only the first definer wins";
    EXPECT_EQ(I18n::CurGlobalLanguage(), LanguageId::English);
    EXPECT_EQ(shared->GetText(), "Devices");
    EXPECT_EQ(own->GetText(), kTitleDe) << "its own table, its own language";
    EXPECT_EQ(ownInstance->GetText("Back", "alt"), kBackDe);

    I18n::SetGlobalLanguage(LanguageId::German);
    EXPECT_EQ(shared->GetText(), kTitleDe);
    // An instance with its own table is switched through its own SetLanguage; the global call
    // above is meant for those that share.
    ownInstance->SetLanguage(LanguageId::English);
    EXPECT_EQ(own->GetText(), "Devices");
    // Thai has no column in kTable, so the German named second is used and the instance's own flag
    // is set.
    ownInstance->SetLanguage(LanguageId::Thai, LanguageId::German);
    EXPECT_TRUE(ownInstance->IsAlternativeLanguageUsedFlag());
    EXPECT_EQ(own->GetText(), kTitleDe);
    EXPECT_EQ(ownInstance->LanguageDataVersion(), 3);
    EXPECT_EQ(I18n::ConvertSystemLanguageToCultureInfo(LanguageId::German), "de-DE");
    // A language without an entry gives an empty string and not a neighbouring culture.
    EXPECT_EQ(I18n::ConvertSystemLanguageToCultureInfo(LanguageId::French), "");
}

TEST_F(I18nTest, CopiesOfAPageAreTranslatedAndFollowTheLanguage)
{
    Ref<GameObject> templ;
    phone.Boot([&](platform::Scene&) {
        Definer();
        // A page template: inactive, so its own instance wakes only in copies.
        templ = GameObject::Create("Template");
        templ->AddComponent<I18n>()->IncludeChildrenFlag = true;
        Label(templ, "Label", "IDS_Back");
        templ->SetActive(false);
    });
    // The copy starts inactive like its template. Activating it wakes its own instance, which
    // translates the copied token by the next frame.
    Ref<GameObject> copy = platform::Instantiate(templ);
    copy->SetActive(true);
    phone.Step();
    // Must hold after the copy was translated: a template with German in it would hand on texts
    // that no later switch could find.
    EXPECT_EQ(templ->Find("Label")->GetComponent<Text>()->GetText(), "IDS_Back")
        << "the template keeps its tokens";
    Text* label = copy->Find("Label")->GetComponent<Text>();
    EXPECT_EQ(label->GetText(), kBackDe);
    // The copy's label follows although it did not exist when the language was first set.
    I18n::SetGlobalLanguage(LanguageId::English);
    EXPECT_EQ(label->GetText(), "Back");
    platform::Destroy(copy);
    phone.Step();
    // The copy is gone by now, so this switch has to manage without its label; getting through it
    // is the whole check.
    I18n::SetGlobalLanguage(LanguageId::German);
}

TEST_F(I18nTest, TheLanguageSwitchesTheSoundSet)
{
    SoundsScript* german = nullptr;
    SoundsScript* english = nullptr;
    phone.Boot([&](platform::Scene&) {
        german = GameObject::Create("GermanSounds")->AddComponent<SoundsScript>();
        // Each set states its language, and the switch picks the active one by it.
        german->Language = LanguageId::German;
        english = GameObject::Create("EnglishSounds")->AddComponent<SoundsScript>();
        english->Language = LanguageId::English;
        // Ties the sound set to the language; the tests that leave this flag alone create no sound
        // sets.
        Definer()->GlobalSetSoundScriptAutoFlag = true;
    });
    EXPECT_EQ(SoundsScript::Active(), german) << "set before the first frame";
    I18n::SetGlobalLanguage(LanguageId::English);
    EXPECT_EQ(SoundsScript::Active(), english);
    // No set for French: the fallback's.
    I18n::SetGlobalLanguage(LanguageId::French, LanguageId::German);
    EXPECT_EQ(SoundsScript::Active(), german);
}

} // namespace
} // namespace kwo
