/*
 * Shows a whole number with one child sprite per decimal place, either at once or by counting
 * towards it. Init collects the sprites by name, and SetValue then either starts CountCoR, which
 * Update drives, or goes straight to ShowValue. Both ways end in ShowValue, which picks each
 * sprite's frame, closes the gaps around narrow digits and finally aligns the whole. mValue is the
 * number asked for, so during a count it is already the target and not what the sprites show.
 */
#include "render/SpriteDigitsScript.h"

#include "platform/base/Time.h"
#include "platform/render/Mesh.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "render/SpriteScript.h"
#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineScheduler.h"
#include "tasks/YIWaitForSeconds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kwo {

using namespace platform;

namespace {

// 10^18 is the largest power of ten that an int64_t holds.
constexpr int kMaxPlace = 18;

uint64_t Magnitude(int64_t v)
{
    // Negating the lowest int64_t would overflow, so 1 is added before negating and given back in
    // unsigned arithmetic.
    return v < 0 ? static_cast<uint64_t>(-(v + 1)) + 1u : static_cast<uint64_t>(v);
}

// A box that starts empty and takes the first point it is given.
struct Box {
    bool empty = true;
    Vector3 min, max;
    void Add(Vector3 p)
    {
        if (empty) {
            min = max = p;
            empty = false;
            return;
        }
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
};

} // namespace

SpriteDigitsScript::SpriteDigitsScript() = default;

void SpriteDigitsScript::Awake()
{
    if (!mInitFlag)
        Init();
}

void SpriteDigitsScript::Start()
{
    // SetValue in Init returns early when the default equals mValue, so the sprites are brought in
    // line here in any case.
    ShowValue(mValue);
}

void SpriteDigitsScript::Update()
{
    mCors->Update(UpdateType::NORMAL);
}

void SpriteDigitsScript::OnDisable()
{
    // A count cut short jumps to its target. mValue is that target already, and SetValue lets the
    // same value through only because a count is running and animation is off.
    if (mIsAnimatingFlag)
        SetValue(mValue, false);
}

void SpriteDigitsScript::OnDestroy()
{
    mCors->Dispose();
}

void SpriteDigitsScript::Init()
{
    // Set before the SetValue below, which would otherwise call Init again without end.
    mInitFlag = true;
    GetDigits();
    if (!AniSound.empty())
        mAniAudioSrc = ToolkitSound::CreateSource(AniSound);
    if (!EndAniSound.empty())
        mEndAniAudioSrc = ToolkitSound::CreateSource(EndAniSound);
    // Needs the map from GetDigits, as the offset goes to the sprites found there.
    SetFrameOffset(DefaultFrameOffset);
    SetValue(DefaultValue, false);
}

void SpriteDigitsScript::GetDigits()
{
    mDigitsMap.clear();
    for (Transform* child : GetTransform().Children()) {
        const std::string& name = child->GetGameObject().Name();
        int n = -1;
        const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
        // The whole name must be a number from 0 to 18, the exponent of the place: "0" is the
        // ones, "2" the hundreds. Other children are left alone.
        if (ec != std::errc() || end != name.data() + name.size() || n < 0 || n > kMaxPlace)
            continue;
        auto* sprite = child->GetGameObject().GetComponent<SpriteScript>();
        if (!sprite)
            continue;
        int64_t place = 1;
        for (int i = 0; i < n; ++i)
            place *= 10;
        // The first child keeps a place named twice ("1" and "01"). The position stored here is
        // the unshifted one that ProportionalPosition starts from each time.
        mDigitsMap.try_emplace(place, Ref<SpriteScript>(sprite), child->LocalPosition());
    }
}

void SpriteDigitsScript::SetValue(int64_t value)
{
    if (!mInitFlag)
        Init();
    // Without digits the value is not stored either.
    if (mDigitsMap.empty())
        return;
    // The same value matters only when a count towards it is running and animation is now off:
    // then the count ends and the value shows at once.
    if (value == mValue && (!mIsAnimatingFlag || AnimationFlag))
        return;
    const bool wasCounting = mIsAnimatingFlag;
    EndCount();
    if (wasCounting && AniSoundEnabledFlag && PlayEndAniSoundFlag && mEndAniAudioSrc) {
        mEndAniAudioSrc->SetVolume(AniSoundVolume);
        mEndAniAudioSrc->Play();
    }
    // Cleared before the start, because CountCoR sets it for the new count.
    mIsAnimatingFlag = false;
    mAnimationDuration = 0.f;
    if (AnimationFlag && GetGameObject().ActiveInHierarchy()) {
        // A new count starts from mValue, the old target, even if the last count was stopped on
        // its way there.
        mCountCor = mCors->StartCoroutine(CoroutineBody::Bind(
            Ref<SpriteDigitsScript>(this), &SpriteDigitsScript::CountCoR, AniCorParams{mValue, value}));
    } else {
        ShowValue(value);
    }
    mValue = value;
}

void SpriteDigitsScript::SetValue(int64_t value, bool animateFlag)
{
    const bool kept = AnimationFlag;
    AnimationFlag = animateFlag;
    SetValue(value);
    AnimationFlag = kept;
}

void SpriteDigitsScript::EndCount()
{
    if (mCountCor) {
        mCors->StopCoroutine(mCountCor);
        mCountCor.reset();
    }
    // With looping off, a sound that AniSoundStopFlag does not stop plays to its end and falls
    // silent.
    if (mAniAudioSrc) {
        mAniAudioSrc->SetLoop(false);
        if (AniSoundStopFlag)
            mAniAudioSrc->Stop();
    }
}

void SpriteDigitsScript::SetFrameOffset(int32_t offset)
{
    // Only the difference is added, so an offset the sprite had of its own stays: going from 10 to
    // 4 adds -6.
    for (auto& [place, digit] : mDigitsMap)
        if (SpriteScript* s = digit.Sprite())
            s->FrameOffset += offset - mFrameOffset;
    mFrameOffset = offset;
}

void SpriteDigitsScript::SetActiveFlag(bool active)
{
    mActiveFlag = active;
    for (auto& [place, digit] : mDigitsMap)
        if (SpriteScript* s = digit.Sprite())
            s->GetGameObject().SetActive(active);
}

void SpriteDigitsScript::Apply()
{
    // SetValue skips an unchanged value, so changed display settings are redrawn this way.
    ShowValue(mValue);
}

SpriteDigitsScript* SpriteDigitsScript::Find(std::string_view name)
{
    Scene* scene = Scene::Current();
    Ref<GameObject> go = scene ? scene->FindActive(name) : Ref<GameObject>();
    return go ? go->GetComponent<SpriteDigitsScript>() : nullptr;
}

SpriteDigitsScript* SpriteDigitsScript::Find(GameObject* obj)
{
    return obj ? obj->GetComponent<SpriteDigitsScript>() : nullptr;
}

// Sets every digit sprite for the value; a minus sign is dropped. With ShowMinDigits 3, 42 shows
// as 042: alwaysShown is 100, so the hundreds stay and the thousands are hidden.
void SpriteDigitsScript::ShowValue(int64_t value)
{
    const uint64_t v = Magnitude(value);
    const int blankFirst = UnusedDigitFirstFrameFlag ? 1 : 0;
    // Places up to 10^(ShowMinDigits - 1) always show; ShowMinDigits 0 shows none.
    uint64_t alwaysShown = 0;
    if (ShowMinDigits > 0) {
        alwaysShown = 1;
        for (int i = 1; i < std::min<int32_t>(ShowMinDigits, kMaxPlace + 1); ++i)
            alwaysShown *= 10;
    }
    mNrOfVisibleDigits = 0;
    for (auto& [place, digit] : mDigitsMap) {
        SpriteScript* s = digit.Sprite();
        if (!s)
            continue;
        const auto p = static_cast<uint64_t>(place);
        if (v < p && HideUnusedDigitsFlag && alwaysShown < p) {
            // Ten frames leave no room for a blank one, so the sprite itself is hidden. With more,
            // the blank is the first or the last frame.
            if (s->NrOfFrames == 10) {
                s->SetVisible(false);
            } else {
                s->SetVisible(true);
                s->FrameNr = UnusedDigitFirstFrameFlag ? 0 : s->NrOfFrames - 1;
            }
            continue;
        }
        const auto d = static_cast<int32_t>((v / p) % 10);
        // A 7 in descending order with the blank first is frame 9 - 7 + 1 = 3. ShownDigit reverses
        // this, so both must change together.
        s->FrameNr = (DescendingOrderFlag ? 9 - d : d) + blankFirst;
        s->SetVisible(true);
        ++mNrOfVisibleDigits;
    }
    // Comes before Align, which measures the digits where they stand.
    if (_ProportionalFontFlag)
        ProportionalPosition();
    Align();
}

// Reads the digit back from the frame: frame 3, descending with the blank first, gives 2 and then
// 7. A blank frame falls outside 0 to 9 and gives -1.
int32_t SpriteDigitsScript::ShownDigit(const SpriteScript& sprite) const
{
    int32_t d = sprite.FrameNr - (UnusedDigitFirstFrameFlag ? 1 : 0);
    if (DescendingOrderFlag)
        d = 9 - d;
    return d >= 0 && d <= 9 ? d : -1;
}

// The width is a share of the spacing between digits. The list goes before DigitOneWidth, and a
// blank (-1) counts as full width.
float SpriteDigitsScript::DigitWidth(int32_t digit) const
{
    if (digit >= 0 && static_cast<size_t>(digit) < _DigitWidthList.size())
        return _DigitWidthList[static_cast<size_t>(digit)];
    return digit == 1 ? DigitOneWidth : 1.f;
}

float SpriteDigitsScript::DigitOffset(int32_t digit) const
{
    if (digit >= 0 && static_cast<size_t>(digit) < _DigitOffsetList.size())
        return _DigitOffsetList[static_cast<size_t>(digit)];
    return 0.f;
}

// Closes up narrow digits. The first one in the map stays, and each later one moves by the sum of
// all shifts so far. Two ones of width 0.5 at x 0 and -10 have a gap of 10; each gives 10 * 0.5 /
// 2 = 2.5, so the second moves to -5.
void SpriteDigitsScript::ProportionalPosition()
{
    float shift = 0.f;
    bool first = true;
    float prevX = 0.f;
    int32_t prevDigit = -1;
    for (auto& [place, digit] : mDigitsMap) {
        SpriteScript* s = digit.Sprite();
        if (!s)
            continue;
        // The stored position is used, not the sprite's present one, so repeated calls do not add
        // up.
        const float x = digit.LocalPosition().x;
        const int32_t d = ShownDigit(*s);
        if (!first) {
            const float gap = prevX - x;
            // Each digit gives up half its free space on either side. Its offset moves space from
            // one side to the other without changing the sum: at 1 all of it is closed towards the
            // previous digit and none towards the next.
            shift += (1.f - DigitOffset(prevDigit)) * gap * (1.f - DigitWidth(prevDigit)) / 2.f;
            shift += (1.f + DigitOffset(d)) * gap * (1.f - DigitWidth(d)) / 2.f;
            Vector3 p = s->GetTransform().LocalPosition();
            p.x = x + shift;
            s->GetTransform().SetLocalPosition(p);
        }
        first = false;
        prevX = x;
        prevDigit = d;
    }
}

// Measures the number twice: the local box in the units of this object's own position, for Align,
// and the world box for the visible size. Both are zero when no digit counts.
void SpriteDigitsScript::GetBounds(Vector3& localMin, Vector3& localMax, Vector3& worldMin, Vector3& worldMax)
{
    // Both boxes hold only the shown digits. (Growing them from the origin
    // would count the distance to the origin as part of the number.)
    Box local, world;
    for (auto& [place, digit] : mDigitsMap) {
        SpriteScript* s = digit.Sprite();
        if (!s || !s->GetMesh() || s->GetMesh()->Vertices().empty() || !s->Visible()
            || !s->GetGameObject().ActiveInHierarchy())
            continue;
        const Bounds& b = s->GetMesh()->GetBounds();
        const Transform& t = s->GetTransform();
        const Matrix4x4 m = t.LocalToWorldMatrix();
        // The bits of corner choose max or min for x, y and z, so 5 is max x, min y, max z. All
        // eight are needed because a rotation can make any of them the outermost.
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 c{corner & 1 ? b.Max().x : b.Min().x, corner & 2 ? b.Max().y : b.Min().y,
                corner & 4 ? b.Max().z : b.Min().z};
            world.Add(m.MultiplyPoint(c));
        }
        const Vector3 scale = t.LocalScale();
        const Vector3 centre = b.center + t.LocalPosition();
        Vector3 half = Vector3::Scale(b.extents, scale);
        half.x *= DigitWidth(ShownDigit(*s));
        local.Add(centre - half);
        local.Add(centre + half);
    }
    // Scaling by this object's own scale turns child units into those of its local position, which
    // Align shifts.
    const Vector3 own = GetTransform().LocalScale();
    localMin = local.empty ? Vector3{} : Vector3::Scale(local.min, own);
    localMax = local.empty ? Vector3{} : Vector3::Scale(local.max, own);
    worldMin = world.empty ? Vector3{} : world.min;
    worldMax = world.empty ? Vector3{} : world.max;
}

