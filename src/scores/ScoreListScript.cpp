/*
 * Keeps a high score list in a preferences store, shows it as one text mesh and lets the player
 * type a name for a new entry. The scores lie in ascending order, lowest at index 0 and best at
 * the back; Insert, the test for a qualifying score and the ranks in ListText all depend on that.
 * Show loads the list through Init and starts the coroutine ShowCoR, which Update advances frame
 * by frame: it shows the current score, takes the name if the score qualifies, stores it and then
 * shows the list. Hide stops the coroutine at whatever point it has reached.
 */
#include "scores/ScoreListScript.h"

#include "platform/prefs/Prefs.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "render/TextScript.h"
#include "sound/SoundsScript.h"
#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineScheduler.h"
#include "tasks/YIWaitForSeconds.h"
#include "util/Utf16.h"

namespace kwo {

using platform::GameObject;
using platform::Key;
using platform::Prefs;
using platform::Ref;

namespace {

void SetShown(const Ref<GameObject>& obj, bool shown)
{
    if (obj)
        obj->SetActive(shown);
}

// Removes the last character (both units of a surrogate pair).
void RemoveLast(std::u16string& name)
{
    if (name.empty())
        return;
    const char16_t last = name.back();
    name.pop_back();
    // A character outside the basic plane is two units, for example d83d de00; removing only the
    // second would leave half a character. A low unit without its high partner goes alone.
    if (last >= 0xdc00 && last <= 0xdfff && !name.empty() && name.back() >= 0xd800 && name.back() <= 0xdbff)
        name.pop_back();
}

} // namespace

ScoreListScript::ScoreListScript() = default;

void ScoreListScript::Awake()
{
    // The texts as set in the scene, for ResetTexts to bring back after they were changed.
    // Position and scale are kept because ShowCoR alters both during name entry and restores them
    // for the list.
    mMemTitleText = TitleText;
    mMemCurrentScoreText = CurrentScoreText;
    mMemEnterNameText = EnterNameText;
    mMemInitName = InitName;
    mMemPosition = GetTransform().LocalPosition();
    mMemScale = GetTransform().LocalScale();
    mTextMesh = Ref<platform::TextMesh>(GetGameObject().GetComponent<platform::TextMesh>());
    if (auto* renderer = GetGameObject().GetComponent<platform::MeshRenderer>()) {
        // A private copy, so colouring this list leaves other texts alone.
        mFontMaterial
            = renderer->SharedMaterial() ? renderer->SharedMaterial()->Clone() : platform::Material::Create();
        renderer->SetMaterial(mFontMaterial);
    }
    ShowText(false);
    // Woken once, so their components are set up before they first show.
    for (const Ref<GameObject>& background : {ListBackground, EnterNameBackground}) {
        SetShown(background, true);
        SetShown(background, false);
    }
}

void ScoreListScript::Update()
{
    mCors->Update(UpdateType::NORMAL);
}

void ScoreListScript::OnDestroy()
{
    mCors->Dispose();
}

// The number is the index, which runs against the rank: with ten entries the best one, shown as
// rank 1, gets InitName followed by 9.
std::string ScoreListScript::InitialName(int i) const
{
    return InitNameCountFlag ? InitName + std::to_string(i) : InitName;
}

// Grows with the square of the place, so a positive step gives the ascending order the list needs:
// a step of 100 yields 100, 400, 900.
int32_t ScoreListScript::InitialScore(int i) const
{
    return InitScoreStep * (i + 1) * (i + 1);
}

// Reads the list afresh from the store, so entries changed only in memory are lost. It also
// activates the object, even when called through GetHighscore.
void ScoreListScript::Init()
{
    if (mTextMesh) {
        mTextMesh->SetAnchor(platform::TextMeshAnchor::UpperCenter);
        mTextMesh->SetAlignment(platform::HorizontalAlign::Left);
        mTextMesh->SetTabSize(TabSize);
    }
    if (NrOfScores < 1)
        NrOfScores = 1;
    mScores.assign(static_cast<size_t>(NrOfScores), ScoreStruct{});
    // Past the first stored score, a missing one repeats the last read, so
    // a list stored with fewer entries stays in order.
    bool storedMet = false;
    int32_t last = 0;
    // For example, five places with only 10, 20 and 30 stored become 10, 20, 30, 30, 30. The
    // initial scores would give the last two places values unrelated to the stored ones. With
    // nothing stored, every place gets its initial score.
    for (int i = 0; i < NrOfScores; ++i) {
        const std::string index = std::to_string(i);
        ScoreStruct& entry = mScores[static_cast<size_t>(i)];
        entry.mName = Settings().GetString(ScoreListName + "name" + index, InitialName(i));
        const std::string scoreKey = ScoreListName + "score" + index;
        if (Settings().HasKey(scoreKey))
            storedMet = true;
        entry.mScore = Settings().GetInt(scoreKey, storedMet ? last : InitialScore(i));
        last = entry.mScore;
    }
    mActiveFlag = true;
    GetGameObject().SetActive(true);
}

platform::PrefsStore& ScoreListScript::Settings() const
{
    return Store ? *Store : *Prefs::Store();
}

// The keys must match those Init reads: ScoreListName, then name or score, then the index, with 0
// as the lowest place. The list name keeps several lists in one store apart.
void ScoreListScript::WriteScores()
{
    for (size_t i = 0; i < mScores.size(); ++i) {
        const std::string index = std::to_string(i);
        Settings().SetString(ScoreListName + "name" + index, mScores[i].mName);
        Settings().SetInt(ScoreListName + "score" + index, mScores[i].mScore);
    }
    (void)Settings().Save();
}

void ScoreListScript::Insert(const ScoreStruct& entry)
{
    // Up from the lowest: each lower entry moves one place down, so the
    // lowest drops out.
    for (size_t i = 0; i < mScores.size() && mScores[i].mScore < entry.mScore; ++i) {
        if (i > 0)
            mScores[i - 1] = mScores[i];
        mScores[i] = entry;
    }
}

int32_t ScoreListScript::GetHighscore()
{
    // Loads the list on first use; after that the answer comes from memory.
    if (!mActiveFlag || mScores.empty())
        Init();
    return mScores.back().mScore;
}

// Overwrites the stored list with the initial entries at once. A list already on screen keeps its
// text until it is shown again.
void ScoreListScript::ClearScoreList()
{
    if (NrOfScores < 1)
        NrOfScores = 1;
    mScores.clear();
    for (int i = 0; i < NrOfScores; ++i)
        mScores.push_back({InitialName(i), InitialScore(i)});
    WriteScores();
}

void ScoreListScript::ResetTexts()
{
    TitleText = mMemTitleText;
    CurrentScoreText = mMemCurrentScoreText;
    EnterNameText = mMemEnterNameText;
    InitName = mMemInitName;
    // Inactive children are included, since the backgrounds are hidden most of the time.
    for (const Ref<GameObject>& background : {ListBackground, EnterNameBackground})
        if (background)
            for (TextScript* text : background->GetComponentsInChildren<TextScript>(true))
                text->ResetText();
}

bool ScoreListScript::IsScoreListVisibleFlag() const
{
    const auto* renderer = GetGameObject().GetComponent<platform::MeshRenderer>();
    return renderer && renderer->Enabled();
}

std::string ScoreListScript::ShownText() const
{
    return mTextMesh ? mTextMesh->Text() : std::string();
}

void ScoreListScript::SetText(std::string text)
{
    if (mTextMesh)
        mTextMesh->SetText(std::move(text));
}

// Switches only the renderer, not the object, so Update goes on running the coroutine while the
// text is hidden.
void ScoreListScript::ShowText(bool shown)
{
    if (auto* renderer = GetGameObject().GetComponent<platform::MeshRenderer>())
        renderer->SetEnabled(shown);
}

void ScoreListScript::Show(bool showFlag, int32_t currentScore, bool showCurrentScoreFlag)
{
    if (!showFlag) {
        Hide();
        return;
    }
    Init();
    // Ends an earlier showing first; two running coroutines would both write the text and both
    // read the keyboard.
    mCors->Stop();
    mCors->StartCoroutine(CoroutineBody::Bind(
        Ref<ScoreListScript>(this), &ScoreListScript::ShowCoR, currentScore, showCurrentScoreFlag));
}

void ScoreListScript::Hide()
{
    ShowText(false);
    // Stopping during name entry discards the new score, because it is inserted and saved only
    // after the name is finished.
    mCors->Stop();
    mInputActiveFlag = false;
    SetShown(ListBackground, false);
    SetShown(EnterNameBackground, false);
}

std::string ScoreListScript::ListText(bool withRule) const
{
    std::string text;
    if (ShowTitleFlag)
        text += TitleText + "\n";
    // With TabSize 30 the limit is about 24.19, so i runs from 0 to 24 and gives 25 dashes.
    // Without the rule a blank line takes its place under the title.
    if (withRule) {
        // As many dashes as whole numbers i >= 0 lie below TabSize / 1.24.
        for (int i = 0; static_cast<float>(i) < TabSize / 1.24f; ++i)
            text += '-';
        text += '\n';
    } else if (ShowTitleFlag) {
        text += '\n';
    }
    // Walks from the back so the best score comes first: of three entries, index 2 gets rank 1 and
    // index 0 rank 3. The tab lines the scores up in a column set by TabSize.
    for (size_t k = mScores.size(); k-- > 0;) {
        const size_t rank = mScores.size() - k;
        text += std::to_string(rank) + ". " + mScores[k].mName + "\t" + std::to_string(mScores[k].mScore)
            + "\n";
    }
    return text;
}

CorRunner ScoreListScript::ShowCoR(int32_t currentScore, bool showCurrentScoreFlag)
{
    mShowCurrentScoreFlag = showCurrentScoreFlag;
    if (mFontMaterial)
        mFontMaterial->SetColor(FontColor);
    ShowText(true);
    // INVALID_SCORE means there is no score to enter, so the list is shown straight away.
    if (currentScore != INVALID_SCORE) {
        SetShown(ListBackground, false);
        SetShown(EnterNameBackground, true);
        mInputActiveFlag = true;
        GetTransform().SetLocalScale(mMemScale * 1.3f);
        GetTransform().SetLocalPosition({0.f, mMemPosition.y, mMemPosition.z});
        std::string scoreLine;
        if (showCurrentScoreFlag)
            scoreLine = ShowCurrentScoreTextFlag ? CurrentScoreText + std::to_string(currentScore)
                                                 : std::to_string(currentScore);
        SetText(scoreLine);
        // The front entry is the lowest, so beating it is enough for a place; equalling it is not,
        // which agrees with Insert.
        if (!mScores.empty() && currentScore > mScores.front().mScore) {
            SoundsScript::Play(EnterNameSnd);
            std::u16string name;
            bool done = false;
            // Each pass handles one frame's input and redraws the text, then yields until the next
            // update. The pass that finishes the name does not yield, so the entry is stored in
            // the same frame.
            while (!done) {
                if (platform::Input::GetKeyDown(Key::Backspace))
                    RemoveLast(name);
                for (char16_t c : ToUtf16(platform::Input::InputString())) {
                    if (c == u'\b') {
                        RemoveLast(name);
                    } else if (c == u'\n' || c == u'\r') {
                        done = true;
                        break;
                    } else if (name.size() < static_cast<size_t>(std::max(0, EnterNameLength))) {
                        name += c;
                    }
                }
                if (platform::Input::GetKeyDown(Key::Return) || platform::Input::GetKeyDown(Key::KeypadEnter))
                    done = true;
                SetText(ShowEnterNameTextFlag ? scoreLine + "\n\n" + EnterNameText + "\n" + ToUtf8(name)
                                              : scoreLine + "\n" + ToUtf8(name));
                if (!done)
                    co_yield nullptr;
            }
            SoundsScript::Stop(EnterNameSnd, 0.5f);
            Insert({ToUtf8(name), currentScore});
            WriteScores();
        } else if (showCurrentScoreFlag) {
            // A score that missed the list stays readable for five seconds before the list
            // replaces it.
            co_yield std::make_shared<YIWaitForSeconds>(5.f);
        }
    }
    SetShown(ListBackground, true);
    SetShown(EnterNameBackground, false);
    GetTransform().SetLocalScale(mMemScale);
    // Back to the remembered position before the shift below, so repeated showings do not move the
    // list further each time.
    GetTransform().SetLocalPosition(mMemPosition);
    SetText(ListText(true));
    if (!ShowStriplineFlag && mTextMesh) {
        // Without the rule the block would narrow about its centre; moved
        // by half the difference it keeps its left edge.
        const float withRule = mTextMesh->Size().x;
        SetText(ListText(false));
        const float without = mTextMesh->Size().x;
        platform::Vector3 p = GetTransform().LocalPosition();
        // Widths of 10 and 8 at scale 1 move the centre 1 to the left: the left edge was 5 from
        // the old centre and is now 4 from one lying 1 further left. The scale turns the mesh's
        // own units into those of the position.
        p.x -= (withRule - without) * 0.5f * GetTransform().LocalScale().x;
        GetTransform().SetLocalPosition(p);
    }
    mInputActiveFlag = false;
}

} // namespace kwo
