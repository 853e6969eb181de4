// Components that write each lifecycle moment into a shared journal, so the
// tests can check order and absence of callbacks.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <functional>
#include <string>
#include <vector>

namespace kwo::platform::test {

// Shared by the recorders of a test, so the lines give the order across components, not just
// within one.
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
    void Clear() { lines.clear(); }
};

class Recorder : public Behaviour<Recorder> {
public:
    // Keeps only a pointer to the journal, which must outlive the component: OnDisable and
    // OnDestroy still write to it while a scene is torn down. That is why tests declare the
    // journal before the scene.
    Recorder(Journal& j, std::string tag)
        : mJournal(&j)
        , mTag(std::move(tag))
    {
    }
    void Awake() override
    {
        // The line is written before the hook runs, so whatever the hook sets off appears after
        // it.
        Note("Awake");
        Run(onAwake);
    }
    void Start() override { Note("Start"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override
    {
        Note("OnDisable");
        Run(onDisable);
    }
    void Update() override
    {
        Note("Update");
        Run(onUpdate);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDestroy() override
    {
        Note("OnDestroy");
        Run(onDestroy);
    }
    void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }

    std::function<void(Recorder&)> onAwake, onUpdate, onDisable, onDestroy;

private:
    void Note(const char* what) { mJournal->Add(mTag + "." + what); }
    void Run(const std::function<void(Recorder&)>& f)
    {
        if (f)
            f(*this);
    }
    Journal* mJournal;
    std::string mTag;
};

// One frame: updates, late updates, then removal of what Destroy has queued. No fixed updates are
// run.
inline void StepFrame(Scene& s)
{
    s.RunUpdate();
    s.RunLateUpdate();
    s.FlushDestroyed();
}

} // namespace kwo::platform::test
