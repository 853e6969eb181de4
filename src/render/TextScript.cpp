/*
 * Lays a string out on the TextMesh of a child object and scales, places and colours it. Awake
 * finds or makes the child, mesh, renderer and material, then does the first layout; LateUpdate
 * calls SetText again when Text differs from mCurText, the copy taken at the last layout. SetText
 * strips the escapes into mPpText, sets up the mesh, wraps, measures, and only then scales and
 * positions the child. Measuring goes through the same mesh that is shown, so the font settings
 * must be on it before WordWrap runs, and WordWrap must put the final text back. Text cut off by
 * the line limit goes on to ExtTextScript, which is laid out in the same call.
 */
#include "render/TextScript.h"

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/GameObject.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kwo {

using namespace platform;

namespace {

// One piece of the text for wrapping: a word with the spaces before it, or
// a line break. Positions are offsets into the preprocessed text.
struct Token {
    // For a break, spaces and word stay empty and both positions point at the '\n'.
    bool newline = false;
    std::string spaces;
    std::string word;
    size_t pos = 0; // where the token (its spaces) starts
    size_t wordPos = 0; // where its word starts
};

// "ab  cd\ne" gives "ab" at 0, "cd" with two spaces (pos 2, wordPos 4), a break at 6 and "e" at 7.
// WordWrap uses these offsets to say where the unshown rest begins.
std::vector<Token> Tokenize(const std::string& text)
{
    std::vector<Token> out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = i;
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i >= text.size())
            break; // spaces at the end are dropped
        if (text[i] == '\n') {
            // Spaces before a break are dropped.
            out.push_back({true, {}, {}, i, i});
            ++i;
            continue;
        }
        const size_t wordStart = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\n')
            ++i;
        out.push_back({false, text.substr(start, wordStart - start), text.substr(wordStart, i - wordStart),
            start, wordStart});
    }
    return out;
}

// Reads "\x<number>\" (or \y) once: the number into `offset`, the escape
// out of the text.
void TakeEscape(std::string& text, char axis, float& offset)
{
    const std::string mark = std::string("\\") + axis;
    const size_t s = text.find(mark);
    if (s == std::string::npos)
        return;
    // The search starts behind the two characters of the mark, so its own backslash is not taken
    // for the closing one.
    const size_t e = text.find('\\', s + 2);
    // Without a closing backslash only the mark goes and the rest stays visible: "\x12" shows
    // "12".
    if (e == std::string::npos) {
        text.erase(s, 2);
        return;
    }
    float value = 0.f;
    const char* first = text.data() + s + 2;
    const char* last = text.data() + e;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // The number must fill the whole span between the marks. Otherwise the offset stays as it was,
    // but the escape is still removed, so "\x5a\Hi" shows "Hi" unshifted.
    if (ec == std::errc() && ptr == last && first != last)
        offset = value;
    text.erase(s, e - s + 1);
}

} // namespace

// Only the Text fields change here; each script's own LateUpdate notices the difference and lays
// it out.
void TextScript::ResetAllTexts()
{
    for (const Ref<TextScript>& t : msScriptObjs.Value())
        if (t)
            t->ResetText();
}

void TextScript::Awake()
{
    msScriptObjs.Value().push_back(Ref<TextScript>(this));
    // The text ResetText goes back to: whatever Text held when Awake ran.
    mMemText = Text;
    if (!TextObj) {
        uint32_t& counter = msCounter;
        TextObj = GameObject::Create("TextObj" + std::to_string(counter), Ref<GameObject>(&GetGameObject()));
        ++counter;
    }
    if (!TextObj)
        return;
    GameObject& go = *TextObj;
    auto* mesh = go.GetComponent<TextMesh>();
    if (!mesh)
        mesh = go.AddComponent<TextMesh>();
    mesh->SetText("");
    mesh->SetWeight(FontWeight::Regular);
    // CalcOrigin returns offsets of the text's centre, so the mesh has to be anchored there;
    // another anchor would shift all nine origins.
    mesh->SetAnchor(TextMeshAnchor::MiddleCenter);
    mTextMesh = Ref<TextMesh>(mesh);
    // A TextObj that was given may hang elsewhere. The layout writes local positions, which have
    // to be relative to this object.
    if (go.GetTransform().Parent() != &GetTransform())
        go.GetTransform().SetParent(&GetTransform(), false);
    go.SetLayer(GetGameObject().Layer());
    auto* renderer = go.GetComponent<MeshRenderer>();
    if (!renderer)
        renderer = go.AddComponent<MeshRenderer>();

    mFontMaterialIsOptionalFlag = TextMaterialOptional != nullptr;
    std::shared_ptr<Material> material = TextMaterialOptional ? TextMaterialOptional : Material::Create();
    // A copy owned before is dropped first (the shared pointer lets go of it).
    mFontMaterial.reset();
    mClonedMaterialFlag = CloneMaterialFlag;
    // Without cloning, the material is used as it is, and SwitchColor then recolours everything
    // else that shares it.
    mFontMaterial = CloneMaterialFlag ? material->Clone() : material;
    renderer->SetSharedMaterial(mFontMaterial);
    SwitchColor(DefaultEnabledTextColorFlag);
    SetText();
}