// Moves the object so that the chosen edge or centre of the number stays put as its width changes.
void SpriteDigitsScript::Align()
{
    Vector3 localMin, localMax, worldMin, worldMax;
    GetBounds(localMin, localMax, worldMin, worldMax);
    mVisibleWidth = worldMax.x - worldMin.x;
    mVisibleHeight = worldMax.y - worldMin.y;
    Transform& t = GetTransform();
    Vector3 p = t.LocalPosition();
    float anchorX = 0.f, anchorY = 0.f;
    switch (Xalign) {
    case Xalignments::ALIGN_RIGHT:
        anchorX = localMax.x;
        break;
    case Xalignments::ALIGN_LEFT:
        anchorX = localMin.x;
        break;
    case Xalignments::ALIGN_CENTER:
        anchorX = (localMin.x + localMax.x) / 2.f;
        break;
    case Xalignments::ALIGN_NONE:
        break;
    }
    switch (Yalign) {
    case Yalignments::ALIGN_BOTTOM:
        anchorY = localMin.y;
        break;
    case Yalignments::ALIGN_TOP:
        anchorY = localMax.y;
        break;
    case Yalignments::ALIGN_CENTER:
        anchorY = (localMin.y + localMax.y) / 2.f;
        break;
    case Yalignments::ALIGN_NONE:
        break;
    }
    // The last shift is taken back before the new one is applied. Placed at 100 with a right edge
    // of 30, the object goes to 70; when the edge grows to 50 it goes to 70 + 30 - 50 = 50, and
    // the number still ends at 100. ALIGN_NONE has anchor 0 and so undoes an earlier shift.
    p.x += mLastOffsetX - anchorX;
    p.y += mLastOffsetY - anchorY;
    mLastOffsetX = anchorX;
    mLastOffsetY = anchorY;
    t.SetLocalPosition(p);
}

