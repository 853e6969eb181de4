/*
 * Checks text meshes in two ways: by the size they report and by the pixels they leave in an
 * offscreen frame. The fixture sets up one text object with a red material in front of a camera,
 * and InkPixels renders the scene and counts the pixels close to that red. Tests change the text,
 * anchor or material and compare sizes or counts, so no exact glyph shape is expected.
 */
#include "platform/render/TextMesh.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

namespace kwo::platform {
namespace {

// A 400 x 200 frame whose world units are its pixels, centred.
class TextMeshTest : public ::testing::Test {
protected:
    TextMeshTest()
        : scope(scene)
        , renderer(Renderer2D::CreateOffscreen(400, 200))
    {
        Ref<GameObject> c = GameObject::Create("Camera");
        c->GetTransform().SetPosition({0.f, 0.f, -10.f});
        // Half the visible height is 100 units, so 200 units span the 200 rows and one unit is one
        // pixel.
        c->AddComponent<Camera>()->SetOrthographicSize(100.f);
        text = GameObject::Create("Text");
        mesh = text->AddComponent<TextMesh>();
        mesh->SetFontSize(40);
        material = Material::Create();
        material->SetColor(Color::FromHex(0xC62828));
        text->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    }
    // Pixels of the frame that carry the text colour (mostly red).
    int InkPixels()
    {
        // The text colour is (198, 40, 40), which passes all three limits, while the white
        // background fails on green and blue. Faint glyph edges blend towards white and are not
        // counted.
        renderer->BeginFrame(Color::White());
        SceneRenderer::Draw(scene, *renderer);
        int ink = 0;
        for (const Color32& p : renderer->ReadPixels())
            ink += p.r > 150 && p.g < 120 && p.b < 120;
        renderer->EndFrame();
        return ink;
    }
    Scene scene;
    Scene::Scope scope;
    std::unique_ptr<Renderer2D> renderer;
    Ref<GameObject> text;
    TextMesh* mesh = nullptr;
    std::shared_ptr<Material> material;
};

TEST_F(TextMeshTest, MeasuresInFontPixelsTimesTheCharacterSize)
{
    EXPECT_EQ(mesh->Size(), Vector2{});
    mesh->SetText("Hallo");
    const Vector2 one = mesh->Size();
    EXPECT_GT(one.x, 40.f);
    EXPECT_GT(one.y, 40.f);
    mesh->SetText("Hallo Hallo");
    // Two words and a space should be about twice as wide or more; 1.8 leaves room for differences
    // in spacing.
    EXPECT_GT(mesh->Size().x, one.x * 1.8f);
    mesh->SetText("Hallo\nHallo");
    EXPECT_NEAR(mesh->Size().y, one.y * 2.f, 2.f);
    mesh->SetText("Hallo");
    mesh->SetCharacterSize(0.5f);
    EXPECT_NEAR(mesh->Size().x, one.x * 0.5f, 0.5f);
    // A tab is as wide as the spaces it stands for.
    mesh->SetCharacterSize(1.f);
    mesh->SetTabSize(4.f);
    mesh->SetText("a\tb");
    const float tab = mesh->Size().x;
    mesh->SetText("a    b");
    EXPECT_FLOAT_EQ(mesh->Size().x, tab);
}

TEST_F(TextMeshTest, DrawsTheGlyphsInTheMaterialColourWhereTheAnchorPutsThem)
{
    EXPECT_EQ(InkPixels(), 0);
    mesh->SetText("Hallo");
    const int centred = InkPixels();
    EXPECT_GT(centred, 100);
    // Anchored at its upper left, the text hangs right and down from the
    // centre: the ink moves to the lower right quarter of the frame.
    mesh->SetAnchor(TextMeshAnchor::UpperLeft);
    // InkPixels gives only a total, so this frame is drawn here to learn where the ink lies.
    renderer->BeginFrame(Color::White());
    SceneRenderer::Draw(scene, *renderer);
    int upperLeft = 0, lowerRight = 0;
    const auto pixels = renderer->ReadPixels();
    renderer->EndFrame();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) {
            // Rows follow each other from the top, 400 pixels each: x 200, y 100 is index 40200,
            // the first pixel of the lower right quarter.
            const Color32 p = pixels[static_cast<size_t>(y) * 400 + static_cast<size_t>(x)];
            const bool ink = p.r > 150 && p.g < 120;
            upperLeft += ink && x < 200 && y < 100;
            lowerRight += ink && x >= 200 && y >= 100;
        }
    EXPECT_EQ(upperLeft, 0);
    EXPECT_GT(lowerRight, 100);
    // The colour comes from the material alone.
    material->SetColor(Color::FromHex(0x1F5FAF));
    // The new colour has a red of 31, below the limit of 150, so any ink counted here would still
    // have the old colour.
    EXPECT_EQ(InkPixels(), 0);
}

TEST_F(TextMeshTest, ACopyHasAMeshAndPictureOfItsOwn)
{
    mesh->SetText("Eins");
    const Vector2 original = mesh->Size();
    Ref<GameObject> copy = Instantiate(text);
    auto* copied = copy->GetComponent<TextMesh>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Text(), "Eins");
    copied->SetText("Eins Zwei Drei");
    // The result is not needed; the call lets the copy measure its longer text before the original
    // is measured again.
    copied->Size();
    EXPECT_EQ(mesh->Size(), original);
    EXPECT_NE(text->GetComponent<MeshFilter>()->GetMesh(), copy->GetComponent<MeshFilter>()->GetMesh());
    EXPECT_NE(mesh->Texture(), copied->Texture());
}

} // namespace
} // namespace kwo::platform