// The child is switched off separately; the next LateUpdate switches it on again if
// TextVisibleFlag is set.
void TextScript::OnDisable()
{
    if (TextObj)
        TextObj->SetActive(false);
}

void TextScript::OnDestroy()
{
    auto& list = msScriptObjs.Value();
    // Entries whose script is gone are swept out along with this one.
    std::erase_if(list, [this](const Ref<TextScript>& r) { return !r || r.Get() == this; });
    mFontMaterial.reset();
    // This also destroys a TextObj that was given rather than created in Awake.
    if (TextObj)
        Destroy(TextObj);
}

void TextScript::SwitchColor(bool enabledColorFlag)
{
    // The choice is remembered even without a material, since LateUpdate applies it again each
    // frame.
    mEnabledColorActiveFlag = enabledColorFlag;
    if (mFontMaterial)
        mFontMaterial->SetColor(enabledColorFlag ? EnabledTextColor : DisabledTextColor);
}

std::string TextScript::ShownText() const
{
    return mTextMesh ? mTextMesh->Text() : std::string();
}

void TextScript::LateUpdate()
{
    // The counter starts at 2, so the second LateUpdate lays the text out once more even if Text
    // is the same; after that it rests at 0.
    if (mAwakeCounter > 0 && --mAwakeCounter == 0)
        SetText();
    // This comes before the text check because SetText refuses to lay out an inactive child.
    if (TextObj && TextObj->ActiveSelf() != TextVisibleFlag)
        TextObj->SetActive(TextVisibleFlag);
    // An empty mCurText means the last attempt found the child inactive, so it is tried again each
    // frame. Only Text is compared: a change to a size, origin or font field needs Apply().
    if (!mCurText || *mCurText != Text)
        SetText();
    // Repeating this each frame lets a changed EnabledTextColor or DisabledTextColor show without
    // a call to SwitchColor.
    SwitchColor(mEnabledColorActiveFlag);
}

void TextScript::PreprocessText()
{
    mPpText = Text;
    // TakeEscape leaves an offset alone when it finds no number, so the values of the previous
    // text must be cleared first.
    mXoffset = mYoffset = 0.f;
    TakeEscape(mPpText, 'x', mXoffset);
    TakeEscape(mPpText, 'y', mYoffset);
}

// Replaces the text of the visible mesh with the candidate. The caller must set the final text
// afterwards and have checked that mTextMesh exists.
float TextScript::Measure(const std::string& candidate)
{
    mTextMesh->SetText(candidate);
    return mTextMesh->Size().x;
}