// Counts from mCurValue to mNewValue, one step per wait. The target is noticed on the pass after
// it was shown, so the end sound follows one wait later.
CorRunner SpriteDigitsScript::CountCoR(AniCorParams params)
{
    const bool soundFlag = AniSoundEnabledFlag;
    mIsAnimatingFlag = true;
    int64_t cur = params.mCurValue;
    const int64_t target = params.mNewValue;
    const double distance = std::fabs(static_cast<double>(target) - static_cast<double>(cur));
    // A step of 0 would never arrive.
    int64_t k = std::max<int64_t>(1, std::abs(static_cast<int64_t>(Step)));
    double duration = TimePerFrame * (distance / static_cast<double>(k)) * 1.5;
    if (MaxTime > 0.f && duration > MaxTime) {
        // Enlarges the step to keep within MaxTime. With 0.05 s per frame, a distance of 1000 and
        // MaxTime 2, k is 25 + 1 = 26, which takes 39 steps or 1.95 s.
        k = static_cast<int64_t>(TimePerFrame * distance / MaxTime) + 1;
        duration = MaxTime;
    }
    mAnimationDuration = static_cast<float>(duration);
    bool soundedFlag = false;
    for (;;) {
        if (cur == target) {
            if (soundFlag) {
                if (AniSoundStopFlag && mAniAudioSrc)
                    mAniAudioSrc->Stop();
                if (PlayEndAniSoundFlag && mEndAniAudioSrc) {
                    mEndAniAudioSrc->SetVolume(AniSoundVolume);
                    mEndAniAudioSrc->Play();
                }
            }
            mIsAnimatingFlag = false;
            co_return;
        }
        const float scale = Time::TimeScale();
        float wait = TimePerFrame;
        // Waiting is in game time, so scaling keeps the real pace: 0.1 at time scale 0.5 becomes
        // 0.05, which lasts 0.1 real seconds.
        if (IgnoreTimeScaleFlag)
            wait *= scale;
        int64_t m = 1;
        if (DropFrameFlag && wait > 0.f) {
            float dt = Time::DeltaTime();
            if (IgnoreTimeScaleFlag && scale > 0.f)
                dt /= scale;
            // A frame longer than the wait takes several steps at once: at normal time scale, 0.1
            // s against a wait of 0.04 gives 2 + 1 = 3.
            m = static_cast<int64_t>(dt / wait) + 1;
        }
        m *= k;
        const int64_t left = target > cur ? target - cur : cur - target;
        // The last step is cut to land on the target, since the loop ends only on equality.
        if (left < m)
            cur = target;
        else
            cur += target > cur ? m : -m;
        ShowValue(cur);
        if (soundFlag && mAniAudioSrc) {
            mAniAudioSrc->SetVolume(AniSoundVolume);
            // The estimated duration decides for the whole count, so short counts stay silent.
            if (duration >= AniSoundMinTime && (!AniSoundPlayOnceOnlyFlag || !soundedFlag)) {
                soundedFlag = true;
                if (AniSoundLoopFlag && cur != target) {
                    // A sound already looping is not started again at every step; without looping,
                    // each step plays it anew unless it is to play once only.
                    if (!mAniAudioSrc->Loop()) {
                        mAniAudioSrc->SetLoop(true);
                        mAniAudioSrc->Play();
                    }
                } else if (!mAniAudioSrc->Loop()) {
                    mAniAudioSrc->Play();
                }
            }
        }
        co_yield std::make_shared<YIWaitForSeconds>(wait);
    }
}

} // namespace kwo
