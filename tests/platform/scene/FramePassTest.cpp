// Frame passes walk only the components that take part in them, and the
// scene finds components by type through a learned table instead of a cast
// per component. Faults these invite: a component that rests never being
// woken, a pass running in an order other than the tree's after a move or
// with more components on an object than it has children, a
// type lookup that answers for the wrong class or a wrong base offset.
#include "Recorder.h"

#include <gtest/gtest.h>

namespace kwo::platform::test {
namespace {

using Lines = std::vector<std::string>;

// Updates only while it has work; `work` frames of it, then it rests.
class Worker : public Behaviour<Worker> {
public:
    Worker(Journal& j, std::string tag)
        : mJournal(&j)
        , mTag(std::move(tag))
    {
    }
    void Give(int frames)
    {
        mWork = frames;
        SetPassResting(kPassUpdate, false);
    }
    void Update() override
    {
        mJournal->Add(mTag + ".Update");
        if (--mWork <= 0)
            SetPassResting(kPassUpdate, true);
    }

private:
    Journal* mJournal;
    std::string mTag;
    int mWork = 1;
};

TEST(FramePass, RestingComponentIsSkippedUntilWoken)
{
    Journal j;
    Scene scene;
    auto go = GameObject::Create("W");
    auto* w = go->AddComponent<Worker>(j, "w");
    for (int i = 0; i < 4; ++i)
        StepFrame(scene);
    EXPECT_EQ(j.lines, (Lines{"w.Update"}));
    j.Clear();
    w->Give(2);
    for (int i = 0; i < 4; ++i)
        StepFrame(scene);
    EXPECT_EQ(j.lines, (Lines{"w.Update", "w.Update"}));

    // Rest is kept through a disable and a copy, and so is waking.
    j.Clear();
    go->SetActive(false);
    go->SetActive(true);
    StepFrame(scene);
    EXPECT_TRUE(j.lines.empty());
    w->Give(1);
    ASSERT_TRUE(Instantiate(go));
    StepFrame(scene);
    EXPECT_EQ(j.lines, (Lines{"w.Update", "w.Update"}));
}

TEST(FramePass, PassesFollowTheTreeAfterMovesAndSkipWhatDoesNotTakePart)
{
    Journal j;
    Scene scene;
    auto a = GameObject::Create("A");
    auto b = GameObject::Create("B");
    auto c = GameObject::Create("C", a);
    a->AddComponent<Recorder>(j, "a");
    b->AddComponent<Recorder>(j, "b");
    c->AddComponent<Recorder>(j, "c");
    StepFrame(scene);
    j.Clear();
    auto updates = [&] {
        Lines out;
        for (const auto& line : j.lines)
            if (line.ends_with(".Update"))
                out.push_back(line);
        j.Clear();
        return out;
    };
    StepFrame(scene);
    EXPECT_EQ(updates(), (Lines{"a.Update", "c.Update", "b.Update"}));
    c->GetTransform().SetParent(&b->GetTransform());
    StepFrame(scene);
    EXPECT_EQ(updates(), (Lines{"a.Update", "b.Update", "c.Update"}));
    b->GetTransform().SetAsFirstSibling();
    StepFrame(scene);
    EXPECT_EQ(updates(), (Lines{"b.Update", "c.Update", "a.Update"}));
    b->SetActive(false);
    StepFrame(scene);
    EXPECT_EQ(updates(), (Lines{"a.Update"}));

    // An object's components all come before its children, however many
    // it has: a page with several scripts runs them before its buttons.
    b->SetActive(true);
    for (const char* tag : {"a2", "a3", "a4"})
        a->AddComponent<Recorder>(j, tag);
    auto d = GameObject::Create("D", a);
    d->AddComponent<Recorder>(j, "d");
    StepFrame(scene);
    j.Clear();
    StepFrame(scene);
    EXPECT_EQ(updates(),
        (Lines{"b.Update", "c.Update", "a.Update", "a2.Update", "a3.Update", "a4.Update", "d.Update"}));
}

struct IPing {
    virtual ~IPing() = default;
    virtual int Ping() const = 0;
};
struct IPong {
    virtual ~IPong() = default;
    virtual int Pong() const = 0;
};
// The interfaces sit at different offsets in the two classes.
class PingFirst : public Behaviour<PingFirst>, public IPing, public IPong {
public:
    int Ping() const override { return 1; }
    int Pong() const override { return 2; }
};
class PongFirst : public Behaviour<PongFirst>, public IPong, public IPing {
public:
    int Ping() const override { return 3; }
    int Pong() const override { return 4; }
    double mPadding = 0.0;
};
class Plain : public Behaviour<Plain> { };

TEST(FramePass, LookupByTypeFindsBasesAtEachClassesOwnOffset)
{
    Scene scene;
    auto go = GameObject::Create("Mixed");
    auto* plain = go->AddComponent<Plain>();
    auto* pingFirst = go->AddComponent<PingFirst>();
    auto* pongFirst = go->AddComponent<PongFirst>();
    // Twice: the second answer comes from what the first one learned.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(go->GetComponent<IPing>(), static_cast<IPing*>(pingFirst));
        EXPECT_EQ(go->GetComponent<Plain>(), plain);
        const auto pings = go->GetComponents<IPing>();
        ASSERT_EQ(pings.size(), 2u);
        EXPECT_EQ(pings[0]->Ping(), 1);
        EXPECT_EQ(pings[1]->Ping(), 3);
        const auto pongs = go->GetComponents<IPong>();
        ASSERT_EQ(pongs.size(), 2u);
        EXPECT_EQ(pongs[0]->Pong(), 2);
        EXPECT_EQ(pongs[1]->Pong(), 4);
        EXPECT_EQ(plain->As<IPing>(), nullptr);
        EXPECT_EQ(pongFirst->As<PingFirst>(), nullptr);
    }
}

} // namespace
} // namespace kwo::platform::test
