/*
 * Checks how a singleton component registers, refuses a second copy and stays reachable while
 * others depend on it, using a bare subclass and one dependant. The registered pointer is static
 * and can outlive a scene, so each test must end with it null, which TearDown checks once the
 * scene is gone. Objects are created and destroyed while a Scope makes the test's scene current.
 */
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "util/BaseSingletonScript.h"

#include <gtest/gtest.h>

#include <memory>

namespace kwo::test {
namespace {

class Solo : public BaseSingletonScript<Solo> { };
// Stands for a page that still needs Solo while the scene is torn down.
class SoloUser : public platform::Behaviour<SoloUser> {
public:
    void Awake() override { Solo::SetDependency(); }
    void OnDestroy() override
    {
        // Read before the release: that release may be the last one, after which the pointer is
        // null and the flag would be false.
        msSawInstance = Solo::Instance() != nullptr;
        Solo::ReleaseDependency();
    }
    // Static, because the component itself is gone when the test reads the result.
    static inline bool msSawInstance = false;
};

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override { mScene = std::make_unique<platform::Scene>(); }
    void TearDown() override
    {
        platform::Scene::Scope current(*mScene);
        // Destroyed here and not left to the member's destructor, so the check below runs after
        // the components' OnDestroy.
        mScene.reset();
        EXPECT_EQ(Solo::Instance(), nullptr);
    }
    std::unique_ptr<platform::Scene> mScene;
};

TEST_F(SingletonTest, SecondInstanceIsRefusedAndDestroyed)
{
    platform::Scene::Scope current(*mScene);
    struct Case {
        const char* name;
        bool destroyWholeObject;
        bool objectSurvives;
    };
    const Case cases[] = {{"only the component", false, true}, {"the whole object", true, false}};
    auto first = platform::GameObject::Create("First");
    Solo* registered = first->AddComponent<Solo>();
    ASSERT_EQ(Solo::Instance(), registered);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto second = platform::GameObject::Create("Second");
        // Built by hand instead of with AddComponent, so the flag is already set when the
        // component joins the object. The unique_ptr hands over ownership; afterwards only the
        // tracking Ref may be asked whether it still lives.
        auto* extra = new Solo();
        extra->DestroyWholeObjectFlag = c.destroyWholeObject;
        platform::Ref<Solo> newcomer(
            static_cast<Solo*>(second->AttachComponent(std::unique_ptr<Solo>(extra))));
        // Carries out the pending destruction now, without stepping a frame.
        mScene->FlushDestroyed();
        EXPECT_EQ(Solo::Instance(), registered);
        EXPECT_FALSE(newcomer);
        EXPECT_EQ(static_cast<bool>(second), c.objectSurvives);
        if (second)
            platform::DestroyImmediate(second);
    }
}

TEST_F(SingletonTest, DependantsKeepTheInstanceReachableUntilTheirLastRelease)
{
    platform::Scene::Scope current(*mScene);
    auto obj = platform::GameObject::Create("Solo");
    obj->AddComponent<Solo>();
    Solo::SetDependency();
    Solo::SetDependency();
    ASSERT_EQ(Solo::Instance()->DependencyCounter(), 2);

    Solo* instance = Solo::Instance();
    Solo::ReleaseDependency();
    EXPECT_EQ(Solo::Instance(), instance) << "not being destroyed: a release does not unregister";

    // Destruction begins while one dependant still holds it.
    instance->OnDestroy();
    // The count went from 2 to 1 and OnDestroy leaves it there, so the pointer is kept. The next
    // release brings it to 0 and, with destruction begun, clears it.
    EXPECT_EQ(Solo::Instance(), instance);
    Solo::ReleaseDependency();
    EXPECT_EQ(Solo::Instance(), nullptr);
    Solo::ReleaseDependency(); // nothing registered: no effect, no crash
}

TEST_F(SingletonTest, SceneTearDownLetsDependantsReachTheInstanceAfterItsDestruction)
{
    {
        platform::Scene::Scope current(*mScene);
        // Components are destroyed in their order: the singleton before its user.
        auto obj = platform::GameObject::Create("Solo");
        obj->AddComponent<Solo>();
        obj->AddComponent<SoloUser>();
    }
    ASSERT_NE(Solo::Instance(), nullptr);
    SoloUser::msSawInstance = false;
    {
        platform::Scene::Scope current(*mScene);
        mScene.reset();
    }
    EXPECT_TRUE(SoloUser::msSawInstance);
    EXPECT_EQ(Solo::Instance(), nullptr);
    // TearDown dereferences mScene, so the test must leave a scene behind.
    mScene = std::make_unique<platform::Scene>();
}

TEST_F(SingletonTest, DestroyedWithoutDependantsUnregistersAtOnce)
{
    platform::Scene::Scope current(*mScene);
    auto obj = platform::GameObject::Create("Solo");
    obj->AddComponent<Solo>();
    platform::DestroyImmediate(obj);
    EXPECT_EQ(Solo::Instance(), nullptr);
    // A new instance may register after the old one is gone.
    auto again = platform::GameObject::Create("Again");
    Solo* fresh = again->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), fresh);
}

} // namespace
} // namespace kwo::test
