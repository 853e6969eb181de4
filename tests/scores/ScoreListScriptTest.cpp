/*
 * Drives ScoreListScript through a simulated phone and checks its text, its entries, its position
 * and what it stores in Prefs. Boot builds a scene with the list, its two backgrounds and the name
 * entry sound; a test then calls Show and steps frames before reading the result. Entries are kept
 * from lowest to highest but shown best first, so indices in Scores and in Rows run in opposite
 * directions. Settings for the list go through Boot's callback, and stored entries must be written
 * before Boot.
 */
#include "scores/ScoreListScript.h"

#include "platform/audio/AudioClip.h"
#include "platform/harness/Harness.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/GameObject.h"
#include "sound/SoundsScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kwo {
namespace {

using platform::GameObject;
using platform::Prefs;
using platform::Ref;

class ScoreListTest : public ::testing::Test {
protected:
    // The callback runs last inside the scene setup, when the components and backgrounds are
    // wired, so its settings are in place before a test calls Show.
    void Boot(const std::function<void(ScoreListScript&)>& configure = {})
    {
        phone.Boot([&](platform::Scene&) {
            auto* sounds = GameObject::Create("Sounds")->AddComponent<SoundsScript>();
            sounds->Sounds = {{"EnterName",
                platform::AudioClip::Create("EnterName", 44100, 1, 44100, std::vector<float>(44100, 0.2f))}};
            Ref<GameObject> obj = GameObject::Create("Scores");
            // The place is away from zero so that tests can tell the authored position from the x
            // of 0 used during name entry.
            obj->GetTransform().SetLocalPosition({100.f, 200.f, 0.f});
            obj->AddComponent<platform::TextMesh>();
            obj->AddComponent<platform::MeshRenderer>()->SetMaterial(platform::Material::Create());
            list = obj->AddComponent<ScoreListScript>();
            listBackground = GameObject::Create("ListBackground");
            nameBackground = GameObject::Create("NameBackground");
            list->ListBackground = listBackground;
            list->EnterNameBackground = nameBackground;
            if (configure)
                configure(*list);
        });
    }
    // Splits the shown list at its newlines, each row being closed by one: "a\n\nb\n" gives "a",
    // an empty row and "b". Empty text gives no rows.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        const std::string text = list->ShownText();
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            rows.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return rows;
    }

    platform::Harness phone;
    // Null until Boot has run; the scene's object holds the component.
    ScoreListScript* list = nullptr;
    Ref<GameObject> listBackground;
    Ref<GameObject> nameBackground;
};

TEST_F(ScoreListTest, DefaultsShowTheInitialListWithTitleAndRule)
{
    Boot();
    list->Show(true);
    phone.Step();
    const std::vector<std::string> rows = Rows();
    // Title, rule and ten entries.
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0], "Highscores");
    // 49 / 1.24 is about 39.5, and the whole numbers from 0 to 39 lie below it, which makes 40
    // dashes.
    EXPECT_EQ(rows[1], std::string(40, '-')) << "whole numbers below 49 / 1.24";
    // Initial scores are 100 times the square of the index plus one: index 9 gives 10000, index 8
    // gives 8100 and index 0 gives 100.
    EXPECT_EQ(rows[2], "1. Player9\t10000");
    EXPECT_EQ(rows[3], "2. Player8\t8100");
    EXPECT_EQ(rows[11], "10. Player0\t100");
    EXPECT_TRUE(list->IsScoreListVisibleFlag());
    EXPECT_TRUE(listBackground->ActiveSelf());
    EXPECT_FALSE(nameBackground->ActiveSelf());
    EXPECT_EQ(list->GetHighscore(), 10000);
    list->Show(false);
    EXPECT_FALSE(list->IsScoreListVisibleFlag());
    EXPECT_FALSE(listBackground->ActiveSelf());
}

