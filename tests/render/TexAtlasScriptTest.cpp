#include "SpriteTestScene.h"

#include "platform/base/Log.h"
#include "platform/device/DeviceInfo.h"
#include "platform/render/Material.h"
#include "platform/render/PngFile.h"
#include "render/Resources.h"
#include "render/SysInfo.h"
#include "render/TexAtlasResManagerScript.h"
#include "render/TexAtlasScript.h"
#include "render/TextureResourceLoaderScript.h"
#include "util/DebugScript.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace kwo::test {
namespace {

namespace fs = std::filesystem;
using platform::Color32;
using platform::DeviceInfo;
using platform::Material;
using platform::RgbaImage;

RgbaImage Solid(int w, int h, Color32 c)
{
    RgbaImage img(w, h);
    for (size_t i = 0; i < img.mPixels.size(); i += 4) {
        img.mPixels[i] = c.r;
        img.mPixels[i + 1] = c.g;
        img.mPixels[i + 2] = c.b;
        img.mPixels[i + 3] = c.a;
    }
    return img;
}

class TexAtlasScriptTest : public SpriteTestScene {
protected:
    TexAtlasScriptTest()
        : root(fs::temp_directory_path() / ("kwo_atlas_test_" + std::to_string(::getpid())))
    {
        fs::remove_all(root);
        fs::create_directories(root / "atlas");
        Resources::SetRoot(root);
        platform::Log::SetSink(
            [this](platform::LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    ~TexAtlasScriptTest() override
    {
        platform::Log::SetSink({});
        Resources::SetRoot(std::nullopt);
        DeviceInfo::SetSystemMemoryMb(std::nullopt);
        fs::remove_all(root);
    }
    void WritePng(const std::string& rel, const RgbaImage& img)
    {
        ASSERT_TRUE(platform::WritePngFile((root / rel).string(), img));
    }
    void WriteBytes(const std::string& rel, const std::string& bytes)
    {
        std::ofstream(root / rel, std::ios::binary) << bytes;
    }
    // An atlas of one 64 x 32 texture with a picture "Sheet" (4 x 2 frames of
    // 10 x 10 in its lower-left 40 x 20) and a picture "Plain".
    TexAtlasScript* MakeAtlas(const std::string& name, std::vector<TexAtlasScript::ResourceProperties> res)
    {
        auto* atlas = platform::GameObject::Create(name)->AddComponent<TexAtlasScript>();
        atlas->LoadAsResourceFlag = true;
        atlas->AtlasMaterials = {Material::Create()};
        TexAtlasScript::TexProperties sheet;
        sheet.Name = "Sheet";
        sheet.Width = 40;
        sheet.Height = 20;
        sheet.OffsetX = 8;
        sheet.OffsetY = 4;
        sheet.FramesEnabledFlag = true;
        sheet.Xframes = 4;
        sheet.Yframes = 2;
        sheet.NrOfFramesEnabledFlag = true;
        sheet.NrOfFrames = 8;
        atlas->Atlas = {sheet, Sized("Plain", 50.f, 25.f)};
        atlas->AtlasResources = std::move(res);
        return atlas;
    }
    // A 16 x 16 picture drawn at a locked size.
    static TexAtlasScript::TexProperties Sized(std::string name, float width, float height)
    {
        TexAtlasScript::TexProperties t;
        t.Name = std::move(name);
        t.Width = 16;
        t.Height = 16;
        t.SpriteSizeEnabledFlag = true;
        t.LockWidthAndHeightFlag = true;
        t.SpriteWidth = width;
        t.SpriteHeight = height;
        return t;
    }
    static TexAtlasScript::ResourceProperties Res(std::string path, int minMb = 0, int maxMb = 0)
    {
        TexAtlasScript::ResourceProperties r;
        r.AtlasTexRes = std::move(path);
        r.MinDeviceMemorySize = minMb;
        r.MaxDeviceMemorySize = maxMb;
        return r;
    }
    SpriteScript* SpriteOn(TexAtlasScript* atlas, const std::string& picture)
    {
        SpriteScript* s = MakeSprite();
        s->TextureAtlas = atlas;
        s->TextureName = picture;
        s->Apply();
        return s;
    }
    bool Logged(const std::string& part) const
    {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }

    fs::path root;
    std::vector<std::string> lines;
};

// The user count goes 1, 2, stays 2 on a repeated Apply, then falls to 1 when the first sprite is
// destroyed and to 0 when the second leaves. The texture must be present while the count is above
// 0 and gone at 0.
TEST_F(TexAtlasScriptTest, TextureLoadsWithTheFirstUserAndGoesAfterTheLast)
{
    WritePng("atlas/a.atlas_tex.png", Solid(64, 32, {10, 20, 30, 255}));
    TexAtlasScript* atlas = MakeAtlas("Atlas", {Res("atlas/a.atlas_tex")});
    const auto& material = atlas->AtlasMaterials[0];
    EXPECT_EQ(material->MainTexture(), nullptr);

    SpriteScript* first = SpriteOn(atlas, "Sheet");
    ASSERT_NE(material->MainTexture(), nullptr);
    EXPECT_EQ(material->MainTexture()->Width(), 64);
    EXPECT_EQ(first->GetRenderer()->SharedMaterial(), material);
    SpriteScript* second = SpriteOn(atlas, "Plain");
    EXPECT_EQ(atlas->ResDependencyCounter(), 2);
    // Applying again does not count the sprite twice.
    first->Apply();
    EXPECT_EQ(atlas->ResDependencyCounter(), 2);

    platform::DestroyImmediate(platform::Ref<platform::GameObject>(&first->GetGameObject()));
    EXPECT_NE(material->MainTexture(), nullptr);
    // A sprite that leaves the atlas stops being a user.
    second->TextureAtlas = nullptr;
    second->Apply();
    EXPECT_EQ(atlas->ResDependencyCounter(), 0);
    EXPECT_EQ(material->MainTexture(), nullptr);
    atlas->UnloadResources();
    EXPECT_EQ(atlas->ResDependencyCounter(), 0) << "no users: nothing to unload";
}

// LoadResources(true) reloads for the existing users and adds none; the plain call adds one user.
// The result tells whether this call loaded a texture, which is why the second plain call gives
// false although it counts.
TEST_F(TexAtlasScriptTest, ReloadWithoutUsersLoadsNothingAndCountsNobody)
{
    WritePng("atlas/a.atlas_tex.png", Solid(8, 8, {1, 2, 3, 255}));
    TexAtlasScript* atlas = MakeAtlas("Atlas", {Res("atlas/a.atlas_tex")});
    EXPECT_FALSE(atlas->LoadResources(true));
    EXPECT_EQ(atlas->ResDependencyCounter(), 0);
    EXPECT_EQ(atlas->AtlasMaterials[0]->MainTexture(), nullptr);
    EXPECT_TRUE(atlas->LoadResources());
    EXPECT_FALSE(atlas->LoadResources()) << "the second user finds it loaded";
    // The file changes on disk while two users are counted: the forced call reads it again and
    // returns true, and the count stays 2.
    WritePng("atlas/a.atlas_tex.png", Solid(16, 8, {1, 2, 3, 255}));
    EXPECT_TRUE(atlas->LoadResources(true));
    EXPECT_EQ(atlas->ResDependencyCounter(), 2);
    atlas->LoadAsResourceFlag = false;
    EXPECT_FALSE(atlas->LoadResources(true));
}

TEST_F(TexAtlasScriptTest, DeviceMemoryAndTheActiveSceneChooseTheResource)
{
    WritePng("atlas/small.atlas_tex.png", Solid(8, 8, {1, 0, 0, 255}));
    WritePng("atlas/large.atlas_tex.png", Solid(32, 32, {0, 1, 0, 255}));
    struct Case {
        const char* name;
        int memoryMb;
        bool sceneEntry;
        int wantWidth; // 0: nothing loaded
    };
    // The small entry allows up to 2048 MB, the large one needs at least 2048. So 1536 fits the
    // small and 6144 the large, and -1024 is taken as 4096 - 1024 = 3072, the large again. In the
    // last case the small entry still fits 1536 and is listed first, yet the large one is expected
    // through its scene entry without limits.
    const Case cases[] = {
        {"little memory takes the small picture", 1536, false, 8},
        {"much memory takes the large one", 6144, false, 32},
        {"a negative report is read past 2 GB", -1024, false, 32},
        {"the active scene's entry overrides the entry's own limits", 1536, true, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceInfo::SetSystemMemoryMb(c.memoryMb);
        auto large = Res("atlas/large.atlas_tex", 2048);
        if (c.sceneEntry) {
            // The entry for another scene comes first and asks for 8192 MB. If it were picked by
            // position instead of by scene name, the large picture would be ruled out at 1536 MB.
            large.Scenes.push_back({"OtherScene", 8192, 0});
            large.Scenes.push_back({scene.Name(), 0, 0});
        }
        TexAtlasScript* atlas = MakeAtlas("Atlas", {Res("atlas/small.atlas_tex", 0, 2048), large});
        atlas->LoadResources();
        const auto& tex = atlas->AtlasMaterials[0]->MainTexture();
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->Width(), c.wantWidth);
        // Balances the direct LoadResources call above, as there is no sprite whose end would drop
        // that use.
        atlas->UnloadResources();
    }
    DeviceInfo::SetSystemMemoryMb(-1024);
    EXPECT_EQ(SysInfo::SystemMemorySize(), 3072);
    DeviceInfo::SetSystemMemoryMb(1536);
    EXPECT_EQ(SysInfo::SystemMemorySize(), 1536);
}

TEST_F(TexAtlasScriptTest, JpegColourTakesItsAlphaFromTheSeparateTexture)
{
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(platform::WriteJpegFile(
        (root / "atlas/photo.atlas_tex_jpg.jpg").string(), Solid(16, 16, {250, 250, 250, 255}), 95));
    // Left half transparent, right half opaque.
    RgbaImage mask(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = mask.Row(y) + x * 4;
            p[0] = p[1] = p[2] = x < 8 ? 0 : 255;
            p[3] = 255;
        }
    WritePng("atlas/photo.atlas_tex_alpha8.png", mask);
    TexAtlasScript* atlas = MakeAtlas("Atlas", {Res("atlas/photo.atlas_tex_jpg")});
    atlas->Atlas.push_back(Sized("Whole", 160.f, 160.f));
    atlas->Apply();
    SpriteScript* s = SpriteOn(atlas, "Whole");
    const auto& material = atlas->AtlasMaterials[0];
    ASSERT_NE(material->MainTexture(), nullptr);
    ASSERT_NE(material->GetTexture(Material::kAlphaTextureProperty), nullptr);
    EXPECT_EQ(PixelAt(-40, 0), (Color32{0, 0, 0, 255})) << "transparent half shows the background";
    const Color32 opaque = PixelAt(40, 0);
    EXPECT_GT(opaque.r, 240);
    platform::DestroyImmediate(platform::Ref<platform::GameObject>(&s->GetGameObject()));
    EXPECT_EQ(material->MainTexture(), nullptr);
    EXPECT_EQ(material->GetTexture(Material::kAlphaTextureProperty), nullptr);
}

TEST_F(TexAtlasScriptTest, MissingOrDamagedResourcesAreLoggedAndLeaveNoTexture)
{
    WritePng("atlas/raw.png", Solid(12, 6, {9, 9, 9, 255}));
    // PNG data under a .bytes name must load like a .png file.
    fs::rename(root / "atlas/raw.png", root / "atlas/raw.atlas_tex.bytes");
    // Starts like a PNG but holds no picture, so the file is found and then fails in decoding,
    // which has its own log message.
    WriteBytes("atlas/bad.atlas_tex.png", "\x89PNG this is not a picture");
    WriteBytes("atlas/badraw.atlas_tex.bytes", "garbage");
    struct Case {
        const char* path;
        bool loads;
        const char* logged;
    };
    const Case cases[] = {
        {"atlas/raw.atlas_tex", true, nullptr},
        {"atlas/none.atlas_tex", false, "atlas/none.atlas_tex' not found"},
        {"atlas/bad.atlas_tex", false, "atlas/bad.atlas_tex' cannot be read"},
        {"atlas/badraw.atlas_tex", false, "atlas/badraw.atlas_tex' cannot be read"},
        {"../outside.atlas_tex", false, "not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Without this a message from an earlier case could satisfy the check of a later one.
        lines.clear();
        TexAtlasScript* atlas = MakeAtlas("Atlas", {Res(c.path)});
        SpriteScript* s = SpriteOn(atlas, "Sheet");
        // The picture name is looked up in the atlas's list, not in the texture, so it stays valid
        // when the file is missing or damaged.
        EXPECT_TRUE(s->IsValidTextureName());
        EXPECT_EQ(atlas->AtlasMaterials[0]->MainTexture() != nullptr, c.loads);
        EXPECT_EQ(atlas->AtlasResources[0].mNewTextureCreatedFlag, c.loads);
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << (lines.empty() ? "no log line" : lines.back());
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

TEST_F(TexAtlasScriptTest, PicturesAreFoundByNameHereThenInLinkedAtlases)
{
    // Both atlases start with the same two names. Renaming one entry in B makes it reachable from
    // A only through the link. The links form a ring, so the search must stop at atlases it has
    // already visited.
    TexAtlasScript* a = MakeAtlas("A", {});
    TexAtlasScript* b = MakeAtlas("B", {});
    b->Atlas[1].Name = "OnlyInB";
    b->Atlas[1].Width = 24;
    a->LinkedTexAtlasList = {b};
    b->LinkedTexAtlasList = {a};
    TexAtlasScript* holder = nullptr;
    const auto* p = a->GetPropertiesByName("OnlyInB", holder);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Width, 24);
    EXPECT_EQ(holder, b);
    EXPECT_EQ(a->GetPropertiesByName("OnlyInB"), nullptr) << "the one-atlas form does not follow links";
    EXPECT_EQ(a->GetPropertiesByName("Nowhere", holder), nullptr)
        << "linked in a ring, yet no endless search";

    // A sprite takes the picture's rectangle and the groups the entry enables.
    SpriteScript* s = SpriteOn(a, "OnlyInB");
    EXPECT_EQ(s->GetCurrentTextureAtlas(), b);
    EXPECT_TRUE(s->PixelPerfectFlag);
    EXPECT_EQ(s->TexWidth, 24);
    EXPECT_EQ(s->Width, 50.f);
    EXPECT_TRUE(s->LockWidthAndHeightFlag);
    // Both atlases hold "Sheet"; the sprite's own atlas is searched before the linked one, so the
    // current atlas goes back from B to A.
    s->TextureName = "Sheet";
    s->Apply();
    EXPECT_EQ(s->GetCurrentTextureAtlas(), a);
    EXPECT_EQ(s->TexOffsetX, 8);
    EXPECT_EQ(s->Xframes, 4);
    EXPECT_EQ(s->NrOfFrames, 8);
    // An unknown name keeps the sprite's own fields.
    s->TextureName = "Missing";
    s->Apply();
    EXPECT_FALSE(s->IsValidTextureName());
    EXPECT_EQ(s->TexWidth, 40);
    // An out-of-range material number leaves the material as it is.
    const auto before = s->GetRenderer()->SharedMaterial();
    // MakeAtlas provides a single material, so 0 is the only valid number here.
    s->AtlasMaterialNr = 3;
    s->Apply();
    EXPECT_EQ(s->GetRenderer()->SharedMaterial(), before);

    a->Atlas.push_back(a->Atlas[0]);
    a->Atlas.back().Width = 99;
    a->Apply();
    EXPECT_EQ(a->GetPropertiesByName("Sheet")->Width, 40) << "the first of two equal names wins";
    if (DebugScript::IsWriting()) {
        EXPECT_TRUE(Logged("TextureName: Sheet   already exists!"));
    }
}

TEST_F(TexAtlasScriptTest, AtlasPictureDrawsFromItsPlaceInTheAtlasTexture)
{
    ASSERT_NE(renderer, nullptr);
    // 64 x 32 texture: the picture "Sheet" at (8, 4) holds 4 x 2 cells of 10 x 10.
    RgbaImage img(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            // 31 - y turns a file row into a height above the bottom edge; subtracting 4 and 8
            // then moves to the picture's corner. File row 12 gives 31 - 12 - 4 = 15, so row 1,
            // and x = 30 gives 22 / 10, so column 2.
            const int row = (31 - y - 4) / 10, column = (x - 8) / 10; // file rows run from the top
            const bool inside = x >= 8 && x < 48 && 31 - y >= 4 && 31 - y < 24;
            uint8_t* p = img.Row(y) + x * 4;
            p[0] = inside ? static_cast<uint8_t>(column * 40) : 255;
            p[1] = inside ? static_cast<uint8_t>(row * 40) : 255;
            p[2] = 200;
            p[3] = 255;
        }
    WritePng("atlas/grid.atlas_tex.png", img);
    TexAtlasScript* atlas = MakeAtlas("Atlas", {Res("atlas/grid.atlas_tex")});
    SpriteScript* s = SpriteOn(atlas, "Sheet");
    // The texture exists only once a sprite has loaded it, so the filter is set after SpriteOn.
    // Point filtering keeps neighbouring cells from blending into the exact colours checked below.
    atlas->AtlasMaterials[0]->MainTexture()->SetFilter(platform::FilterMode::Point);
    // Frames count along the rows from the bottom left: 6 is column 6 % 4 = 2 in row 6 / 4 = 1,
    // hence red 80 and green 40. At 60 units a side, (25, 25) lies 55 / 6 = 9.2 pixels into the 10
    // pixel cell, just inside its upper right corner.
    s->FrameNr = 6;
    s->LockWidthAndHeightFlag = true;
    s->Width = s->Height = 60;
    s->Apply();
    EXPECT_EQ(PixelAt(0, 0), (Color32{80, 40, 200, 255}));
    EXPECT_EQ(PixelAt(25, 25), (Color32{80, 40, 200, 255}));
}

TEST_F(TexAtlasScriptTest, ResourceManagerKeepsTheAtlasLoadedWhileItLives)
{
    WritePng("atlas/a.atlas_tex.png", Solid(8, 8, {1, 2, 3, 255}));
    TexAtlasScript* atlas = MakeAtlas("Atlas", {Res("atlas/a.atlas_tex")});
    platform::Ref<platform::GameObject> keeper = platform::GameObject::Create("Keeper");
    // Kept inactive while the component is added, so that TexAtlas is set before it wakes and
    // registers with the atlas.
    keeper->SetActive(false);
    keeper->AddComponent<TexAtlasResManagerScript>()->TexAtlas = atlas;
    keeper->SetActive(true);
    EXPECT_EQ(atlas->ResManager(), keeper);
    EXPECT_TRUE(atlas->LoadResOnAwakeFlag);
    SpriteScript* s = SpriteOn(atlas, "Sheet");
    // The manager holds a use of its own, so the texture outlasts the last sprite and goes only
    // with the keeper.
    platform::DestroyImmediate(platform::Ref<platform::GameObject>(&s->GetGameObject()));
    EXPECT_NE(atlas->AtlasMaterials[0]->MainTexture(), nullptr);
    platform::DestroyImmediate(keeper);
    EXPECT_EQ(atlas->AtlasMaterials[0]->MainTexture(), nullptr);
    atlas->SetResManager({});
    EXPECT_FALSE(atlas->LoadResOnAwakeFlag);
}

TEST_F(TexAtlasScriptTest, TextureLoaderFillsMaterialsWithinTheirMemoryLimits)
{
    WritePng("bg.png", Solid(4, 4, {1, 2, 3, 255}));
    DeviceInfo::SetSystemMemoryMb(1536);
    platform::Ref<platform::GameObject> go = platform::GameObject::Create("Loader");
    // Inactive until the list is filled, since the loader works through Textures when it wakes.
    go->SetActive(false);
    auto* loader = go->AddComponent<TextureResourceLoaderScript>();
    auto main = Material::Create();
    auto detail = Material::Create();
    auto skipped = Material::Create();
    TextureResourceLoaderScript::TexProperties a, b, c;
    a.TextureRes = "bg";
    a.AssociatedMaterial = main;
    b.TextureRes = "bg";
    b.TextureName = "_DetailTex";
    b.AssociatedMaterial = detail;
    // At 1536 MB the upper limit of 2048 admits this entry, while the lower limit of 2048 on the
    // next one keeps its material empty.
    b.MaxDeviceMemorySize = 2048;
    c.TextureRes = "bg";
    c.AssociatedMaterial = skipped;
    c.MinDeviceMemorySize = 2048;
    loader->Textures = {a, b, c};
    go->SetActive(true);
    ASSERT_NE(main->MainTexture(), nullptr);
    EXPECT_EQ(detail->GetTexture("_DetailTex"), main->MainTexture()) << "one texture per resource";
    EXPECT_EQ(skipped->MainTexture(), nullptr);
    if (DebugScript::IsWriting()) {
        EXPECT_TRUE(Logged("SystemMemory 1536"));
    }
    platform::DestroyImmediate(go);
    EXPECT_EQ(main->MainTexture(), nullptr);
    EXPECT_EQ(detail->GetTexture("_DetailTex"), nullptr);
}

} // namespace
} // namespace kwo::test
