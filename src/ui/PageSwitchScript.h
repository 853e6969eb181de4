// The page switcher: shows one page at a time, keeps the history of pages
// the user came through, and slides the old page out and the new one in.
//
// A page is a template object of the scene; the switcher shows a page clone,
// made on first use under PageCloneParentObj and kept for reuse until it is
// removed. When a clone is made the switcher sends it "OnPageSwitchAwake"
// with a Ref<PageSwitchScript> to itself as argument; the page answers by
// registering its callbacks, keyed by its clone:
//
//   void MyPageScript::OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss)
//   {
//       if (pss)
//           pss->AddActivatePageCallback(this, &MyPageScript::OnPageActive);
//   }
//
// Requests (Switch, Back, BackTo and their ...AndRemove forms) are tasks on
// the switcher's own scheduler, served one at a time in arrival order; each
// returns whether its task is still running after its first step. Per-page
// settings are keyed by the page template, callbacks by the page clone. The
// stack-editing operations (SetPreviousPage, RemovePage, ...) act at once.
#pragma once

#include "platform/base/PerApp.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"
#include "ui/PageSwitchCallback.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace kwo {

class PageSwitchScript : public platform::Behaviour<PageSwitchScript> {
public:
    using ObjRef = platform::Ref<platform::GameObject>;
    using Vector3 = platform::Vector3;

    // ---- set in the scene (before the object first becomes active, e.g.
    // inside a Scene::LoadScope: the flag is read at creation) ----
    bool MainSwitcherFlag = false;
    Vector3 VisiblePagePosition{};
    Vector3 HiddenPagePosition{};
    ObjRef PageCloneParentObj;
    // Switched on during a slide so that no touch reaches the pages; may be none.
    ObjRef TouchBlocker;

    PageSwitchScript();

    // The current app's switcher whose MainSwitcherFlag was set at creation
    // (the latest one), or null.
    static PageSwitchScript* MainSwitcher();

    // ---- requests ----
    // ifCurrentPageClone, when given, makes the request apply only while
    // that clone is the current page's clone; forceFlag skips the slide.
    bool Switch(ObjRef newPage, ObjRef ifCurrentPageClone = {}, bool forceFlag = false);
    bool SwitchAndRemove(ObjRef newPage, ObjRef ifCurrentPageClone = {}, bool forceFlag = false);
    bool Back(ObjRef ifCurrentPageClone = {}, bool forceFlag = false);
    bool BackAndRemove(ObjRef ifCurrentPageClone = {}, bool forceFlag = false);
    bool BackTo(ObjRef page, ObjRef ifCurrentPageClone = {}, bool forceFlag = false);
    bool BackToAndRemove(ObjRef page, ObjRef ifCurrentPageClone = {}, bool forceFlag = false);

    // ---- per-page settings (keyed by page) ----
    void SetActiveInBackground(ObjRef page, bool activeFlag, bool createPageCloneFlag);
    void SetRemoveFromHistory(ObjRef page, bool removeFlag);
    void SetRemovePage(ObjRef page, bool removeFlag);
    void SetBackRemovePage(ObjRef page, bool removeFlag);
    void SetHiddenPagePosition(ObjRef page, Vector3 position);

    // ---- callbacks (keyed by page clone) ----
    void AddActivatePageCallback(ObjRef pageClone, const OnPageSwitchCallback& callback);
    // The page script's handler, for the clone the script sits on.
    template <class T> void AddActivatePageCallback(T* pageScript, void (T::*handler)(PageSwitchScript&))
    {
        AddActivatePageCallback(ObjRef(&pageScript->GetGameObject()),
            OnPageSwitchCallback::Bind(platform::Ref<T>(pageScript), handler));
    }
    void RemoveActivatePageCallback(ObjRef pageClone, const OnPageSwitchCallback& callback);
    void AddDeactivatePageCallback(ObjRef pageClone, const OnPageSwitchCallback& callback);
    void RemoveDeactivatePageCallback(ObjRef pageClone, const OnPageSwitchCallback& callback);
    void AddActivatePageAfterAnimationCallback(ObjRef pageClone, const OnPageSwitchCallback& callback);
    void RemoveActivatePageAfterAnimationCallback(ObjRef pageClone, const OnPageSwitchCallback& callback);
    void AddDeactivatePageAfterAnimationCallback(ObjRef pageClone, const OnPageSwitchCallback& callback);
    void RemoveDeactivatePageAfterAnimationCallback(ObjRef pageClone, const OnPageSwitchCallback& callback);
    void AddWaitForActivatedPageCallback(ObjRef pageClone, const OnPageSwitchRequestCallback& callback);
    void RemoveWaitForActivatedPageCallback(ObjRef pageClone, const OnPageSwitchRequestCallback& callback);
    void AddWaitForDeactivatedPageCallback(ObjRef pageClone, const OnPageSwitchRequestCallback& callback);
    void RemoveWaitForDeactivatedPageCallback(ObjRef pageClone, const OnPageSwitchRequestCallback& callback);
    void AddPageReadyCallback(ObjRef pageClone, const OnPageSwitchRequestCallback& callback);
    void RemovePageReadyCallback(ObjRef pageClone, const OnPageSwitchRequestCallback& callback);