// Fills lines greedily: each word joins the current line if the whole line, measured anew, still
// fits, else it starts the next one. The results are the mesh's text and
// mWordWrappingRemainingTextPos.
void TextScript::WordWrap()
{
    float limit = TextWidthMax;
    auto fits = [&](const std::string& s) {
        const float w = Measure(s);
        if (w <= limit)
            return true;
        // Rounding of the glyph widths may put a text that should fit a
        // hair over the limit; the limit grows to it for this layout.
        if (w - limit < 0.2f) {
            // With a limit of 100, a width of 100.15 is accepted and 100.15 becomes the limit for
            // the following lines.
            limit = w;
            return true;
        }
        return false;
    };
    std::vector<std::string> lines;
    std::string line;
    const size_t maxLines = WordWrappingMaxLines > 0 ? static_cast<size_t>(WordWrappingMaxLines) : 0;
    // Stays npos while everything fits; otherwise the offset in mPpText of the first character
    // left for the continuation.
    size_t cut = std::string::npos;
    // Ends the line; false when the limit allows no further one.
    auto newLine = [&] {
        lines.push_back(line);
        line.clear();
        return maxLines == 0 || lines.size() < maxLines;
    };
    for (const Token& t : Tokenize(mPpText)) {
        if (t.newline) {
            if (!newLine()) {
                // The rest starts behind the break, so the continuation does not open with an
                // empty line.
                cut = t.pos + 1;
                break;
            }
            continue;
        }
        if (fits(line + t.spaces + t.word)) {
            line += t.spaces + t.word;
            continue;
        }
        // On an empty line the spaces stay with the word, which keeps an indent at the start of a
        // text or after a break. wordPos must match the first character of word, hence t.pos here
        // and t.wordPos once the spaces are dropped below.
        std::string word = t.spaces + t.word;
        size_t wordPos = t.pos;
        if (!line.empty()) {
            if (!newLine()) {
                cut = t.wordPos;
                break;
            }
            word = t.word;
            wordPos = t.wordPos;
            if (fits(word)) {
                line = word;
                continue;
            }
        }
        // A word wider than a line on its own: as much as fits (at least
        // one character) on each line.
        while (!fits(word)) {
            // Shortens the piece by one UTF-8 character at a time, so a cut never splits a
            // multi-byte character.
            size_t keep = Utf8PrevBoundary(word, word.size());
            while (keep > 0 && !fits(word.substr(0, keep)))
                keep = Utf8PrevBoundary(word, keep);
            // Taking one character even if it is too wide makes the word shorter on every pass;
            // with none taken the loop would not end.
            if (keep == 0)
                keep = Utf8NextBoundary(word, 0);
            line = word.substr(0, keep);
            if (!newLine()) {
                // A word at offset 10 of which 4 bytes were kept leaves the rest from 14.
                cut = wordPos + keep;
                break;
            }
            word.erase(0, keep);
            wordPos += keep;
        }
        if (cut != std::string::npos)
            break;
        // What remains of a split word opens the line, and the next words may still join it.
        line = word;
    }
    // After a cut, newLine has already stored the last allowed line; another push would exceed the
    // limit.
    if (cut == std::string::npos)
        lines.push_back(line);
    std::string shown;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            shown += '\n';
        shown += lines[i];
    }
    mTextMesh->SetText(shown);
    mWordWrappingRemainingTextPos = cut == std::string::npos ? -1 : static_cast<int32_t>(cut);
}

// Takes the scaled size and returns where the text's centre lies relative to TextPosition, with y
// pointing up. A 200 by 50 text with ORIGIN_TOPLEFT gives (100, -25).
TextScript::Vector2 TextScript::CalcOrigin(float w, float h) const
{
    switch (Origin) {
    case Origins::ORIGIN_CENTER:
        return {0.f, 0.f};
    case Origins::ORIGIN_TOPLEFT:
        return {w / 2.f, -h / 2.f};
    case Origins::ORIGIN_BOTTOMLEFT:
        return {w / 2.f, h / 2.f};
    case Origins::ORIGIN_TOPCENTER:
        return {0.f, -h / 2.f};
    case Origins::ORIGIN_BOTTOMCENTER:
        return {0.f, h / 2.f};
    case Origins::ORIGIN_LEFTCENTER:
        return {w / 2.f, 0.f};
    case Origins::ORIGIN_RIGHTCENTER:
        return {-w / 2.f, 0.f};
    case Origins::ORIGIN_TOPRIGHT:
        return {-w / 2.f, -h / 2.f};
    case Origins::ORIGIN_BOTTOMRIGHT:
        return {-w / 2.f, h / 2.f};
    }
    // A value outside the nine origins keeps the offset of the last layout.
    return mOriginPos;
}

