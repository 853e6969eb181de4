/*
 * Exercises Instantiate on a small page tree. The fixture builds an inactive template whose Page
 * holds references both into its own tree and out of it, and the tests copy that template under a
 * second parent. They compare copy and template: inner references must land on the copied objects,
 * outer ones must stay, and Awake must already see the redirected fields. The last test covers
 * components that are left out of a copy and inputs that are already destroyed.
 */
#include "Recorder.h"

#include <gtest/gtest.h>

namespace kwo::platform::test {
namespace {

class Label : public Behaviour<Label> {
public:
    std::string text;
};

// A page as the page switcher copies it: a field that points at its own
// error label, one that points outside the page, and a list of rows.
class Page : public Behaviour<Page> {
public:
    Ref<Label> mError;
    Ref<GameObject> mOutside;
    std::vector<Ref<GameObject>> mRows;
    Ref<Label> seenInAwake;
    // Keeps what mError pointed at when Awake ran. If fields were redirected only after Awake,
    // this would show the template's label.
    void Awake() override { seenInAwake = mError; }
    // seenInAwake goes in the state list below, not in this one, so a copy starts with it empty
    // and a value found there was written by the copy's own Awake.
    KWO_SCENE_FIELDS(Page, Component, mError, mOutside, mRows)
    KWO_STATE_REFS(Page, seenInAwake)
};

class NotCopyable : public Behaviour<NotCopyable> {
public:
    NotCopyable() = default;
    // With the copy constructor deleted, Instantiate has no way to duplicate this type, so a
    // copied object is expected to come without it.
    NotCopyable(const NotCopyable&) = delete;
};

// Forgot Behaviour<Special, Label>: Clone() would make a plain Label.
class Special : public Label {
public:
    int extra = 1;
};

class Holder : public Behaviour<Holder> {
public:
    Ref<Special> mSpecial;
    KWO_SCENE_FIELDS(Holder, Component, mSpecial)
};

struct PageFixture {
    // Declared first, so the scene exists before the initializers below create objects and is
    // destroyed after the handles to them.
    Scene scene;
    Ref<GameObject> outside = GameObject::Create("Header");
    Ref<GameObject> pages = GameObject::Create("Pages");
    Ref<GameObject> clones = GameObject::Create("Clones");
    Ref<GameObject> tmpl;
    Page* page = nullptr;
    Label* error = nullptr;

    PageFixture()
    {
        tmpl = GameObject::Create("LoginPage", pages);
        // Switched off before any component is added; on an active object Page's Awake would run
        // inside AddComponent, before mError is set.
        tmpl->SetActive(false);
        tmpl->GetTransform().SetLocalPosition({3.f, 4.f, 5.f});
        tmpl->SetLayer(5);
        auto err = GameObject::Create("Error", tmpl);
        err->GetTransform().SetLocalScale({2.f, 2.f, 1.f});
        error = err->AddComponent<Label>();
        error->text = "Passwort falsch";
        page = tmpl->AddComponent<Page>();
        page->mError = error;
        page->mOutside = outside;
        // One row inside the tree and one outside it, so the list is checked element by element
        // for both outcomes.
        page->mRows = {err, outside};
    }
};

TEST(Instantiate, CopiesTreeAndRedirectsInnerReferencesBeforeAwake)
{
    PageFixture f;
    // Moves the new parent off the origin: a copy that kept its world position would end up with a
    // local x of 3 - 100 = -97 instead of 3.
    f.clones->GetTransform().SetLocalPosition({100.f, 0.f, 0.f});
    Ref<GameObject> copy = Instantiate(f.tmpl, f.clones);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Name(), "LoginPage(Clone)");
    EXPECT_EQ(copy->GetTransform().Parent(), &f.clones->GetTransform());
    EXPECT_EQ(copy->GetTransform().LocalPosition(), (Vector3{3.f, 4.f, 5.f})) << "local values are kept";
    EXPECT_EQ(copy->Layer(), 5);
    EXPECT_FALSE(copy->ActiveSelf()) << "a copy of an inactive template stays inactive";

    Page* p = copy->GetComponent<Page>();
    ASSERT_NE(p, nullptr);
    Ref<GameObject> copiedError = copy->Find("Error");
    ASSERT_TRUE(copiedError);
    EXPECT_EQ(copiedError->GetTransform().LocalScale(), (Vector3{2.f, 2.f, 1.f}));
    EXPECT_EQ(p->mError.Get(), copiedError->GetComponent<Label>());
    EXPECT_EQ(p->mError->text, "Passwort falsch");
    EXPECT_EQ(p->mOutside, f.outside) << "references outside the tree stay";
    ASSERT_EQ(p->mRows.size(), 2u);
    EXPECT_EQ(p->mRows[0], copiedError);
    EXPECT_EQ(p->mRows[1], f.outside);
    EXPECT_EQ(f.page->mError.Get(), f.error) << "the original is untouched";

    EXPECT_FALSE(p->seenInAwake) << "no Awake while the copy is inactive";
    copy->SetActive(true);
    EXPECT_EQ(p->seenInAwake.Get(), copiedError->GetComponent<Label>());
}

TEST(Instantiate, ActiveOriginalGetsAwakeWithRedirectedFields)
{
    PageFixture f;
    // Wakes the template first, so its own seenInAwake holds the template's label. The copy is
    // active from the start and wakes inside Instantiate, where it must find its own label.
    f.tmpl->SetActive(true);
    Ref<GameObject> copy = Instantiate(f.tmpl, f.clones);
    Page* p = copy->GetComponent<Page>();
    EXPECT_EQ(p->seenInAwake.Get(), copy->Find("Error")->GetComponent<Label>());
}

TEST(Instantiate, ComponentFormReturnsTheCopiedCounterpart)
{
    PageFixture f;
    Page* copied = Instantiate(f.page, f.clones);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, f.page);
    EXPECT_EQ(copied->GetGameObject().GetTransform().Parent(), &f.clones->GetTransform());
}

TEST(Instantiate, RefusesGoneInputsAndSkipsUncopyableComponents)
{
    PageFixture f;
    f.tmpl->AddComponent<NotCopyable>();
    Special* special = f.tmpl->AddComponent<Special>();
    f.tmpl->AddComponent<Holder>()->mSpecial = special;
    // Drops log output while copies are refused and components skipped. The sink is set for the
    // whole program, so the end of the test replaces it again.
    Log::SetSink([](LogLevel, std::string_view) {});
    Ref<GameObject> copy = Instantiate(f.tmpl, f.clones);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetComponent<NotCopyable>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Special>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Holder>()->mSpecial.Get(), special)
        << "a Ref<Special> must never be pointed at a sliced copy";
    // A component that cannot be copied does not cost the object its others.
    EXPECT_NE(copy->GetComponent<Page>(), nullptr);

    Ref<GameObject> gone = GameObject::Create("Gone");
    // From here gone refers to a destroyed object. As the original it yields an empty Ref, and as
    // the parent it must do the same rather than leave the copy at the top level.
    DestroyImmediate(gone);
    EXPECT_FALSE(Instantiate(gone, f.clones));
    EXPECT_FALSE(Instantiate(f.tmpl, gone)) << "a destroyed parent is not taken as 'no parent'";
    Log::SetSink({});
}

} // namespace
} // namespace kwo::platform::test
