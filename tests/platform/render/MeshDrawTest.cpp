/*
 * Draws small quads through a camera into an offscreen renderer and checks single pixels, so a
 * test sees what mesh, material, camera and scene drawing give together. The fixture builds the
 * scene and camera, AddQuad puts an object in front of it, and Frame renders the scene anew and
 * reads one pixel. A test therefore changes an object, calls Frame and compares the colour. The
 * last test draws nothing and checks what mesh renderers share when they are given one material.
 */
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

namespace kwo::platform {
namespace {

// The corners run bottom left, top left, top right, bottom right, so triangle 0 1 2 is the upper
// left half and 0 2 3 the lower right.
std::shared_ptr<Mesh> Quad(float half)
{
    auto m = Mesh::Create();
    m->SetVertices({{-half, -half, 0}, {-half, half, 0}, {half, half, 0}, {half, -half, 0}});
    m->SetUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    m->SetTriangles({0, 1, 2, 0, 2, 3});
    return m;
}

// A 100 x 100 frame through a camera that shows -1..1 both ways.
class MeshDrawTest : public ::testing::Test {
protected:
    // The scope must stay behind the scene in the member list: members are built in that order,
    // and the scope needs the scene. CreateOffscreen may yield null and a constructor cannot use
    // ASSERT, so the tests check the renderer first.
    MeshDrawTest()
        : scope(scene)
        , renderer(Renderer2D::CreateOffscreen(100, 100))
    {
        Ref<GameObject> c = GameObject::Create("Camera");
        c->GetTransform().SetPosition({0.f, 0.f, -10.f});
        cam = c->AddComponent<Camera>();
        // The size is half the visible height, so one unit covers 50 pixels and a quad with half 1
        // fills the frame.
        cam->SetOrthographicSize(1.f);
    }
    MeshRenderer* AddQuad(const char* name, float half, const Color& color, float z = 0.f)
    {
        Ref<GameObject> go = GameObject::Create(name);
        go->GetTransform().SetPosition({0.f, 0.f, z});
        go->AddComponent<MeshFilter>()->SetMesh(Quad(half));
        auto* r = go->AddComponent<MeshRenderer>();
        auto mat = Material::Create();
        mat->SetColor(color);
        r->SetSharedMaterial(mat);
        return r;
    }
    // The pixel is read after drawing but before EndFrame. The result is dereferenced unchecked,
    // so x and y must lie within 0 to 99.
    Color32 Frame(int x, int y)
    {
        renderer->BeginFrame(Color::Black());
        SceneRenderer::Draw(scene, *renderer);
        const Color32 c = *renderer->ReadPixel(x, y);
        renderer->EndFrame();
        return c;
    }
    Scene scene;
    Scene::Scope scope;
    std::unique_ptr<Renderer2D> renderer;
    Camera* cam = nullptr;
};

TEST_F(MeshDrawTest, TexturedQuadShowsTheTextureUprightWithPointFiltering)
{
    ASSERT_NE(renderer, nullptr);
    MeshRenderer* r = AddQuad("Quad", 1.f, Color::White());
    auto tex = Texture2D::Create(2, 2);
    tex->SetFilter(FilterMode::Point);
    tex->SetPixel32(0, 0, {255, 0, 0, 255}); // bottom left
    tex->SetPixel32(1, 0, {0, 255, 0, 255}); // bottom right
    tex->SetPixel32(0, 1, {0, 0, 255, 255}); // top left
    tex->SetPixel32(1, 1, {255, 255, 0, 255}); // top right
    tex->Apply();
    r->GetMaterial().SetMainTexture(tex);
    struct Spot {
        int x, y; // screen pixels, y down
        Color32 c;
    };
    for (const Spot& s : {Spot{10, 90, {255, 0, 0, 255}}, Spot{90, 90, {0, 255, 0, 255}},
             Spot{10, 10, {0, 0, 255, 255}}, Spot{90, 10, {255, 255, 0, 255}}}) {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
        EXPECT_EQ(Frame(s.x, s.y), s.c);
    }
    // A new frame of pixels shows after Apply.
    tex->Fill({9, 9, 9, 255});
    tex->Apply();
    EXPECT_EQ(Frame(50, 50), (Color32{9, 9, 9, 255}));
}

TEST_F(MeshDrawTest, CullingMaskQueueAndDistanceDecideWhatIsOnTop)
{
    ASSERT_NE(renderer, nullptr);
    MeshRenderer* near = AddQuad("Near", 1.f, Color(1, 0, 0), 0.f);
    MeshRenderer* far = AddQuad("Far", 1.f, Color(0, 0, 1), 5.f);
    // Transparent queue: the farther one is drawn first, the nearer on top.
    EXPECT_EQ(Frame(50, 50), (Color32{255, 0, 0, 255}));
    // A lower queue is drawn before, whatever the distance.
    far->GetMaterial().SetRenderQueue(Material::kTransparentQueue + 10);
    // The far quad is now 10 queues later, so its blue covers the red although it lies behind.
    EXPECT_EQ(Frame(50, 50), (Color32{0, 0, 255, 255}));
    // The camera does not see layer 5.
    far->GetGameObject().SetLayer(5);
    // Each layer is one bit: this clears bit 5 and leaves the others set.
    cam->SetCullingMask(~(1u << 5));
    EXPECT_EQ(Frame(50, 50), (Color32{255, 0, 0, 255}));
    near->SetEnabled(false);
    EXPECT_EQ(Frame(50, 50), (Color32{0, 0, 0, 255}));
}

TEST_F(MeshDrawTest, MeshesWhoseArraysDisagreeAreSkipped)
{
    ASSERT_NE(renderer, nullptr);
    struct Case {
        const char* name;
        std::vector<int> triangles;
        size_t uvCount;
        bool valid;
    };
    // Four vertices allow the indices 0 to 3. Coordinates must match the vertices in number or be
    // absent altogether, so 3 fails while 0 passes.
    const Case cases[] = {
        {"whole and in range", {0, 1, 2, 0, 2, 3}, 4, true},
        {"index past the vertices", {0, 1, 4}, 4, false},
        {"negative index", {0, -1, 2}, 4, false},
        {"half a triangle", {0, 1}, 4, false},
        {"too few coordinates", {0, 1, 2}, 3, false},
        {"no coordinates at all", {0, 1, 2}, 0, true},
    };
    MeshRenderer* r = AddQuad("Quad", 1.f, Color(0, 1, 0));
    auto mesh = r->GetGameObject().GetComponent<MeshFilter>()->GetMesh();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one mesh, so each sets both arrays and inherits nothing from the case
        // before.
        mesh->SetTriangles(c.triangles);
        std::vector<Vector2> uv(c.uvCount);
        mesh->SetUv(uv);
        EXPECT_EQ(mesh->IsValid(), c.valid);
        const Color32 px = Frame(10, 50); // inside the first triangle
        // The quad's green is 255 and the black background's 0, which tells a drawn mesh from a
        // skipped one.
        EXPECT_EQ(px.g == 255, c.valid);
    }
}

TEST(MaterialTest, RendererCopyLeavesTheSharedMaterialAlone)
{
    Scene scene;
    Scene::Scope scope(scene);
    auto shared = Material::Create("Sprites/Default");
    EXPECT_EQ(shared->RenderQueue(), Material::kTransparentQueue);
    EXPECT_EQ(Material::Create("Unlit/Texture")->RenderQueue(), Material::kGeometryQueue);
    Ref<GameObject> a = GameObject::Create("A"), b = GameObject::Create("B");
    auto* ra = a->AddComponent<MeshRenderer>();
    auto* rb = b->AddComponent<MeshRenderer>();
    ra->SetSharedMaterial(shared);
    rb->SetSharedMaterial(shared);
    auto tex = Texture2D::Create(1, 1);
    // This call gives ra a material of its own; the next line shows that a later call returns it
    // with the texture still set.
    ra->GetMaterial().SetTexture("_MainTex", tex);
    EXPECT_EQ(ra->GetMaterial().MainTexture(), tex);
    EXPECT_EQ(rb->SharedMaterial()->MainTexture(), nullptr);
    EXPECT_EQ(shared->MainTexture(), nullptr);
    shared->SetColor("_Color", Color(1, 0, 0));
    EXPECT_EQ(shared->GetColor(), Color(1, 0, 0));
    shared->SetFloat("_Cutoff", 0.5f);
    EXPECT_TRUE(shared->HasProperty("_Cutoff"));
    EXPECT_FALSE(shared->HasProperty("_Other"));
}

} // namespace
} // namespace kwo::platform
