// A small scene for the page switcher tests: a switcher with a clone parent
// and a touch blocker, and inactive page templates A..E that log every
// switcher callback they receive.
#pragma once

#include "platform/base/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "ui/Messages.h"
#include "ui/PageSwitchScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kwo::ui_test {

using platform::GameObject;
using platform::Ref;
using platform::Vector3;

inline std::vector<std::string>& EventLog()
{
    static std::vector<std::string> log;
    return log;
}

// Follows the page convention: on "OnPageSwitchAwake" it registers its four
// notifications with the switcher, keyed by its own clone.
class ProbePageScript : public platform::Behaviour<ProbePageScript> {
public:
    std::string Label;
    int AwakeCount = 0;

    static void RegisterMessages(platform::MessageTable<ProbePageScript>& t)
    {
        t.Add(msg::OnPageSwitchAwake, &ProbePageScript::OnPageSwitchAwake);
    }

    void OnPageSwitchAwake(Ref<PageSwitchScript> pss)
    {
        ++AwakeCount;
        EventLog().push_back(Label + ".awake");
        const Ref<GameObject> clone(&GetGameObject());
        const Ref<ProbePageScript> self(this);
        pss->AddActivatePageCallback(clone, OnPageSwitchCallback::Bind(self, &ProbePageScript::OnActive));
        pss->AddDeactivatePageCallback(clone, OnPageSwitchCallback::Bind(self, &ProbePageScript::OnInactive));
        pss->AddActivatePageAfterAnimationCallback(
            clone, OnPageSwitchCallback::Bind(self, &ProbePageScript::OnActiveAfter));
        pss->AddDeactivatePageAfterAnimationCallback(
            clone, OnPageSwitchCallback::Bind(self, &ProbePageScript::OnInactiveAfter));
    }
    void OnActive(PageSwitchScript&) { EventLog().push_back(Label + ".act"); }
    void OnInactive(PageSwitchScript&) { EventLog().push_back(Label + ".deact"); }
    void OnActiveAfter(PageSwitchScript&) { EventLog().push_back(Label + ".actAfter"); }
    void OnInactiveAfter(PageSwitchScript&) { EventLog().push_back(Label + ".deactAfter"); }
};

template <class Switcher = PageSwitchScript> class PageSwitchSceneTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.f / 60.f;
    static constexpr float kHiddenX = 1000.f;
    static constexpr float kPageY = 20.f;

    void SetUp() override
    {
        EventLog().clear();
        platform::Time::Reset();
        platform::Time::SetTimeScale(1.f);
        {
            platform::Scene::LoadScope load(mScene);
            Build();
        }
        // A first frame starts the components and sets the frame delta the slides read.
        Step();
    }

    void Build()
    {
        mSwitcherObj = GameObject::Create("Switcher");
        mClones = GameObject::Create("Pages", mSwitcherObj);
        mBlocker = GameObject::Create("TouchBlocker", mSwitcherObj);
        mBlocker->SetActive(false);
        const Ref<GameObject> templates = GameObject::Create("Templates");
        for (const char* name : {"A", "B", "C", "D", "E"}) {
            Ref<GameObject> page = GameObject::Create(name, templates);
            page->SetActive(false);
            page->AddComponent<ProbePageScript>()->Label = name;
            mPages.push_back(page);
        }
        mPss = mSwitcherObj->AddComponent<Switcher>();
        mPss->MainSwitcherFlag = true;
        mPss->VisiblePagePosition = Vector3{0.f, kPageY, 0.f};
        mPss->HiddenPagePosition = Vector3{kHiddenX, kPageY, 0.f};
        mPss->PageCloneParentObj = mClones;
        mPss->TouchBlocker = mBlocker;
    }

    void TearDown() override { platform::Time::Reset(); }

    // One frame: frame timing, then every component's per-frame handler, then
    // the destruction queued during it.
    void Step(int frames = 1, float dt = kDt)
    {
        for (int i = 0; i < frames; ++i) {
            platform::Time::BeginFrame(dt);
            mScene.RunUpdate();
        }
    }
    // Frames until no request is busy or waiting (at most limit).
    int StepUntilSwitched(int limit = 600)
    {
        int n = 0;
        while (!mPss->IsSwitched() && n < limit) {
            Step();
            ++n;
        }
        return n;
    }

    Ref<GameObject> Page(char name) const { return mPages[static_cast<size_t>(name - 'A')]; }
    Ref<GameObject> Clone(char name) const { return mPss->GetPageClone(Page(name)); }
    std::string History() const
    {
        std::string out;
        for (const Ref<GameObject>& page : mPss->HistoryList())
            out += page->Name();
        return out;
    }
    // Switches through the pages one by one, each slide run to its end.
    void Open(const std::string& names)
    {
        for (char c : names) {
            (void)mPss->Switch(Page(c));
            StepUntilSwitched();
        }
        EventLog().clear();
    }
    float X(char name) const { return Clone(name)->GetTransform().LocalPosition().x; }

    platform::Scene mScene;
    platform::Scene::Scope mScope{mScene};
    Ref<GameObject> mSwitcherObj, mClones, mBlocker;
    std::vector<Ref<GameObject>> mPages;
    Switcher* mPss = nullptr;
};

} // namespace kwo::ui_test
