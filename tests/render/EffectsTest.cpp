/*
 * Runs the fade, layer, render queue, network mark and clipping scripts in a headless scene and
 * checks their effect on materials, numbers and drawn pixels. Each test boots its own harness,
 * usually with the script under test in the scene, and lets time pass with Step. Calls that look
 * up an instance or change the scene are made inside a MakeCurrent scope. The clipping tests share
 * a fixture that draws a black square on white and measures how dark single pixels come out.
 */
#include "platform/harness/Harness.h"
#include "platform/harness/HarnessUi.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/LayerMask.h"
#include "platform/ui/UiRuntime.h"
#include "render/ClippingPanelScript.h"
#include "render/FadeInOut.h"
#include "render/LayerManagerScript.h"
#include "render/MarkNetworkViewScript.h"
#include "render/MaterialRenderQueueScript.h"

#include <gtest/gtest.h>

namespace kwo {
namespace {

using namespace platform;

TEST(FadeInOutTest, AFadeReachesItsTargetInItsTimeAndEndsEveryFade)
{
    Harness h;
    h.Boot([](Scene&) { GameObject::Create("Fader")->AddComponent<FadeInOut>(); });
    auto a = Material::Create();
    // Not white, so the check of red below can tell that the fade wrote its own colour.
    a->SetColor(Color::FromHex(0x1F5FAF));
    auto b = Material::Create();
    b->SetColor({1.f, 1.f, 1.f, 0.f});
    {
        auto scope = h.MakeCurrent();
        // The second argument is alpha per second: at 2, going from 1 to 0 takes half a second, or
        // 30 steps. The call returns the alpha the fade starts from.
        EXPECT_FLOAT_EQ(FadeInOut::Fade(a, 2.f, 0.f), 1.f);
        // A slow fade in that the first one's end stops half way.
        EXPECT_FLOAT_EQ(FadeInOut::Fade(b, 0.5f, 1.f), 0.f);
    }
    h.Step(15); // a quarter second at 60 frames a second
    EXPECT_NEAR(a->GetColor().a, 0.5f, 1e-4f);
    // The colour written is white with the alpha.
    EXPECT_EQ(a->GetColor().r, 1.f);
    // After 29 steps the alpha is 1 - 2 * 29 / 60, about 0.03, so only the thirtieth may end the
    // fade.
    h.Step(14);
    EXPECT_GT(a->GetColor().a, 0.f);
    h.Step(1);
    EXPECT_FLOAT_EQ(a->GetColor().a, 0.f);
    const float bAtEnd = b->GetColor().a;
    // Half a second at 0.5 a second gives 0.25, with one step of 0.5 / 60 allowed either way.
    EXPECT_NEAR(bAtEnd, 0.25f, 0.5f / 60.f + 1e-4f); // its last step may not have come
    // Long enough to take b to about 0.5 if its fade were still running.
    h.Step(30);
    EXPECT_FLOAT_EQ(b->GetColor().a, bAtEnd);
    auto scope = h.MakeCurrent();
    EXPECT_EQ(FadeInOut::Singleton()->RunningFades(), 0u);
}

TEST(FadeInOutTest, ACopyOfTheFaderNeitherRunsNorStopsTheOriginalsFades)
{
    Harness h;
    Ref<GameObject> fader;
    h.Boot([&](Scene&) {
        fader = GameObject::Create("Fader");
        fader->AddComponent<FadeInOut>();
    });
    auto m = Material::Create();
    Ref<GameObject> copy;
    {
        auto scope = h.MakeCurrent();
        // Copied before the fade starts, so both faders are in the scene when Fade has to pick the
        // original.
        copy = Instantiate(fader);
        ASSERT_TRUE(copy);
        FadeInOut::Fade(m, 2.f, 0.f);
    }
    // A copy ticking the original's tasks would have made this fade twice as fast.
    h.Step(15);
    EXPECT_NEAR(m->GetColor().a, 0.5f, 1e-4f);
    {
        auto scope = h.MakeCurrent();
        DestroyImmediate(copy);
        // Destroying the copy must neither clear the singleton nor end the fade it is running.
        EXPECT_EQ(FadeInOut::Singleton()->RunningFades(), 1u);
    }
    h.Step(15);
    EXPECT_FLOAT_EQ(m->GetColor().a, 0.f);
}

// With no fader in the scene, Fade returns 1 and leaves the material alone, and even a null
// material is accepted.
TEST(FadeInOutTest, WithoutAnInstanceNothingFades)
{
    Harness h;
    h.Boot([](Scene&) {});
    auto m = Material::Create();
    auto scope = h.MakeCurrent();
    EXPECT_FLOAT_EQ(FadeInOut::Fade(m, 2.f, 0.f), 1.f);
    EXPECT_FLOAT_EQ(FadeInOut::Fade(nullptr, 2.f, 0.f), 1.f);
    EXPECT_FLOAT_EQ(m->GetColor().a, 1.f);
}

TEST(LayerManagerScriptTest, NamesAndMasksOfTheLayers)
{
    Harness h;
    {
        auto scope = h.MakeCurrent();
        EXPECT_EQ(LayerManagerScript::GetLayerNr("UI"), -1); // no registry yet
        EXPECT_TRUE(LayerManagerScript::GetLayerNames().empty());
    }
    h.Boot([](Scene&) { GameObject::Create("Layers")->AddComponent<LayerManagerScript>(); });
    auto scope = h.MakeCurrent();
    struct Case {
        int nr;
        int32_t value;
    };
    // The value is 1 shifted by the number, which wraps at 32: 35 counts as 3 and gives 8, and 31
    // reaches the sign bit. A negative number is caught first, as wrapping would turn -1 into 31
    // instead of the empty mask.
    for (const Case& c : {Case{3, 8}, Case{-1, 0}, Case{0, 1}, Case{35, 8}, Case{31, INT32_MIN}}) {
        SCOPED_TRACE(c.nr);
        EXPECT_EQ(LayerManagerScript::GetLayerValue(c.nr), c.value);
    }
    EXPECT_EQ(LayerManagerScript::GetLayerNames().size(), 32u);
    EXPECT_EQ(LayerManagerScript::GetLayerNr("UI"), LayerMask::kUI);
    EXPECT_EQ(LayerManagerScript::GetLayerValue("UI"), 1 << LayerMask::kUI);
    EXPECT_EQ(LayerManagerScript::GetLayerNr(""), -1);
    EXPECT_EQ(LayerManagerScript::GetLayerNr("NoSuchLayer"), -1);
    // An unknown name becomes -1 and so ends as the empty mask, like -1 in the table above.
    EXPECT_EQ(LayerManagerScript::GetLayerValue("NoSuchLayer"), 0);
}

TEST(MaterialRenderQueueScriptTest, TheQueueHoldsWhileEnabledAndFallsBackToTheShadersOwn)
{
    Harness h;
    auto m = Material::Create("Unlit/Texture");
    // Read before booting, because the script overwrites the queue as soon as it runs.
    const int own = m->RenderQueue();
    MaterialRenderQueueScript* q = nullptr;
    h.Boot([&](Scene&) {
        q = GameObject::Create("Queue")->AddComponent<MaterialRenderQueueScript>();
        q->MaterialObj = m;
        q->QueueBase = MaterialRenderQueueScript::QueueType::TRANSPARENT;
        q->Depth = 5;
    });
    // The transparent base of 3000 plus the depth of 5.
    EXPECT_EQ(m->RenderQueue(), 3005);
    {
        auto scope = h.MakeCurrent();
        q->SetEnabled(false);
    }
    EXPECT_EQ(m->RenderQueue(), own);
    auto other = Material::Create();
    {
        auto scope = h.MakeCurrent();
        q->SetEnabled(true);
        // Swapped while the script is enabled and still holds m, so the next step has to hand m
        // its own queue back as well as set the new material's.
        q->MaterialObj = other;
    }
    h.Step();
    EXPECT_EQ(other->RenderQueue(), 3005);
    EXPECT_EQ(m->RenderQueue(), own);
    {
        auto scope = h.MakeCurrent();
        q->DefaultFlag = true;
        q->Apply();
    }
    // The default is the shader's own queue.
    EXPECT_EQ(other->RenderQueue(), Material::kTransparentQueue);
    // The flag is a request for one Apply, which clears it again.
    EXPECT_FALSE(q->DefaultFlag);
}

// Numbers run depth first: B, a child of A, comes before the root C, and being inactive does not
// take it out of the count.
TEST(MarkNetworkViewScriptTest, MarksAreNumberedInTheOrderOfTheScene)
{
    Harness h;
    std::vector<MarkNetworkViewScript*> marks;
    h.Boot([&](Scene&) {
        auto a = GameObject::Create("A");
        marks.push_back(a->AddComponent<MarkNetworkViewScript>());
        auto b = GameObject::Create("B", a);
        b->SetActive(false);
        marks.push_back(b->AddComponent<MarkNetworkViewScript>());
        marks.push_back(GameObject::Create("C")->AddComponent<MarkNetworkViewScript>());
    });
    auto scope = h.MakeCurrent();
    EXPECT_EQ(MarkNetworkViewScript::NumberAll(h.GetScene()), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(marks[static_cast<size_t>(i)]->Mark, i);
}

// A 200 x 200 phone whose world units are its pixels, centred, with a
// clipping panel at the centre.
class ClippingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AttachUi(h);
        h.Boot([&](Scene&) {
            auto cam = GameObject::Create("Camera");
            cam->GetTransform().SetLocalPosition({0.f, 0.f, -100.f});
            auto* c = cam->AddComponent<Camera>();
            // Half the height of the view: 200 units on 200 pixels makes one unit one pixel.
            c->SetOrthographicSize(100.f);
            c->SetNearClipPlane(0.f);
            mPanelObj = GameObject::Create("Panel");
            mPanel = mPanelObj->AddComponent<ClippingPanelScript>();
            mPanel->X = -50.f;
            mPanel->Y = -50.f;
            mPanel->Width = 100.f;
            mPanel->Height = 100.f;
            // The square reaches from -90 to 90 and the panel only from -50 to 50, so there is ink
            // outside the panel for the clipping to remove.
            mQuad = Quad("Inside", mPanelObj, 180.f);
        });
        h.Step();
    }
    MeshRenderer* Quad(const std::string& name, Ref<GameObject> parent, float side)
    {
        auto go = GameObject::Create(name, parent);
        const float s = side / 2.f;
        auto mesh = Mesh::Create();
        mesh->SetVertices({{-s, -s, 0.f}, {-s, s, 0.f}, {s, s, 0.f}, {s, -s, 0.f}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        go->AddComponent<MeshFilter>()->SetMesh(mesh);
        auto* r = go->AddComponent<MeshRenderer>();
        // Panels only fit renderers that use this shader, so with another one the square would
        // stay uncut.
        auto m = Material::Create(Material::kClipShader);
        m->SetColor(Color::Black());
        r->SetSharedMaterial(m);
        return r;
    }
    // Darkness 0..255 of a pixel at a world point.
    int Ink(float x, float y)
    {
        HarnessUi& ui = AttachUi(h);
        Renderer2D* r = ui.Renderer();
        ui.Runtime().SetRenderer(r);
        ui.Runtime().SetBackground(Color::White());
        ui.Runtime().RenderNow();
        // World y points up and pixel rows count down, so (45, -45) is read at pixel (145, 145).
        // The read comes before EndFrame, while the picture is still open.
        const Color32 p = *r->ReadPixel(static_cast<int>(x + 100.f), static_cast<int>(100.f - y));
        r->EndFrame();
        ui.Runtime().SetRenderer(nullptr);
        // The white background gives 0, the black square 255, and a half faded edge about 128.
        return 255 - p.r;
    }

    // Half of this size is the 100 in the camera's setup and in Ink, so the three change together.
    Harness h{{.screenWidth = 200, .screenHeight = 200}};
    Ref<GameObject> mPanelObj;
    ClippingPanelScript* mPanel = nullptr;
    MeshRenderer* mQuad = nullptr;
};

TEST_F(ClippingTest, DescendantsAreCutToThePanelsRectangleWhereverThePanelMoves)
{
    EXPECT_EQ(mPanel->CopyCount(), 1u);
    EXPECT_GT(Ink(0.f, 0.f), 250);
    EXPECT_GT(Ink(45.f, -45.f), 250);
    // Still on the square, which ends at 90, but beyond the panel's edge at 50.
    EXPECT_LT(Ink(60.f, 0.f), 5);
    EXPECT_LT(Ink(0.f, -70.f), 5);
    {
        auto scope = h.MakeCurrent();
        mPanelObj->GetTransform().SetLocalPosition({-30.f, 0.f, 0.f});
    }
    h.Step();
    // The panel now covers -80 to 20 and its child square -120 to 60. So -75, cut before the move,
    // shows ink, and 30, inside before, is cut.
    EXPECT_GT(Ink(-75.f, 0.f), 250);
    EXPECT_LT(Ink(30.f, 0.f), 5);
}

TEST_F(ClippingTest, SoftEdgesFadeOverTheirWidth)
{
    {
        auto scope = h.MakeCurrent();
        // Soft bands lie inside the rectangle: the left one runs from -50 to -10, the top one from
        // 50 down to 30. At -45 the ink is 5 / 40 of 255, about 32.
        mPanel->LeftSoftRange = 40.f;
        mPanel->TopSoftRange = 20.f;
    }
    h.Step();
    EXPECT_NEAR(Ink(-30.f, 0.f), 128, 12); // half way into the left band
    EXPECT_NEAR(Ink(-45.f, 0.f), 32, 12); // an eighth
    EXPECT_GT(Ink(20.f, 0.f), 250); // past the band
    // Sampled at x = 20, clear of the left band, so only the top one dims it.
    EXPECT_NEAR(Ink(20.f, 40.f), 128, 12); // half way into the top band
    EXPECT_LT(Ink(-52.f, 0.f), 5);
}

TEST_F(ClippingTest, AnotherPanelKeepsTheCopyOfThePanelThatFittedItFirst)
{
    auto scope = h.MakeCurrent();
    const std::shared_ptr<Material> first = mQuad->SharedMaterial();
    auto other = GameObject::Create("Other")->AddComponent<ClippingPanelScript>();
    // The square already wears the first panel's copy, so this call must neither replace it nor
    // make a copy of its own.
    other->ApplyMaterials(*mQuad);
    EXPECT_EQ(mQuad->SharedMaterial(), first);
    EXPECT_EQ(other->CopyCount(), 0u);
    // A renderer without the clipping shader is left alone.
    Scene::LoadScope load(h.GetScene());
    // A child of the panel, which shows that the shader decides and not the place in the scene.
    auto plain = GameObject::Create("Plain", mPanelObj);
    plain->AddComponent<MeshFilter>();
    auto* r = plain->AddComponent<MeshRenderer>();
    auto m = Material::Create();
    r->SetSharedMaterial(m);
    mPanel->ApplyMaterials(*r);
    EXPECT_EQ(r->SharedMaterial(), m);
}

} // namespace
} // namespace kwo