TEST_F(ScoreListTest, ABeatingScoreTakesANameAndGoesInAtItsPlace)
{
    // A short limit lets the typed name run over it.
    Boot([](ScoreListScript& s) { s.EnterNameLength = 5; });
    list->Show(true, 500, true);
    phone.Step();
    EXPECT_TRUE(list->IsInputActiveFlag());
    EXPECT_TRUE(nameBackground->ActiveSelf());
    EXPECT_FALSE(listBackground->ActiveSelf());
    EXPECT_TRUE(SoundsScript::IsPlaying("EnterName"));
    EXPECT_FLOAT_EQ(list->GetTransform().LocalScale().x, 1.3f);
    EXPECT_FLOAT_EQ(list->GetTransform().LocalPosition().x, 0.f);

    phone.PressKey(platform::Key::Backspace);
    // The second letter takes two bytes in UTF-8 but counts as one character, so the five
    // characters kept are six bytes long. Counting bytes would cut the name one letter earlier.
    phone.TypeText("J\xc3\xbcrgen");
    phone.Step();
    EXPECT_EQ(list->ShownText(), "Your score: 500\n\nPlease enter your name:\nJ\xc3\xbcrge")
        << "backspace on nothing removes nothing, the sixth character is not taken";
    // Removing one character from the full name makes room for exactly one new one.
    phone.PressKey(platform::Key::Backspace);
    phone.TypeText("!");
    phone.Step();
    EXPECT_EQ(list->ShownText(), "Your score: 500\n\nPlease enter your name:\nJ\xc3\xbcrg!");
    phone.PressEnter();
    phone.Step(2);
    EXPECT_FALSE(list->IsInputActiveFlag());
    EXPECT_TRUE(SoundsScript::IsFading("EnterName")) << "the sound fades out";
    // 500 belongs between 400 and 900. The list keeps its length, so the lowest entry leaves and
    // 400 moves down to index 0.
    const std::vector<ScoreStruct> expected = {{"Player1", 400}, {"J\xc3\xbcrg!", 500}, {"Player2", 900}};
    EXPECT_EQ(std::vector<ScoreStruct>(list->Scores().begin(), list->Scores().begin() + 3), expected);
    // Keys are made of the list's name, "name" or "score", and the index counted from the lowest
    // entry.
    EXPECT_EQ(Prefs::GetString("Defaultname0"), "Player1") << "100 dropped out";
    EXPECT_EQ(Prefs::GetInt("Defaultscore0"), 400);
    EXPECT_EQ(Prefs::GetString("Defaultname1"), "J\xc3\xbcrg!");
    EXPECT_EQ(Prefs::GetInt("Defaultscore1"), 500);
    EXPECT_EQ(Prefs::GetInt("Defaultscore9"), 10000);
    // Index 1 of ten entries is ninth from the top. Title and rule fill rows 0 and 1, so ninth
    // place is row 10.
    EXPECT_EQ(Rows()[10], "9. J\xc3\xbcrg!\t500");
    EXPECT_FLOAT_EQ(list->GetTransform().LocalPosition().x, 100.f) << "back where it was authored";
}

TEST_F(ScoreListTest, AnEqualScoreTakesNoNameAndShowsItsScoreForFiveSeconds)
{
    Boot();
    // The lowest initial score is also 100, and a score has to be higher than that to earn a
    // place.
    list->Show(true, 100, true);
    phone.Step();
    EXPECT_EQ(list->ShownText(), "Your score: 100");
    EXPECT_FALSE(SoundsScript::IsPlaying("EnterName"));
    phone.StepSeconds(4.9);
    // The input flag covers this plain score display too, although no name can be typed. The two
    // waits land on either side of the five seconds, at about 4.9 and 5.1.
    EXPECT_TRUE(list->IsInputActiveFlag());
    phone.StepSeconds(0.2);
    EXPECT_FALSE(list->IsInputActiveFlag());
    EXPECT_EQ(Rows()[11], "10. Player0\t100");
    EXPECT_FALSE(Prefs::HasKey("Defaultscore0")) << "nothing changed, nothing stored";
}

TEST_F(ScoreListTest, StoredEntriesLoadAndAShortListRepeatsItsLastScore)
{
    // Only the first entry is complete: the second lacks a name, and the third and fourth lack
    // everything.
    Prefs::SetString("Cupname0", "Ann");
    Prefs::SetInt("Cupscore0", 5);
    Prefs::SetInt("Cupscore1", 7);
    Boot([](ScoreListScript& s) {
        s.ScoreListName = "Cup";
        s.NrOfScores = 4;
        s.ShowTitleFlag = false;
        // Without the count, default names are plain "Player" with no index behind them.
        s.InitNameCountFlag = false;
    });
    list->Show(true);
    phone.Step();
    // The missing scores at indices 2 and 3 repeat the 7 from index 1, which keeps the list in
    // rising order.
    const std::vector<ScoreStruct> expected = {{"Ann", 5}, {"Player", 7}, {"Player", 7}, {"Player", 7}};
    EXPECT_EQ(list->Scores(), expected);
    list->ClearScoreList();
    // Clearing brings back the initial values and stores them: index 3 gives 4 * 4 * 100 = 1600,
    // and "Ann" is replaced.
    EXPECT_EQ(Prefs::GetInt("Cupscore3"), 1600);
    EXPECT_EQ(Prefs::GetString("Cupname0"), "Player");
}

TEST_F(ScoreListTest, WithoutTheRuleTheBlockKeepsItsLeftEdge)
{
    Boot([](ScoreListScript& s) { s.ShowStriplineFlag = false; });
    list->Show(true);
    phone.Step();
    const std::vector<std::string> rows = Rows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], "Highscores");
    EXPECT_EQ(rows[1], "");
    EXPECT_EQ(rows[2], "1. Player9\t10000");
    // The left edge stays where the block with its rule would have it.
    auto* mesh = list->GetGameObject().GetComponent<platform::TextMesh>();
    const std::string shown = mesh->Text();
    const float without = mesh->Size().x;
    // The same mesh measures the block with a rule added. No frame runs afterwards, so the
    // position read below is still the one the list chose for its own text.
    mesh->SetText(std::string(40, '-') + "\n" + shown);
    const float withRule = mesh->Size().x;
    ASSERT_GT(withRule, 0.f);
    // The position is the block's centre, so half the width is taken off to get its left edge.
    // With widths of 30 and 50, the centre would have to be 90, as 90 - 15 and 100 - 25 both give
    // 75.
    EXPECT_NEAR(list->GetTransform().LocalPosition().x - without * 0.5f, 100.f - withRule * 0.5f, 0.01f);
}

} // namespace
} // namespace kwo