    // ---- queries ----
    ObjRef CurrentPage() const;
    ObjRef CurrentPageClone() const;
    ObjRef PreviousPage() const { return mPrevPage; }
    bool IsBackPossible() const { return mHistoryList.size() > 1; }
    bool IsSwitched() const { return !mCorBusyFlag && mCorWaitingCounter == 0; }
    bool IsPageError() const { return mPageErrorFlag; }
    ObjRef GetPageClone(ObjRef page) const;
    ObjRef GetPage(ObjRef pageClone) const;
    std::unordered_map<ObjRef, ObjRef> GetPagesList() const { return mPagesDict; }
    int32_t CorWaitingCounter() const { return mCorWaitingCounter; }
    // The history, bottom first; the last entry is the current page.
    const std::vector<ObjRef>& HistoryList() const { return mHistoryList; }

    // ---- stack editing (immediate, not queued behind requests) ----
    ObjRef InstantiatePage(ObjRef page);
    // Makes Back from the current page lead to previousPage.
    void SetPreviousPage(ObjRef previousPage);
    // Forgets a page entirely: its clone is destroyed, its callbacks and settings dropped.
    void RemovePage(ObjRef page);
    void RemoveFromHistory(ObjRef page);
    void RemovePageTo(ObjRef toPage, bool includeToPageFlag, bool includeCurrentPageFlag);
    void RemoveAllPages(bool onlyInHistoryFlag);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    // A copied switcher takes the scene fields only; pages, history and
    // callbacks belong to the original, and the copy gets its own scheduler.
    KWO_SCENE_FIELDS(PageSwitchScript, platform::Component, MainSwitcherFlag, VisiblePagePosition,
        HiddenPagePosition, PageCloneParentObj, TouchBlocker)
    KWO_STATE_REFS(PageSwitchScript, mPrevPage)

protected:
    virtual CorRunner SwitchAnimationCoR(
        ObjRef oldPageClone, ObjRef newPageClone, bool backFlag, bool forceFlag);
    virtual Vector3 GetHiddenPageClonePosition(ObjRef pageClone) const;
    virtual OnPageSwitchRequestCallback GetWaitForActivatedPageCallback(ObjRef newPageClone) const;
    virtual OnPageSwitchRequestCallback GetWaitForDeactivatedPageCallback(ObjRef oldPageClone) const;

    // Helpers for the slide of a derived switcher.
    void SetTouchBlocker(bool activeFlag);
    static void SetLocalX(ObjRef obj, Vector3 noted, float x);
    static Vector3 LocalPositionOf(ObjRef obj);

    OwnedScheduler mCors;
    CorpPtr mAniCorp;

private:
    // Keeps the busy flag and the waiting counter true to the request tasks
    // even when a task ends early: stopped, or ended by an exception in a
    // page's callback. Otherwise the switcher would refuse every later request.
    class BusyScope;
    class WaitScope;

    ObjRef CreatePageClone(ObjRef page, bool visibleFlag);
    CorRunner SwitchCoR(ObjRef newPage, bool removePageFlag, ObjRef ifCurrentPageClone, bool forceFlag);
    CorRunner BackCoR(bool removePageFlag, ObjRef destPage, ObjRef ifCurrentPageClone, bool forceFlag);
    bool StartRequest(CoroutineBody body);
    bool IsOtherThanCurrentClone(ObjRef ifCurrentPageClone) const;
    bool ActiveInBackground(ObjRef page) const;
    static bool FlagOf(const std::unordered_map<ObjRef, bool>& dict, ObjRef page);
    static void SetActive(ObjRef obj, bool activeFlag);
    void CallCallback(const std::unordered_map<ObjRef, OnPageSwitchCallback>& dict, ObjRef pageClone);
    bool IsRefusedByPageReady(ObjRef pageClone);
    // Drops every callback registered for the clone.
    void ForgetCallbacks(ObjRef pageClone);
    // The deactivate and activate callbacks, then the slide task (to wait for).
    CorpPtr StartSlide(ObjRef oldPageClone, ObjRef newPageClone, bool backFlag, bool forceFlag);
    // The after-animation callbacks, once the slide has ended.
    void EndSlide(ObjRef oldPageClone, ObjRef newPageClone);
    // A wait callback is given and answers "wait".
    bool AsksToWait(const OnPageSwitchRequestCallback& wait);
    void EraseHistory(ObjRef page);

    static inline platform::PerApp<platform::Ref<PageSwitchScript>> msMainSwitcherInstance;

    std::unordered_map<ObjRef, ObjRef> mPagesDict;
    std::vector<ObjRef> mHistoryList;
    std::unordered_map<ObjRef, bool> mActiveInBackgroundDict;
    std::unordered_map<ObjRef, bool> mRemoveFromHistoryDict;
    std::unordered_map<ObjRef, bool> mRemovePageDict;
    std::unordered_map<ObjRef, bool> mBackRemovePageDict;
    std::unordered_map<ObjRef, Vector3> mHiddenPagePosDict;
    std::unordered_map<ObjRef, OnPageSwitchCallback> mActivatePageDict;
    std::unordered_map<ObjRef, OnPageSwitchCallback> mDeactivatePageDict;
    std::unordered_map<ObjRef, OnPageSwitchCallback> mActivatePageAfterAniDict;
    std::unordered_map<ObjRef, OnPageSwitchCallback> mDeactivatePageAfterAniDict;
    std::unordered_map<ObjRef, OnPageSwitchRequestCallback> mWaitForActivatedPageDict;
    std::unordered_map<ObjRef, OnPageSwitchRequestCallback> mWaitForDeactivatedPageDict;
    std::unordered_map<ObjRef, OnPageSwitchRequestCallback> mPageReadyDict;
    bool mCorBusyFlag = false;
    int32_t mCorWaitingCounter = 0;
    ObjRef mPrevPage;
    bool mPageErrorFlag = false;
};

} // namespace kwo