void TextScript::SetText()
{
    TextMesh* mesh = mTextMesh.Get();
    if (!mesh)
        return;
    if (!TextObj || !TextObj->ActiveInHierarchy()) {
        // Forgetting the laid-out text makes LateUpdate try again once the child is active.
        mCurText.reset();
        return;
    }
    mCurText = Text;
    PreprocessText();
    mesh->SetRichText(RichTextFlag);
    mesh->SetWeight(FontStyle == TextFontStyle::Bold || FontStyle == TextFontStyle::BoldAndItalic
            ? FontWeight::Bold
            : FontWeight::Regular);
    mesh->SetFontSize(FontSize);
    mesh->SetAlignment(Alignment);
    mesh->SetLineSpacing(LineSpacing);
    mesh->SetTabSize(TabSize);
    mesh->SetCharacterSize(CharSize);
    Transform& t = TextObj->GetTransform();
    // Scale and rotation of the last layout are taken off before measuring; the z scale is kept.
    t.SetLocalScale({1.f, 1.f, t.LocalScale().z});
    t.SetLocalRotation(Quaternion::Identity());

    if (EnableWordWrappingFlag) {
        WordWrap();
    } else {
        mesh->SetText(mPpText);
        mWordWrappingRemainingTextPos = -1;
    }
    const std::string& shown = mesh->Text();
    // Counts breaks plus one: "a\nb" is 2 lines, an empty text 0.
    mCurTextLines
        = static_cast<int32_t>(std::count(shown.begin(), shown.end(), '\n')) + (shown.empty() ? 0 : 1);

    // Must run after wrapping, which sets the cut position. With wrapping the next script gets the
    // rest, or an empty text if all fitted; without it, the whole text minus its escapes. The
    // check against this prevents endless recursion.
    auto continuation = [&] {
        TextScript* ext = ExtTextScript.Get();
        if (!ext || ext == this)
            return;
        if (EnableWordWrappingFlag)
            ext->Text = mWordWrappingRemainingTextPos >= 0
                ? mPpText.substr(static_cast<size_t>(mWordWrappingRemainingTextPos))
                : std::string();
        else
            ext->Text = mPpText;
        ext->SetText();
    };

    const Vector2 size = mesh->Size();
    const float w = size.x, h = size.y;
    if (w <= 0.f || h <= 0.f) {
        // Nothing to measure: shown unscaled at its place, and a
        // continuation is emptied rather than left with an old rest.
        t.SetLocalPosition({TextPosition.x + mXoffset, TextPosition.y + mYoffset, ZPosition});
        t.SetLocalEulerAngles({0.f, 0.f, TextRotation});
        continuation();
        return;
    }
    // Negative sizes count by their amount, and the corrected values are written back to the
    // fields.
    TextWidthMin = std::fabs(TextWidthMin);
    TextWidthMax = std::fabs(TextWidthMax);
    TextHeight = std::fabs(TextHeight);
    TextHeightMax = std::fabs(TextHeightMax);
    // A measured height of 40 with TextHeight 50 gives 1.25. With UseMaxHeightFlag the text is
    // only ever shrunk: TextHeightMax 30 gives 0.75, 5000 gives 1.
    float sy = 1.f;
    if (DisableTextHeightScalingFlag)
        sy = 1.f;
    else if (UseMaxHeightFlag)
        sy = TextHeightMax / h < 1.f ? TextHeightMax / h : 1.f;
    else
        sy = TextHeight / h;
    float sx = 1.f;
    if (!DisableTextWidthScalingFlag && !EnableWordWrappingFlag) {
        // Width follows the height scale to keep the proportions until a limit is crossed. A width
        // of 300 at sy 0.5 would be 150; with TextWidthMax 100, sx becomes 0.33 and the letters
        // get narrower. Wrapped text keeps sx at 1, as its lines were already broken to the
        // unscaled width.
        sx = sy;
        if (w * sy < TextWidthMin)
            sx = TextWidthMin / w;
        else if (w * sy > TextWidthMax)
            sx = TextWidthMax / w;
    }
    t.SetLocalScale({sx, sy, t.LocalScale().z});
    mOriginPos = CalcOrigin(w * sx, h * sy);
    t.SetLocalPosition(
        {TextPosition.x + mXoffset + mOriginPos.x, TextPosition.y + mYoffset + mOriginPos.y, ZPosition});
    t.SetLocalEulerAngles({0.f, 0.f, TextRotation});
    continuation();
}

} // namespace kwo
