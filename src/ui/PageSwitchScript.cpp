/*
 * Keeps a stack of pages and slides from one to another. Callers name a page by its template
 * object, and each template has at most one live clone in mPagesDict, which is what gets shown,
 * moved and given callbacks. A request runs as a coroutine that tests readiness, waits until
 * mCorBusyFlag is clear, edits mHistoryList, whose last entry is the current page, and then starts
 * the slide as a second coroutine. Update() drives these coroutines, so a waiting request or a
 * slide advances only while it is called. Most per-page settings are read when a page is left, and
 * callbacks are keyed by clone.
 */
#include "ui/PageSwitchScript.h"

#include "platform/base/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineScheduler.h"
#include "ui/Messages.h"
#include "ui/SmoothDamp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kwo {

using platform::GameObject;
using platform::Ref;

// Marks the switcher as busy for the lifetime of one request. The owner is held through a Ref
// because the coroutine frame holding this object may be torn down after the switcher itself is
// gone, and the flag must not be written then.
class PageSwitchScript::BusyScope {
public:
    explicit BusyScope(PageSwitchScript& owner)
        : mOwner(&owner)
    {
        owner.mCorBusyFlag = true;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    ~BusyScope() { Release(); }

    // Clears the handle as well, so the destructor's second call does nothing and cannot reset a
    // flag that a later request has set.
    void Release()
    {
        if (PageSwitchScript* owner = mOwner.Get())
            owner->mCorBusyFlag = false;
        mOwner = {};
    }

private:
    Ref<PageSwitchScript> mOwner;
};

// Counts a request as waiting for as long as its coroutine stays in the waiting block. Since the
// destructor does the decrement, a request that is dropped while waiting is also taken off the
// count.
class PageSwitchScript::WaitScope {
public:
    explicit WaitScope(PageSwitchScript& owner)
        : mOwner(&owner)
    {
        ++owner.mCorWaitingCounter;
    }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;
    ~WaitScope()
    {
        if (PageSwitchScript* owner = mOwner.Get())
            --owner->mCorWaitingCounter;
    }

private:
    Ref<PageSwitchScript> mOwner;
};

PageSwitchScript::PageSwitchScript()
    : mCors(CoroutineScheduler::Create())
{
}

PageSwitchScript::~PageSwitchScript()
{
    if (mCors)
        mCors->Dispose();
}

// Yields null when no main switcher has been registered or the registered one has been destroyed.
PageSwitchScript* PageSwitchScript::MainSwitcher()
{
    return msMainSwitcherInstance.Value().Get();
}

void PageSwitchScript::Awake()
{
    if (MainSwitcherFlag)
        msMainSwitcherInstance = Ref<PageSwitchScript>(this);
}

void PageSwitchScript::Update()
{
    mCors->Update(UpdateType::NORMAL);
}

void PageSwitchScript::OnDestroy()
{
    // Only the registered switcher clears the entry, so destroying an older one leaves a newer
    // main switcher in place.
    if (msMainSwitcherInstance.Value() == Ref<PageSwitchScript>(this))
        msMainSwitcherInstance.Value() = {};
    mCors->Dispose();
}

// ---- requests ----

bool PageSwitchScript::StartRequest(CoroutineBody body)
{
    // The result tells whether the coroutine is still active once StartCoroutine() has returned. A
    // body that has already ended by then gives false, whether it was turned down or had nothing
    // left to do.
    const CorpPtr corp = mCors->StartCoroutine(std::move(body));
    return corp && corp->IsActive();
}

bool PageSwitchScript::Switch(ObjRef newPage, ObjRef ifCurrentPageClone, bool forceFlag)
{
    return StartRequest(CoroutineBody::Bind(Ref<PageSwitchScript>(this), &PageSwitchScript::SwitchCoR,
        newPage, false, ifCurrentPageClone, forceFlag));
}

bool PageSwitchScript::SwitchAndRemove(ObjRef newPage, ObjRef ifCurrentPageClone, bool forceFlag)
{
    return StartRequest(CoroutineBody::Bind(Ref<PageSwitchScript>(this), &PageSwitchScript::SwitchCoR,
        newPage, true, ifCurrentPageClone, forceFlag));
}

bool PageSwitchScript::Back(ObjRef ifCurrentPageClone, bool forceFlag)
{
    return StartRequest(CoroutineBody::Bind(Ref<PageSwitchScript>(this), &PageSwitchScript::BackCoR, false,
        ObjRef(), ifCurrentPageClone, forceFlag));
}

bool PageSwitchScript::BackAndRemove(ObjRef ifCurrentPageClone, bool forceFlag)
{
    return StartRequest(CoroutineBody::Bind(Ref<PageSwitchScript>(this), &PageSwitchScript::BackCoR, true,
        ObjRef(), ifCurrentPageClone, forceFlag));
}

bool PageSwitchScript::BackTo(ObjRef page, ObjRef ifCurrentPageClone, bool forceFlag)
{
    // A destroyed or never-set destination must not turn into a plain Back.
    if (!page)
        return false;
    return StartRequest(CoroutineBody::Bind(
        Ref<PageSwitchScript>(this), &PageSwitchScript::BackCoR, false, page, ifCurrentPageClone, forceFlag));
}

bool PageSwitchScript::BackToAndRemove(ObjRef page, ObjRef ifCurrentPageClone, bool forceFlag)
{
    if (!page)
        return false;
    return StartRequest(CoroutineBody::Bind(
        Ref<PageSwitchScript>(this), &PageSwitchScript::BackCoR, true, page, ifCurrentPageClone, forceFlag));
}

bool PageSwitchScript::IsOtherThanCurrentClone(ObjRef ifCurrentPageClone) const
{
    // A condition given as a clone that has since been destroyed still
    // counts as given: it matches no current page, so the request is ignored
    // instead of acting on whatever page happens to be current.
    const bool given = ifCurrentPageClone.Slot() != 0;
    return given && !(ifCurrentPageClone == CurrentPageClone());
}

bool PageSwitchScript::IsRefusedByPageReady(ObjRef pageClone)
{
    // A page without ready callbacks is never refused, nor is one whose callbacks yield no result
    // because their targets are gone. With several callbacks the last one that ran decides: true
    // followed by false refuses the page.
    auto it = mPageReadyDict.find(pageClone);
    if (it == mPageReadyDict.end())
        return false;
    const std::optional<bool> ready = it->second.Invoke(*this);
    return ready.has_value() && !*ready;
}

CorRunner PageSwitchScript::SwitchCoR(
    ObjRef newPage, bool removePageFlag, ObjRef ifCurrentPageClone, bool forceFlag)
{
    if (!newPage)
        co_return;
    if (IsOtherThanCurrentClone(ifCurrentPageClone))
        co_return;
    if (!(newPage == CurrentPage())) {
        // The clone has to exist before the ready test, because the callbacks are looked up by
        // clone. A new clone gets its OnPageSwitchAwake message inside CreatePageClone(), which is
        // its chance to register them.
        const ObjRef clone = CreatePageClone(newPage, false);
        if (IsRefusedByPageReady(clone)) {
            // A refused page keeps its clone for the next try, but goes back to its background
            // state and never enters the history.
            SetActive(clone, ActiveInBackground(newPage));
            mPageErrorFlag = true;
            co_return;
        }
    }
    mPageErrorFlag = false;
    if (mCorBusyFlag) {
        WaitScope wait(*this);
        // The flag is tested again after every yield because another waiting request may have
        // taken it first. Nothing yields between the end of this loop and the BusyScope below, so
        // only one request gets through.
        while (mCorBusyFlag)
            co_yield nullptr;
    }

    BusyScope busy(*this);
    const ObjRef cur = CurrentPage();
    // Compared after the wait, since the current page may have changed meanwhile. With two
    // requests for page B queued, the second finds B already current and ends without a slide.
    if (newPage == cur) {
        busy.Release();
        co_return;
    }
    // The template may have been destroyed while this request waited.
    if (!newPage) {
        busy.Release();
        co_return;
    }

    mPrevPage = cur;
    // Tests the slot and not whether the object lives, so a current page whose template was
    // destroyed is still treated as a page to leave.
    const bool firstPageFlag = cur.Slot() == 0;
    const ObjRef newClone = CreatePageClone(newPage, firstPageFlag);
    // A page may be in the history more than once while sharing one clone: from A, B a switch to A
    // gives A, B, A.
    mHistoryList.push_back(newPage);
    SetActive(newClone, true);

    // With no page to leave there is no slide. The clone was created at the visible position, and
    // both activation callbacks run at once.
    if (firstPageFlag) {
        CallCallback(mActivatePageDict, newClone);
        CallCallback(mActivatePageAfterAniDict, newClone);
        busy.Release();
        co_return;
    }

    const ObjRef curClone = GetPageClone(cur);
    const bool curActiveInBackground = ActiveInBackground(cur);
    // The new page is already on the stack, so it stays current whatever is erased here. With B
    // flagged, A, B and a switch to C end as A, C. Erasing takes every entry of the page, not just
    // the last.
    if (FlagOf(mRemoveFromHistoryDict, cur))
        EraseHistory(cur);
    CallCallback(mDeactivatePageDict, curClone);
    CallCallback(mActivatePageDict, newClone);

    // An earlier slide is stopped first so that two of them never move clones at the same time.
    // The local copy below keeps the handle of the slide this request waits for, even if the
    // member is replaced.
    mCors->StopCoroutine(mAniCorp);
    mAniCorp = mCors->StartCoroutine(CoroutineBody::Bind(Ref<PageSwitchScript>(this),
        &PageSwitchScript::SwitchAnimationCoR, curClone, newClone, false, forceFlag));
    const CorpPtr ani = mAniCorp;
    co_yield ani;

    CallCallback(mDeactivatePageAfterAniDict, curClone);
    CallCallback(mActivatePageAfterAniDict, newClone);
    // The old clone is switched off only after its last callback has run. The background setting
    // used here was read before the slide, so a change made by the callbacks does not affect this
    // switch.
    SetActive(curClone, curActiveInBackground);
    if (removePageFlag || FlagOf(mRemovePageDict, cur))
        RemovePage(cur);
    busy.Release();
}

CorRunner PageSwitchScript::BackCoR(
    bool removePageFlag, ObjRef destPage, ObjRef ifCurrentPageClone, bool forceFlag)
{
    if (IsOtherThanCurrentClone(ifCurrentPageClone))
        co_return;
    const bool toDestFlag = destPage.Slot() != 0;
    if (mHistoryList.size() > 1) {
        // Without a destination the target is the entry below the top. The test is made against
        // the history as it is before any wait, and a target that has no clone is not asked.
        const ObjRef target = toDestFlag ? destPage : mHistoryList[mHistoryList.size() - 2];
        const ObjRef targetClone = GetPageClone(target);
        if (targetClone && IsRefusedByPageReady(targetClone)) {
            mPageErrorFlag = true;
            co_return;
        }
    }
    mPageErrorFlag = false;
    if (mCorBusyFlag) {
        WaitScope wait(*this);
        while (mCorBusyFlag)
            co_yield nullptr;
    }

    BusyScope busy(*this);
    // Checked again because requests ahead of this one may have shortened the history. The last
    // remaining page is never left by going back.
    if (mHistoryList.size() <= 1) {
        busy.Release();
        co_return;
    }
    // A destination that is not in the history would make the walk below empty the whole stack, so
    // it is rejected before anything is popped.
    if (toDestFlag
        && (std::find(mHistoryList.begin(), mHistoryList.end(), destPage) == mHistoryList.end()
            || destPage == CurrentPage())) {
        busy.Release();
        co_return;
    }

    const ObjRef cur = CurrentPage();
    const ObjRef curClone = GetPageClone(cur);
    mPrevPage = cur;
    mHistoryList.pop_back();

    ObjRef newClone;
    // Drops the pages between the current one and the destination. For A, B, C, D and a return to
    // A, D is popped above, C and B go here, and A stays on top. A plain step back stops in the
    // first round.
    while (!mHistoryList.empty()) {
        const ObjRef page = mHistoryList.back();
        newClone = GetPageClone(page);
        if (!toDestFlag || page == destPage)
            break;
        SetActive(newClone, ActiveInBackground(page));
        // RemovePage() takes the page out of the history itself, so the pop belongs to the other
        // branch only. Doing both would lose one page too many.
        if (removePageFlag || FlagOf(mRemovePageDict, page) || FlagOf(mBackRemovePageDict, page))
            RemovePage(page);
        else
            mHistoryList.pop_back();
        newClone = {};
    }

    SetActive(newClone, true);
    CallCallback(mDeactivatePageDict, curClone);
    CallCallback(mActivatePageDict, newClone);

    mCors->StopCoroutine(mAniCorp);
    mAniCorp = mCors->StartCoroutine(CoroutineBody::Bind(Ref<PageSwitchScript>(this),
        &PageSwitchScript::SwitchAnimationCoR, curClone, newClone, true, forceFlag));
    const CorpPtr ani = mAniCorp;
    co_yield ani;

    CallCallback(mDeactivatePageAfterAniDict, curClone);
    CallCallback(mActivatePageAfterAniDict, newClone);
    SetActive(curClone, ActiveInBackground(cur));
    // The back-only removal flag counts here and not in SwitchCoR(). Removal also takes lower
    // entries of the same page: going back from A, B, A with removal leaves just B.
    if (removePageFlag || FlagOf(mRemovePageDict, cur) || FlagOf(mBackRemovePageDict, cur))
        RemovePage(cur);
    busy.Release();
}

// ---- slide ----

CorRunner PageSwitchScript::SwitchAnimationCoR(
    ObjRef oldPageClone, ObjRef newPageClone, bool backFlag, bool forceFlag)
{
    // The blocker is raised before the waits, so it covers the time a page needs to get ready as
    // well as the slide.
    SetTouchBlocker(true);
    for (;;) {
        // The page holds back the slide for as long as its callback returns true. The callback is
        // looked up anew each round, so adding or removing one during the wait takes effect, and
        // no callback or no result means no wait.
        const OnPageSwitchRequestCallback wait = GetWaitForActivatedPageCallback(newPageClone);
        if (!wait || !wait.Invoke(*this).value_or(false))
            break;
        co_yield nullptr;
    }
    for (;;) {
        const OnPageSwitchRequestCallback wait = GetWaitForDeactivatedPageCallback(oldPageClone);
        if (!wait || !wait.Invoke(*this).value_or(false))
            break;
        co_yield nullptr;
    }

    // Read after the waits, so y and z set by a page while it prepared are kept. During the slide
    // both are rewritten from these values each frame.
    const Vector3 newPos = LocalPositionOf(newPageClone);
    const Vector3 oldPos = LocalPositionOf(oldPageClone);
    if (!forceFlag) {
        const Vector3 hidden = GetHiddenPageClonePosition(backFlag ? oldPageClone : newPageClone);
        // The sign makes back the mirror of forward. With a hidden x of 800, forward moves the new
        // page from 800 to 0 and the old one from 0 to -800; back moves the new page from -800 to
        // 0 and the old one from 0 to 800.
        const float d = backFlag ? -hidden.x : hidden.x;
        float x = d;
        float velocity = 0.f;
        // The end test assumes the visible x is 0, as the scene places it.
        while (std::fabs(x) > 0.01f) {
            // The velocity carries over from frame to frame, which keeps the motion smooth, and
            // the infinite limit leaves the speed uncapped.
            x = SmoothDamp(x, VisiblePagePosition.x, velocity, 0.1f, std::numeric_limits<float>::infinity(),
                platform::Time::DeltaTime());
            SetLocalX(newPageClone, newPos, x);
            SetLocalX(oldPageClone, oldPos, x - d);
            co_yield nullptr;
        }
    }
    // The loop stops within 0.01 of the end, so the exact places are written here. For a forced
    // switch this is the only move the pages make.
    SetLocalX(newPageClone, newPos, VisiblePagePosition.x);
    SetLocalX(oldPageClone, oldPos, HiddenPagePosition.x);
    SetTouchBlocker(false);
}

void PageSwitchScript::SetTouchBlocker(bool activeFlag)
{
    if (GameObject* blocker = TouchBlocker.Get())
        blocker->SetActive(activeFlag);
}

platform::Vector3 PageSwitchScript::LocalPositionOf(ObjRef obj)
{
    GameObject* o = obj.Get();
    return o ? o->GetTransform().LocalPosition() : Vector3{};
}

void PageSwitchScript::SetLocalX(ObjRef obj, Vector3 noted, float x)
{
    GameObject* o = obj.Get();
    if (!o)
        return;
    noted.x = x;
    o->GetTransform().SetLocalPosition(noted);
}

platform::Vector3 PageSwitchScript::GetHiddenPageClonePosition(ObjRef pageClone) const
{
    // An unknown clone maps to the empty page handle, which SetHiddenPagePosition() never stores,
    // so it gets the common hidden position.
    auto it = mHiddenPagePosDict.find(GetPage(pageClone));
    return it != mHiddenPagePosDict.end() ? it->second : HiddenPagePosition;
}

OnPageSwitchRequestCallback PageSwitchScript::GetWaitForActivatedPageCallback(ObjRef newPageClone) const
{
    // Returned by value, so the caller can run it while the callback itself adds or removes
    // entries in the map.
    auto it = mWaitForActivatedPageDict.find(newPageClone);
    return it != mWaitForActivatedPageDict.end() ? it->second : OnPageSwitchRequestCallback();
}

OnPageSwitchRequestCallback PageSwitchScript::GetWaitForDeactivatedPageCallback(ObjRef oldPageClone) const
{
    auto it = mWaitForDeactivatedPageDict.find(oldPageClone);
    return it != mWaitForDeactivatedPageDict.end() ? it->second : OnPageSwitchRequestCallback();
}

// ---- clones ----

PageSwitchScript::ObjRef PageSwitchScript::CreatePageClone(ObjRef page, bool visibleFlag)
{
    if (!page)
        return {};
    // An existing clone is reused and merely moved to the requested place, so a caller must not
    // pass the current page with visibleFlag false unless it should leave the screen.
    ObjRef clone = GetPageClone(page);
    bool madeFlag = false;
    if (!clone) {
        // A clone destroyed behind the switcher's back leaves stale entries
        // keyed by its handle; the new clone starts without them.
        auto it = mPagesDict.find(page);
        if (it != mPagesDict.end()) {
            const ObjRef dead = it->second;
            mActivatePageDict.erase(dead);
            mDeactivatePageDict.erase(dead);
            mActivatePageAfterAniDict.erase(dead);
            mDeactivatePageAfterAniDict.erase(dead);
            mWaitForActivatedPageDict.erase(dead);
            mWaitForDeactivatedPageDict.erase(dead);
            mPageReadyDict.erase(dead);
        }
        clone = platform::Instantiate(page, PageCloneParentObj);
        if (!clone)
            return {};
        // Recorded before the clone is placed and notified, because GetHiddenPageClonePosition()
        // finds the page through this map, and a page handling the message may ask the switcher
        // about itself.
        mPagesDict[page] = clone;
        madeFlag = true;
    }
    clone->GetTransform().SetLocalPosition(
        visibleFlag ? VisiblePagePosition : GetHiddenPageClonePosition(clone));
    // Sent once per clone, not on reuse, so that setup such as registering callbacks is not
    // repeated.
    if (madeFlag)
        clone->SendMessage(msg::OnPageSwitchAwake, std::any(Ref<PageSwitchScript>(this)));
    return clone;
}

PageSwitchScript::ObjRef PageSwitchScript::InstantiatePage(ObjRef page)
{
    return CreatePageClone(page, false);
}

PageSwitchScript::ObjRef PageSwitchScript::CurrentPage() const
{
    return mHistoryList.empty() ? ObjRef() : mHistoryList.back();
}

PageSwitchScript::ObjRef PageSwitchScript::CurrentPageClone() const
{
    return GetPageClone(CurrentPage());
}

PageSwitchScript::ObjRef PageSwitchScript::GetPageClone(ObjRef page) const
{
    auto it = mPagesDict.find(page);
    return it != mPagesDict.end() ? it->second : ObjRef();
}

PageSwitchScript::ObjRef PageSwitchScript::GetPage(ObjRef pageClone) const
{
    if (pageClone.Slot() == 0)
        return {};
    // The map runs from page to clone, so the reverse lookup is a linear search.
    for (const auto& [page, clone] : mPagesDict) {
        if (clone == pageClone)
            return page;
    }
    return {};
}

// ---- settings ----

bool PageSwitchScript::FlagOf(const std::unordered_map<ObjRef, bool>& dict, ObjRef page)
{
    auto it = dict.find(page);
    return it != dict.end() && it->second;
}

bool PageSwitchScript::ActiveInBackground(ObjRef page) const
{
    return FlagOf(mActiveInBackgroundDict, page);
}

void PageSwitchScript::SetActiveInBackground(ObjRef page, bool activeFlag, bool createPageCloneFlag)
{
    if (page.Slot() == 0)
        return;
    mActiveInBackgroundDict[page] = activeFlag;
    // The current page is left out because CreatePageClone() would move its visible clone to the
    // hidden position. The flag itself is only stored here; a clone's active state follows when
    // its page is next left or skipped.
    if (createPageCloneFlag && !(page == CurrentPage()))
        CreatePageClone(page, false);
}

void PageSwitchScript::SetRemoveFromHistory(ObjRef page, bool removeFlag)
{
    if (page.Slot() != 0)
        mRemoveFromHistoryDict[page] = removeFlag;
}

void PageSwitchScript::SetRemovePage(ObjRef page, bool removeFlag)
{
    if (page.Slot() != 0)
        mRemovePageDict[page] = removeFlag;
}

void PageSwitchScript::SetBackRemovePage(ObjRef page, bool removeFlag)
{
    if (page.Slot() != 0)
        mBackRemovePageDict[page] = removeFlag;
}

void PageSwitchScript::SetHiddenPagePosition(ObjRef page, Vector3 position)
{
    if (page.Slot() != 0)
        mHiddenPagePosDict[page] = position;
}

// ---- callbacks ----

void PageSwitchScript::SetActive(ObjRef obj, bool activeFlag)
{
    if (GameObject* o = obj.Get())
        o->SetActive(activeFlag);
}

void PageSwitchScript::CallCallback(
    const std::unordered_map<ObjRef, OnPageSwitchCallback>& dict, ObjRef pageClone)
{
    auto it = dict.find(pageClone);
    if (it == dict.end())
        return;
    // A copy: the callback may add or remove callbacks and so rehash the map.
    const OnPageSwitchCallback callback = it->second;
    callback.Invoke(*this);
}

namespace {

// An empty callback is ignored, and RemoveFrom() erases an entry once its list is empty, so a page
// found in one of these maps has at least one function registered.
template <class Dict, class Callback>
void AddTo(Dict& dict, platform::Ref<GameObject> pageClone, const Callback& callback)
{
    if (pageClone.Slot() == 0 || !callback)
        return;
    dict[pageClone].Add(callback);
}

template <class Dict, class Callback>
void RemoveFrom(Dict& dict, platform::Ref<GameObject> pageClone, const Callback& callback)
{
    auto it = dict.find(pageClone);
    if (it == dict.end())
        return;
    it->second.Remove(callback);
    if (it->second.Empty())
        dict.erase(it);
}

} // namespace

void PageSwitchScript::AddActivatePageCallback(ObjRef pageClone, const OnPageSwitchCallback& callback)
{
    AddTo(mActivatePageDict, pageClone, callback);
}
void PageSwitchScript::RemoveActivatePageCallback(ObjRef pageClone, const OnPageSwitchCallback& callback)
{
    RemoveFrom(mActivatePageDict, pageClone, callback);
}
void PageSwitchScript::AddDeactivatePageCallback(ObjRef pageClone, const OnPageSwitchCallback& callback)
{
    AddTo(mDeactivatePageDict, pageClone, callback);
}
void PageSwitchScript::RemoveDeactivatePageCallback(ObjRef pageClone, const OnPageSwitchCallback& callback)
{
    RemoveFrom(mDeactivatePageDict, pageClone, callback);
}
void PageSwitchScript::AddActivatePageAfterAnimationCallback(
    ObjRef pageClone, const OnPageSwitchCallback& callback)
{
    AddTo(mActivatePageAfterAniDict, pageClone, callback);
}
void PageSwitchScript::RemoveActivatePageAfterAnimationCallback(
    ObjRef pageClone, const OnPageSwitchCallback& callback)
{
    RemoveFrom(mActivatePageAfterAniDict, pageClone, callback);
}
void PageSwitchScript::AddDeactivatePageAfterAnimationCallback(
    ObjRef pageClone, const OnPageSwitchCallback& callback)
{
    AddTo(mDeactivatePageAfterAniDict, pageClone, callback);
}
void PageSwitchScript::RemoveDeactivatePageAfterAnimationCallback(
    ObjRef pageClone, const OnPageSwitchCallback& callback)
{
    RemoveFrom(mDeactivatePageAfterAniDict, pageClone, callback);
}
void PageSwitchScript::AddWaitForActivatedPageCallback(
    ObjRef pageClone, const OnPageSwitchRequestCallback& callback)
{
    AddTo(mWaitForActivatedPageDict, pageClone, callback);
}
void PageSwitchScript::RemoveWaitForActivatedPageCallback(
    ObjRef pageClone, const OnPageSwitchRequestCallback& callback)
{
    RemoveFrom(mWaitForActivatedPageDict, pageClone, callback);
}
void PageSwitchScript::AddWaitForDeactivatedPageCallback(
    ObjRef pageClone, const OnPageSwitchRequestCallback& callback)
{
    AddTo(mWaitForDeactivatedPageDict, pageClone, callback);
}
void PageSwitchScript::RemoveWaitForDeactivatedPageCallback(
    ObjRef pageClone, const OnPageSwitchRequestCallback& callback)
{
    RemoveFrom(mWaitForDeactivatedPageDict, pageClone, callback);
}
void PageSwitchScript::AddPageReadyCallback(ObjRef pageClone, const OnPageSwitchRequestCallback& callback)
{
    AddTo(mPageReadyDict, pageClone, callback);
}
void PageSwitchScript::RemovePageReadyCallback(ObjRef pageClone, const OnPageSwitchRequestCallback& callback)
{
    RemoveFrom(mPageReadyDict, pageClone, callback);
}

// ---- stack editing ----

void PageSwitchScript::EraseHistory(ObjRef page)
{
    std::erase(mHistoryList, page);
}

void PageSwitchScript::SetPreviousPage(ObjRef previousPage)
{
    // The history must already have a current page, since the new entry goes directly below it: A,
    // C becomes A, B, C when B is given. The current page stays current and no callback of its own
    // runs.
    if (!previousPage || mHistoryList.empty() || previousPage == CurrentPage())
        return;
    // Already the page that Back() would return to, so a second entry would only make the user
    // pass it twice.
    if (mHistoryList.size() >= 2 && mHistoryList[mHistoryList.size() - 2] == previousPage)
        return;
    const ObjRef clone = CreatePageClone(previousPage, false);
    SetActive(clone, ActiveInBackground(previousPage));
    mHistoryList.insert(mHistoryList.end() - 1, previousPage);
}

void PageSwitchScript::RemovePage(ObjRef page)
{
    // The page is taken by value because callers pass elements of the very containers that are
    // erased from below. Only the slot is checked, so a page whose template was destroyed can
    // still be cleaned up.
    if (page.Slot() == 0)
        return;
    auto it = mPagesDict.find(page);
    if (it != mPagesDict.end()) {
        const ObjRef clone = it->second;
        // The callbacks go before the clone is destroyed and none of them is called. Left behind,
        // they would stay under a handle that no page maps to any more.
        mActivatePageDict.erase(clone);
        mDeactivatePageDict.erase(clone);
        mActivatePageAfterAniDict.erase(clone);
        mDeactivatePageAfterAniDict.erase(clone);
        mWaitForActivatedPageDict.erase(clone);
        mWaitForDeactivatedPageDict.erase(clone);
        mPageReadyDict.erase(clone);
        mPagesDict.erase(it);
        if (clone)
            platform::Destroy(clone);
    }
    // All entries of the page go, and its settings with them, so a page used again later starts
    // from the defaults. If it was current, the entry below becomes current without being
    // activated here.
    EraseHistory(page);
    mActiveInBackgroundDict.erase(page);
    mRemoveFromHistoryDict.erase(page);
    mRemovePageDict.erase(page);
    mBackRemovePageDict.erase(page);
    mHiddenPagePosDict.erase(page);
}

void PageSwitchScript::RemoveFromHistory(ObjRef page)
{
    // The clone, its callbacks and the page's settings stay, so a later switch to the page reuses
    // them.
    EraseHistory(page);
}

void PageSwitchScript::RemovePageTo(ObjRef toPage, bool includeToPageFlag, bool includeCurrentPageFlag)
{
    if (std::find(mHistoryList.begin(), mHistoryList.end(), toPage) == mHistoryList.end()
        || toPage == CurrentPage())
        return;
    // Every round removes at least one history entry, so the walk ends.
    for (;;) {
        const size_t n = mHistoryList.size();
        if (n == 0 || (!includeCurrentPageFlag && n < 2))
            return;
        // Works from the top down, with the current page skipped unless it is included. For A, B,
        // C, D and target B, C is removed and the walk stops at B, leaving A, B, D; with the
        // target included it leaves A, D.
        const ObjRef page = includeCurrentPageFlag ? mHistoryList[n - 1] : mHistoryList[n - 2];
        if (page == toPage && !includeToPageFlag)
            return;
        RemovePage(page);
        if (page == toPage)
            return;
    }
}

void PageSwitchScript::RemoveAllPages(bool onlyInHistoryFlag)
{
    // Clones that were created ahead of use and never entered the history survive this variant,
    // while the other one removes every page that has a clone.
    if (onlyInHistoryFlag) {
        while (!mHistoryList.empty())
            RemovePage(mHistoryList.front());
        return;
    }
    while (!mPagesDict.empty())
        RemovePage(mPagesDict.begin()->first);
}

} // namespace kwo
