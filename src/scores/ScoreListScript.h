// A ready-made high-score table: a fixed number of (name, score) entries
// kept in the settings store, shown as one text block on the object's text
// mesh; when a new score beats the lowest entry the player types a name
// (its sound playing meanwhile) and the entry goes in at its place.
//
//   auto* list = obj->AddComponent<ScoreListScript>();   // beside a TextMesh
//   list->Show(true, 500, true);     // "Your score: 500", name entry, list
//   list->Show(true);                // the list only
//
// Entries are stored under ScoreListName + "name" + i and ScoreListName +
// "score" + i (Defaultname0, Defaultscore0, ...), lowest first; without
// stored entries the list holds InitName + i with InitScoreStep × (i + 1)².
// They go into the app's settings store unless the list is given a store
// of its own (a demo that must not leave its entries in the app's).
// Names count 16-bit units, so a name of umlauts or emoji is cut at
// EnterNameLength like any other.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kwo {

namespace platform {
class Material;
class PrefsStore;
class TextMesh;
} // namespace platform

struct ScoreStruct {
    std::string mName;
    int32_t mScore = 0;
    bool operator==(const ScoreStruct&) const = default;
};

class ScoreListScript : public platform::Behaviour<ScoreListScript> {
public:
    static constexpr int32_t INVALID_SCORE = -1000000;

    // ---- set in the scene ----
    std::string ScoreListName = "Default";
    int32_t NrOfScores = 10;
    std::string TitleText = "Highscores";
    std::string CurrentScoreText = "Your score: ";
    std::string EnterNameText = "Please enter your name:";
    int32_t EnterNameLength = 12;
    std::string InitName = "Player";
    std::string EnterNameSnd = "EnterName";
    bool InitNameCountFlag = true;
    int32_t InitScoreStep = 100;
    float TabSize = 49.f;
    bool ShowTitleFlag = true;
    bool ShowStriplineFlag = true;
    bool ShowCurrentScoreTextFlag = true;
    bool ShowEnterNameTextFlag = true;
    platform::Color FontColor{0.f, 0.f, 0.f, 1.f};
    platform::Ref<platform::GameObject> ListBackground;
    platform::Ref<platform::GameObject> EnterNameBackground;
    // Where the entries are kept; null: the app's settings store.
    std::shared_ptr<platform::PrefsStore> Store;

    ScoreListScript();

    void Show(bool showFlag) { Show(showFlag, INVALID_SCORE, false); }
    void Show(bool showFlag, int32_t currentScore, bool showCurrentScoreFlag);
    int32_t GetHighscore();
    // Every entry back to its initial name and score, stored.
    void ClearScoreList();
    // The authored texts back, and those of the text components under both
    // backgrounds.
    void ResetTexts();
    bool IsInputActiveFlag() const { return mInputActiveFlag; }
    bool IsScoreListVisibleFlag() const;
    // Lowest first.
    const std::vector<ScoreStruct>& Scores() const { return mScores; }
    // The text block as shown.
    std::string ShownText() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    KWO_SCENE_FIELDS(ScoreListScript, platform::Component, ScoreListName, NrOfScores, TitleText,
        CurrentScoreText, EnterNameText, EnterNameLength, InitName, EnterNameSnd, InitNameCountFlag,
        InitScoreStep, TabSize, ShowTitleFlag, ShowStriplineFlag, ShowCurrentScoreTextFlag,
        ShowEnterNameTextFlag, FontColor, ListBackground, EnterNameBackground)

private:
    void Init();
    void WriteScores();
    platform::PrefsStore& Settings() const;
    void Insert(const ScoreStruct& entry);
    std::string InitialName(int i) const;
    int32_t InitialScore(int i) const;
    std::string ListText(bool withRule) const;
    void SetText(std::string text);
    void ShowText(bool shown);
    void Hide();
    CorRunner ShowCoR(int32_t currentScore, bool showCurrentScoreFlag);

    std::vector<ScoreStruct> mScores;
    platform::Ref<platform::TextMesh> mTextMesh;
    bool mActiveFlag = false;
    bool mInputActiveFlag = false;
    bool mShowCurrentScoreFlag = false;
    std::string mMemTitleText;
    std::string mMemCurrentScoreText;
    std::string mMemEnterNameText;
    std::string mMemInitName;
    platform::Vector3 mMemPosition;
    platform::Vector3 mMemScale{1.f, 1.f, 1.f};
    std::shared_ptr<platform::Material> mFontMaterial;
    OwnedScheduler mCors;
    KWO_STATE_REFS(ScoreListScript, mTextMesh)
};

} // namespace kwo
