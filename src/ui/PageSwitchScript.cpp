/*
 * Keeps a stack of page templates with one clone per template, and moves between pages by sliding
 * the old clone out while the new one slides in. Switch and Back requests become coroutines that
 * share a busy flag: a request arriving during another yields until the flag clears, then looks at
 * the stack again, since it may have changed. The running request edits the history, starts the
 * slide as a second coroutine, waits for it, and then deactivates or removes the page it left.
 * Settings are keyed by template, callbacks by clone. The stack-editing methods at the end act at
 * once and do not consult the busy flag.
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

// Holds the busy flag for as long as a request works on the stack. Because the destructor clears
// it too, a request whose coroutine frame is destroyed in mid-slide does not leave later requests
// waiting forever.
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

    void Release()
    {
        if (PageSwitchScript* owner = mOwner.Get())
            owner->mCorBusyFlag = false;
        // Dropping the owner makes a second call do nothing, so the destructor cannot clear a flag
        // that another request has set after an explicit Release().
        mOwner = {};
    }

private:
    // A Ref rather than a pointer: the scope lives in a coroutine frame and may end after the
    // switcher is gone, in which case Get() yields null and nothing is written.
    Ref<PageSwitchScript> mOwner;
};

// Counts a request as waiting while the scope lasts, when it has to wait
// at all (the switcher was busy when it came).
class PageSwitchScript::WaitScope {
public:
    // The flag is noted once through mOwner, so the destructor lowers the counter exactly when the
    // constructor raised it, even though the busy flag has changed by then.
    WaitScope(PageSwitchScript& owner, bool waitingFlag)
        : mOwner(waitingFlag ? &owner : nullptr)
    {
        if (waitingFlag)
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

PageSwitchScript::PageSwitchScript() = default;

PageSwitchScript* PageSwitchScript::MainSwitcher()
{
    return msMainSwitcherInstance.Value().Get();
}

void PageSwitchScript::Awake()
{
    // When several switchers carry the flag, the one that wakes last becomes the main one.
    if (MainSwitcherFlag)
        msMainSwitcherInstance = Ref<PageSwitchScript>(this);
}

void PageSwitchScript::Update()
{
    // Requests, waits and slides advance from here, once per Update of this object.
    mCors->Update(UpdateType::NORMAL);
}

void PageSwitchScript::OnDestroy()
{
    // Another switcher may have taken over the main role since Awake, and its entry must stay.
    if (msMainSwitcherInstance.Value() == Ref<PageSwitchScript>(this))
        msMainSwitcherInstance.Value() = {};
    mCors->Dispose();
}

// ---- requests ----

bool PageSwitchScript::StartRequest(CoroutineBody body)
{
    const CorpPtr corp = mCors->StartCoroutine(std::move(body));
    // Reports whether the request is still under way when StartCoroutine returns. One that has
    // already ended by then gives false, whether it was turned down or had nothing to wait for.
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
    // Refuses only on an explicit false. Without an entry, or when the targets of all entries are
    // gone, Invoke() yields no value and the page counts as ready. With several functions the last
    // one that ran decides.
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
    // The condition is tested against the page that is current when the request starts, before any
    // waiting.
    if (IsOtherThanCurrentClone(ifCurrentPageClone))
        co_return;
    // The clone is made before the wait because the ready callback is looked up by clone, and a
    // new page gets its chance to register one while handling OnPageSwitchAwake.
    if (!(newPage == CurrentPage())) {
        const ObjRef clone = CreatePageClone(newPage, false);
        if (IsRefusedByPageReady(clone)) {
            // A refused page keeps its clone, parked in the background, so a later attempt finds
            // it again instead of instantiating a new one.
            SetActive(clone, ActiveInBackground(newPage));
            mPageErrorFlag = true;
            co_return;
        }
    }
    mPageErrorFlag = false;
    // The scope lives in the loop header, so the waiting counter drops as soon as the loop ends.
    // There is no yield between the last test of the flag and BusyScope setting it, so no other
    // request can slip in between.
    for (WaitScope wait(*this, mCorBusyFlag); mCorBusyFlag;)
        co_yield nullptr;

    BusyScope busy(*this);
    // Read only now, because the requests waited for may have changed the current page, possibly
    // to the very page asked for.
    const ObjRef cur = CurrentPage();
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
    // The slot is zero only when the history is empty. A current page whose template was destroyed
    // still has its slot and so still gets a slide.
    const bool firstPageFlag = cur.Slot() == 0;
    const ObjRef newClone = CreatePageClone(newPage, firstPageFlag);
    // The same page may stand in the history more than once: going from A to B and back to A with
    // Switch gives A, B, A, with both A entries sharing one clone.
    mHistoryList.push_back(newPage);
    SetActive(newClone, true);

    // With no old page there is nothing to slide: the clone was placed at the visible position
    // already, and both activation callbacks run back to back.
    if (firstPageFlag) {
        CallCallback(mActivatePageDict, newClone);
        CallCallback(mActivatePageAfterAniDict, newClone);
        busy.Release();
        co_return;
    }

    const ObjRef curClone = GetPageClone(cur);
    // Noted before the slide, so a callback that changes the setting meanwhile does not affect how
    // this page is left.
    const bool curActiveInBackground = ActiveInBackground(cur);
    // Takes out all entries of the page left behind, so Back passes it by: A, B with B flagged
    // becomes A, C after switching to C.
    if (FlagOf(mRemoveFromHistoryDict, cur))
        EraseHistory(cur);
    const CorpPtr slide = StartSlide(curClone, newClone, false, forceFlag);
    co_yield slide;
    // The after-animation callbacks run before the old clone is deactivated or removed, since
    // RemovePage() would discard the callbacks with the clone.
    EndSlide(curClone, newClone);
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
    // Judged by slot, not by whether the object still exists, so a destination destroyed during
    // the wait does not turn this into a plain Back.
    const bool toDestFlag = destPage.Slot() != 0;
    // With one page or none there is no target to ask yet. The size is tested again after the
    // wait, when other requests may have added pages.
    if (mHistoryList.size() > 1) {
        const ObjRef target = toDestFlag ? destPage : mHistoryList[mHistoryList.size() - 2];
        const ObjRef targetClone = GetPageClone(target);
        if (targetClone && IsRefusedByPageReady(targetClone)) {
            mPageErrorFlag = true;
            co_return;
        }
    }
    mPageErrorFlag = false;
    for (WaitScope wait(*this, mCorBusyFlag); mCorBusyFlag;)
        co_yield nullptr;

    BusyScope busy(*this);
    if (mHistoryList.size() <= 1) {
        busy.Release();
        co_return;
    }
    // The destination may have left the history, or become current, while this request waited.
    if (toDestFlag
        && (std::find(mHistoryList.begin(), mHistoryList.end(), destPage) == mHistoryList.end()
            || destPage == CurrentPage())) {
        busy.Release();
        co_return;
    }

    const ObjRef cur = CurrentPage();
    const ObjRef curClone = GetPageClone(cur);
    mPrevPage = cur;
    // Only the top entry goes here. The page itself is removed after the slide, as its clone is
    // still needed on screen.
    mHistoryList.pop_back();

    ObjRef newClone;
    // Unwinds to the destination without sliding the pages in between. With A, B, C, D and
    // destination B, D is already popped, C is dropped and B stops the loop. A plain Back stops at
    // the first page it meets.
    while (!mHistoryList.empty()) {
        const ObjRef page = mHistoryList.back();
        newClone = GetPageClone(page);
        if (!toDestFlag || page == destPage)
            break;
        SetActive(newClone, ActiveInBackground(page));
        // Either branch shortens the list: RemovePage() also erases the page's history entries, so
        // an extra pop_back() after it would lose a page that should stay.
        if (removePageFlag || FlagOf(mRemovePageDict, page) || FlagOf(mBackRemovePageDict, page))
            RemovePage(page);
        else
            mHistoryList.pop_back();
        newClone = {};
    }

    SetActive(newClone, true);
    const CorpPtr slide = StartSlide(curClone, newClone, true, forceFlag);
    co_yield slide;
    EndSlide(curClone, newClone);
    // The entry was popped above, but the clone stays in mPagesDict for reuse unless one of the
    // remove flags applies.
    SetActive(curClone, ActiveInBackground(cur));
    if (removePageFlag || FlagOf(mRemovePageDict, cur) || FlagOf(mBackRemovePageDict, cur))
        RemovePage(cur);
    busy.Release();
}

// ---- slide ----

CorpPtr PageSwitchScript::StartSlide(ObjRef oldPageClone, ObjRef newPageClone, bool backFlag, bool forceFlag)
{
    // Both pages hear of the switch before the slide coroutine starts, the old page first. The
    // wait callbacks are polled only afterwards, so a page can register one from here.
    CallCallback(mDeactivatePageDict, oldPageClone);
    CallCallback(mActivatePageDict, newPageClone);
    mCors->StopCoroutine(mAniCorp);
    mAniCorp = mCors->StartCoroutine(CoroutineBody::Bind(Ref<PageSwitchScript>(this),
        &PageSwitchScript::SwitchAnimationCoR, oldPageClone, newPageClone, backFlag, forceFlag));
    return mAniCorp;
}

void PageSwitchScript::EndSlide(ObjRef oldPageClone, ObjRef newPageClone)
{
    CallCallback(mDeactivatePageAfterAniDict, oldPageClone);
    CallCallback(mActivatePageAfterAniDict, newPageClone);
}

CorRunner PageSwitchScript::SwitchAnimationCoR(
    ObjRef oldPageClone, ObjRef newPageClone, bool backFlag, bool forceFlag)
{
    // Touches stay blocked while the pages ask for a delay as well as during the movement itself.
    SetTouchBlocker(true);
    // The callback is looked up afresh on each pass, so removing it ends the wait, as does the
    // destruction of its target. The new page is asked until it is done, then the old one.
    while (AsksToWait(GetWaitForActivatedPageCallback(newPageClone)))
        co_yield nullptr;
    while (AsksToWait(GetWaitForDeactivatedPageCallback(oldPageClone)))
        co_yield nullptr;

    // Taken after the waits, so that moves the pages made while preparing are kept in y and z.
    const Vector3 newPos = LocalPositionOf(newPageClone);
    const Vector3 oldPos = LocalPositionOf(oldPageClone);
    if (!forceFlag) {
        const Vector3 hidden = GetHiddenPageClonePosition(backFlag ? oldPageClone : newPageClone);
        // d is the x at which the new page starts; the old page is held at x - d, so it starts at
        // 0. With a hidden x of 1000, going forward moves the new page from 1000 to 0 and the old
        // one from 0 to -1000. Going back, d is -1000: the new page moves from -1000 to 0 and the
        // old one from 0 to 1000.
        const float d = backFlag ? -hidden.x : hidden.x;
        float x = d;
        // Lives outside the loop because SmoothDamp carries the speed over from one step to the
        // next.
        float velocity = 0.f;
        // The end test assumes the visible x is 0, as the scene places it.
        while (std::fabs(x) > 0.01f) {
            x = SmoothDamp(x, VisiblePagePosition.x, velocity, 0.1f, std::numeric_limits<float>::infinity(),
                platform::Time::DeltaTime());
            SetLocalX(newPageClone, newPos, x);
            SetLocalX(oldPageClone, oldPos, x - d);
            co_yield nullptr;
        }
    }
    // Puts the new page exactly in place after the 0.01 tolerance, and is the whole movement when
    // forceFlag skips the slide. The old page is parked at the switcher's common hidden x, not at
    // a position set for that page.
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
    // y and z come from the position noted at the start of the slide, so changes a page makes to
    // them during the slide are overwritten.
    noted.x = x;
    o->GetTransform().SetLocalPosition(noted);
}

platform::Vector3 PageSwitchScript::GetHiddenPageClonePosition(ObjRef pageClone) const
{
    // Positions are stored per template, so the clone is first mapped back to its page. A clone
    // not yet in mPagesDict gets the common position.
    auto it = mHiddenPagePosDict.find(GetPage(pageClone));
    return it != mHiddenPagePosDict.end() ? it->second : HiddenPagePosition;
}

bool PageSwitchScript::AsksToWait(const OnPageSwitchRequestCallback& wait)
{
    // No callback, or none whose target still exists, means no waiting.
    return wait && wait.Invoke(*this).value_or(false);
}

namespace {

OnPageSwitchRequestCallback RequestCallbackOf(
    const std::unordered_map<platform::Ref<GameObject>, OnPageSwitchRequestCallback>& dict,
    platform::Ref<GameObject> pageClone)
{
    // Returns a copy, so a callback may edit the map while it is being run.
    auto it = dict.find(pageClone);
    return it != dict.end() ? it->second : OnPageSwitchRequestCallback();
}

} // namespace

OnPageSwitchRequestCallback PageSwitchScript::GetWaitForActivatedPageCallback(ObjRef newPageClone) const
{
    return RequestCallbackOf(mWaitForActivatedPageDict, newPageClone);
}

OnPageSwitchRequestCallback PageSwitchScript::GetWaitForDeactivatedPageCallback(ObjRef oldPageClone) const
{
    return RequestCallbackOf(mWaitForDeactivatedPageDict, oldPageClone);
}

// ---- clones ----

PageSwitchScript::ObjRef PageSwitchScript::CreatePageClone(ObjRef page, bool visibleFlag)
{
    // A destroyed template gives no clone, even if an earlier clone of it still exists.
    if (!page)
        return {};
    ObjRef clone = GetPageClone(page);
    bool madeFlag = false;
    if (!clone) {
        // A clone destroyed behind the switcher's back leaves stale entries
        // keyed by its handle; the new clone starts without them.
        if (auto it = mPagesDict.find(page); it != mPagesDict.end())
            ForgetCallbacks(it->second);
        clone = platform::Instantiate(page, PageCloneParentObj);
        if (!clone)
            return {};
        // Registered before it is positioned, since the hidden position is found by looking the
        // clone up in this map.
        mPagesDict[page] = clone;
        madeFlag = true;
    }
    // A reused clone is moved as well, so a page that was parked elsewhere starts its next slide
    // from its own hidden position.
    clone->GetTransform().SetLocalPosition(
        visibleFlag ? VisiblePagePosition : GetHiddenPageClonePosition(clone));
    // Sent once per clone, when it is already registered and placed, so the page can add its
    // callbacks and look itself up through the switcher.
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
    // The map is keyed by page, so this direction is a linear search.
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
    // Only noted here. An existing clone takes on the new value when a request or
    // SetPreviousPage() next puts it in the background.
    mActiveInBackgroundDict[page] = activeFlag;
    // The current page is left out because CreatePageClone() would move its clone to the hidden
    // position.
    if (createPageCloneFlag && !(page == CurrentPage()))
        CreatePageClone(page, false);
}

namespace {

// Settings belong to page templates; a null page has none.
template <class Dict, class Value> void SetFor(Dict& dict, platform::Ref<GameObject> page, const Value& value)
{
    if (page.Slot() != 0)
        dict[page] = value;
}

} // namespace

void PageSwitchScript::SetRemoveFromHistory(ObjRef page, bool removeFlag)
{
    // Consulted only when switching forward; Back pops the current page in any case.
    SetFor(mRemoveFromHistoryDict, page, removeFlag);
}

void PageSwitchScript::SetRemovePage(ObjRef page, bool removeFlag)
{
    // Applies in both directions, and also to pages that a Back to a destination passes over.
    SetFor(mRemovePageDict, page, removeFlag);
}

void PageSwitchScript::SetBackRemovePage(ObjRef page, bool removeFlag)
{
    // Applies only when going back, so the page survives being covered by a newer one.
    SetFor(mBackRemovePageDict, page, removeFlag);
}

void PageSwitchScript::SetHiddenPagePosition(ObjRef page, Vector3 position)
{
    SetFor(mHiddenPagePosDict, page, position);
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

template <class Dict, class Callback>
void AddTo(Dict& dict, platform::Ref<GameObject> pageClone, const Callback& callback)
{
    // Checked before dict[] so that neither a null key nor an empty callback creates an entry.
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
    // Keeps entries without functions out of the map.
    if (it->second.Empty())
        dict.erase(it);
}

} // namespace

// Each kind of callback is added and removed the same way; only its map
// and its callback type differ.
#define KWO_PAGE_SWITCH_CALLBACKS(Kind, CallbackType, dict)                                                  \
    void PageSwitchScript::Add##Kind##Callback(ObjRef pageClone, const CallbackType& callback)               \
    {                                                                                                        \
        AddTo(dict, pageClone, callback);                                                                    \
    }                                                                                                        \
    void PageSwitchScript::Remove##Kind##Callback(ObjRef pageClone, const CallbackType& callback)            \
    {                                                                                                        \
        RemoveFrom(dict, pageClone, callback);                                                               \
    }

// PageReady is asked before a request waits its turn. The Activate and Deactivate kinds run before
// the slide and the AfterAnimation kinds after it, while the WaitFor kinds are polled in between
// to hold it back. The first page has no slide and gets only PageReady and the two activation
// kinds.
KWO_PAGE_SWITCH_CALLBACKS(ActivatePage, OnPageSwitchCallback, mActivatePageDict)
KWO_PAGE_SWITCH_CALLBACKS(DeactivatePage, OnPageSwitchCallback, mDeactivatePageDict)
KWO_PAGE_SWITCH_CALLBACKS(ActivatePageAfterAnimation, OnPageSwitchCallback, mActivatePageAfterAniDict)
KWO_PAGE_SWITCH_CALLBACKS(DeactivatePageAfterAnimation, OnPageSwitchCallback, mDeactivatePageAfterAniDict)
KWO_PAGE_SWITCH_CALLBACKS(WaitForActivatedPage, OnPageSwitchRequestCallback, mWaitForActivatedPageDict)
KWO_PAGE_SWITCH_CALLBACKS(WaitForDeactivatedPage, OnPageSwitchRequestCallback, mWaitForDeactivatedPageDict)
KWO_PAGE_SWITCH_CALLBACKS(PageReady, OnPageSwitchRequestCallback, mPageReadyDict)

#undef KWO_PAGE_SWITCH_CALLBACKS

void PageSwitchScript::ForgetCallbacks(ObjRef pageClone)
{
    // A new kind of callback needs its map erased here too, or its entries outlive the clone they
    // are keyed by.
    mActivatePageDict.erase(pageClone);
    mDeactivatePageDict.erase(pageClone);
    mActivatePageAfterAniDict.erase(pageClone);
    mDeactivatePageAfterAniDict.erase(pageClone);
    mWaitForActivatedPageDict.erase(pageClone);
    mWaitForDeactivatedPageDict.erase(pageClone);
    mPageReadyDict.erase(pageClone);
}

// ---- stack editing ----

void PageSwitchScript::EraseHistory(ObjRef page)
{
    std::erase(mHistoryList, page);
}

void PageSwitchScript::SetPreviousPage(ObjRef previousPage)
{
    if (!previousPage || mHistoryList.empty() || previousPage == CurrentPage())
        return;
    if (mHistoryList.size() >= 2 && mHistoryList[mHistoryList.size() - 2] == previousPage)
        return;
    // BackCoR only looks clones up and never makes them, so the clone must exist before the page
    // enters the history.
    const ObjRef clone = CreatePageClone(previousPage, false);
    SetActive(clone, ActiveInBackground(previousPage));
    // Goes in directly below the current page: A, C with B given becomes A, B, C, so the next Back
    // leads to B. The test for an empty history above keeps end() - 1 valid.
    mHistoryList.insert(mHistoryList.end() - 1, previousPage);
}

// Takes the page by value, and must: RemoveAllPages() passes references into the very containers
// that are erased from here. Settings go along with the clone, so a page used again later starts
// with none. If the current page is removed, nothing is activated in its place.
void PageSwitchScript::RemovePage(ObjRef page)
{
    // Tests the slot only, so a page whose template is already destroyed can still be cleaned up.
    if (page.Slot() == 0)
        return;
    auto it = mPagesDict.find(page);
    if (it != mPagesDict.end()) {
        const ObjRef clone = it->second;
        ForgetCallbacks(clone);
        mPagesDict.erase(it);
        if (clone)
            platform::Destroy(clone);
    }
    EraseHistory(page);
    mActiveInBackgroundDict.erase(page);
    mRemoveFromHistoryDict.erase(page);
    mRemovePageDict.erase(page);
    mBackRemovePageDict.erase(page);
    mHiddenPagePosDict.erase(page);
}

void PageSwitchScript::RemoveFromHistory(ObjRef page)
{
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
        // Works from the top down, leaving the current page alone unless asked. With A, B, C, D
        // and toPage B, C is removed, leaving A, B, D. Including toPage leaves A, D; including
        // only the current page leaves A, B.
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
    if (onlyInHistoryFlag) {
        // Pages that have a clone but no history entry, such as those made by InstantiatePage(),
        // survive this variant.
        while (!mHistoryList.empty())
            RemovePage(mHistoryList.front());
        return;
    }
    // Goes by clones, so it also reaches pages outside the history. Settings of a page that has
    // neither a clone nor a removal of its own stay in their maps.
    while (!mPagesDict.empty())
        RemovePage(mPagesDict.begin()->first);
}

} // namespace kwo
