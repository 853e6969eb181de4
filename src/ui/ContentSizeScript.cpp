#include "ui/ContentSizeScript.h"

#include "platform/device/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineScheduler.h"
#include "tasks/YIBreakIfNew.h"
#include "ui/VerticalLayoutGroupScript.h"

#include <algorithm>
#include <span>

namespace kwo {

using platform::Axis;
using platform::RectTransform;
using platform::Ref;
using platform::Vector3;

void ContentSizeScript::Bounds::Encapsulate(Vector3 p)
{
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

ContentSizeScript::ContentSizeScript() = default;

void ContentSizeScript::Awake()
{
    msInstanceList.Value().push_back(Ref<ContentSizeScript>(this));
}

void ContentSizeScript::Start()
{
    if (!RefreshOnEnableFlag)
        StartResize();
}

void ContentSizeScript::OnEnable()
{
    if (RefreshOnEnableFlag)
        StartResize();
}

void ContentSizeScript::Update()
{
    mCors->Update(UpdateType::NORMAL);
    if (RefreshIfScreenSizeChangedFlag
        && (platform::Screen::Width() != mCurScreenSize[0]
            || platform::Screen::Height() != mCurScreenSize[1]))
        Refresh();
}

void ContentSizeScript::OnDestroy()
{
    std::erase(msInstanceList.Value(), Ref<ContentSizeScript>(this));
    mCors->Dispose();
}

void ContentSizeScript::StartResize()
{
    mCors->StartCoroutine(CoroutineBody::Bind(Ref<ContentSizeScript>(this), &ContentSizeScript::OnEnableCoR));
}

CorRunner ContentSizeScript::OnEnableCoR()
{
    co_yield YIBreakIfNew("OnEnableCoR", false);
    for (int pass = 0; pass < 3; ++pass) {
        ScrollbarHold hold(*this);
        ClearManagedSize();
        platform::Canvas::ForceUpdateCanvases();
        SetSize();
        hold.Release();
        co_yield nullptr;
    }
}

void ContentSizeScript::Refresh()
{
    // A snapshot: a resize may create or destroy instances (layout callbacks).
    std::vector<Ref<ContentSizeScript>> active;
    for (const Ref<ContentSizeScript>& ref : msInstanceList.Value()) {
        ContentSizeScript* css = ref.Get();
        if (css && css->GetGameObject().ActiveInHierarchy())
            active.push_back(ref);
    }
    std::vector<ScrollbarHold> holds;
    holds.reserve(active.size());
    for (const Ref<ContentSizeScript>& ref : active) {
        if (ContentSizeScript* css = ref.Get()) {
            holds.emplace_back(*css);
            css->ClearManagedSize();
        }
    }
    platform::Canvas::ForceUpdateCanvases();
    for (const Ref<ContentSizeScript>& ref : active) {
        if (ContentSizeScript* css = ref.Get())
            css->SetSize();
    }
}

ContentSizeScript::ScrollbarHold::ScrollbarHold(ContentSizeScript& sizer)
{
    // Only the scroll view that scrolls this very object: a sizer deeper
    // inside the content leaves the bar to the content's own size.
    auto* rt = sizer.GetGameObject().GetComponent<RectTransform>();
    auto* parent = sizer.GetGameObject().Parent();
    auto* scroll = parent ? parent->GetComponentInParent<platform::ScrollRect>() : nullptr;
    if (!rt || !scroll || scroll->Content() != rt)
        return;
    mScroll = Ref<platform::ScrollRect>(scroll);
    scroll->HoldScrollbar(true);
}

void ContentSizeScript::ScrollbarHold::Release()
{
    if (mScroll)
        mScroll->HoldScrollbar(false);
    mScroll = {};
}

void ContentSizeScript::ClearManagedSize()
{
    RectTransform* rt = GetGameObject().GetComponent<RectTransform>();
    if (!rt)
        return;
    platform::Vector2 size = rt->SizeDelta();
    if (HorizontalFlag)
        size.x = 0.f;
    if (VerticalFlag)
        size.y = 0.f;
    rt->SetSizeDelta(size);
}

namespace {

// The content's extent plus the offset, at least the minimum and at most the
// maximum when one is set (a maximum of zero or less means none).
float FitExtent(float extent, float offset, float minSize, float maxSize)
{
    const float size = std::max(minSize, extent + offset);
    return maxSize > 0.f && maxSize < size ? maxSize : size;
}

} // namespace

void ContentSizeScript::SetSize()
{
    RectTransform* rt = GetGameObject().GetComponent<RectTransform>();
    if (!rt)
        return;
    Bounds b;
    GetTotalDim(GetTransform(), b, true);
    if (VerticalFlag)
        rt->SetSizeWithCurrentAnchors(
            Axis::Vertical, FitExtent(b.max.y - b.min.y, SizeOffset.y, MinSize.y, MaxSize.y));
    if (HorizontalFlag)
        rt->SetSizeWithCurrentAnchors(
            Axis::Horizontal, FitExtent(b.max.x - b.min.x, SizeOffset.x, MinSize.x, MaxSize.x));
    mCurScreenSize = {platform::Screen::Width(), platform::Screen::Height()};
}

void ContentSizeScript::GetTotalDim(const platform::Transform& currentTransf, Bounds& bounds, bool startFlag)
{
    if (startFlag) {
        mInitBoundsFlag = true;
        mToOwn = GetTransform().WorldToLocalMatrix();
    }
    // Whether a child is active follows from its parent in one step; asking
    // each of thousands of rows' parts for a walk to the root costs a pass
    // over memory that is long out of the cache.
    if (startFlag && !currentTransf.GetGameObject().ActiveInHierarchy())
        return;
    const auto* rt = currentTransf.GetGameObject().GetComponent<RectTransform>();
    MeasureChildren(
        currentTransf, currentTransf.LocalToWorldMatrix(), rt ? rt->RectSize() : platform::Vector2{}, bounds);
}

namespace {

// What a child's corners are measured from: its world matrix and its
// rectangle, derived from its parent's (known to the walk) in the same
// steps RectTransform takes from the root, so each of thousands of rows is
// looked at once instead of asking every ancestor again.
platform::Matrix4x4 WorldOf(const platform::Transform& t, const platform::Matrix4x4& parentWorld)
{
    return parentWorld * platform::Matrix4x4::TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
}

} // namespace

void ContentSizeScript::MeasureChildren(const platform::Transform& currentTransf,
    const platform::Matrix4x4& currentWorld, platform::Vector2 currentSize, Bounds& bounds)
{
    // A copy of the child list (a layout update below may reorder
    // children), on the stack for the few children of a row.
    const auto& live = currentTransf.Children();
    std::array<platform::Transform*, 8> few{};
    std::vector<platform::Transform*> many;
    std::span<platform::Transform* const> children;
    if (live.size() <= few.size()) {
        std::copy(live.begin(), live.end(), few.begin());
        children = std::span<platform::Transform* const>(few.data(), live.size());
    } else {
        many = live;
        children = many;
    }
    const bool groupScripts = VerticalLayoutGroupScript::AnyAwake();
    for (size_t i = 0; i < children.size(); ++i) {
        if (!many.empty())
            platform::GameObject::PrefetchChildren(many, i);
        platform::Transform* c = children[i];
        platform::GameObject& go = c->GetGameObject();
        // Nothing under an inactive object is measured or laid out.
        if (!go.ActiveSelf())
            continue;
        RectTransform* rt = go.GetComponent<RectTransform>();
        const platform::Matrix4x4 world = WorldOf(*c, currentWorld);
        if (!ChildrenOnlyFlag)
            MeasureChildren(*c, world, rt ? rt->RectWithin(currentSize).Size() : platform::Vector2{}, bounds);
        // The layout run above may have switched it off.
        if (!go.ActiveSelf() || !rt)
            continue;
        platform::Rect r = rt->RectWithin(currentSize);
        platform::Matrix4x4 m = world;
        if (VerticalLayoutGroupScript* vlgs
            = groupScripts ? go.GetComponent<VerticalLayoutGroupScript>() : nullptr) {
            vlgs->Update();
            r = rt->RectWithin(currentSize);
            m = WorldOf(*c, currentWorld);
        }
        std::array<Vector3, 4> corners
            = {m.MultiplyPoint({r.XMin(), r.YMin(), 0.f}), m.MultiplyPoint({r.XMin(), r.YMax(), 0.f}),
                m.MultiplyPoint({r.XMax(), r.YMax(), 0.f}), m.MultiplyPoint({r.XMax(), r.YMin(), 0.f})};
        // Rotation and scale only: the box is measured in this object's
        // orientation, and only its size matters.
        for (Vector3& corner : corners)
            corner = mToOwn.MultiplyVector(corner);
        if (mInitBoundsFlag) {
            const Vector3 center = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
            bounds.min = center;
            bounds.max = center;
            mInitBoundsFlag = false;
        }
        for (const Vector3& corner : corners)
            bounds.Encapsulate(corner);
    }
}

} // namespace kwo
