#include "gallery/Gallery.h"

#include "platform/prefs/PrefsStore.h"
#include "platform/render/Camera.h"
#include "platform/scene/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

#include <string>

namespace kwo::gallery {

using namespace platform;

namespace {

constexpr const char* kIndexTitle = "Galerie";

void ConnectClick(Button* button, Ref<GalleryScript> gallery, std::optional<size_t> page)
{
    // The connection lives as long as the button: the signal is the button's.
    button->OnClick()
        .Connect([gallery, page] {
            if (!gallery)
                return;
            if (page)
                gallery->Open(*page);
            else
                gallery->Back();
        })
        .Release();
}

Ref<GameObject> BuildIndex(Ref<GameObject> canvas, Ref<GalleryScript> gallery)
{
    using namespace widgets;
    Ref<GameObject> index = CreateUiObject("Index", canvas);
    Stretch(RectOf(index));
    index->AddComponent<Image>()->SetColor(theme::kBackground);
    CreateHeaderBar(index, kIndexTitle, false);
    Ref<GameObject> area = CreateUiObject("Area", index);
    BelowTop(RectOf(area), theme::kHeaderHeight);
    ScrollRect* scroll = CreateScrollView(area, "Scroll");
    Ref<GameObject> content(&scroll->Content()->GetGameObject());
    size_t i = 0;
    for (const GalleryPageEntry& entry : GalleryPages()) {
        Button* row = CreateListRow(content, std::string(entry.name), std::to_string(i + 1), entry.title);
        ConnectClick(row, gallery, i);
        ++i;
    }
    return index;
}

} // namespace

bool GalleryScript::Open(std::string_view name)
{
    const auto pages = GalleryPages();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].name == name)
            return Open(i);
    return false;
}

bool GalleryScript::Open(size_t position)
{
    const auto pages = GalleryPages();
    if (position >= pages.size() || !Canvas || !WorldRoot)
        return false;
    ClosePage();
    const GalleryPageEntry& entry = pages[position];
    // The builder wires its objects before they wake, as a loaded scene does.
    Scene::LoadScope load(GetScene());
    using namespace widgets;
    mPageUi = CreateUiObject(std::string(entry.name), Canvas);
    Stretch(RectOf(mPageUi));
    Ref<GameObject> header = CreateHeaderBar(mPageUi, entry.title, true);
    ConnectClick(header->Find("BackButton")->GetComponent<Button>(), Ref<GalleryScript>(this), std::nullopt);
    mPage.Overlay = CreateUiObject("Overlay", mPageUi);
    BelowTop(RectOf(mPage.Overlay), theme::kHeaderHeight);
    mPage.World = GameObject::Create(std::string(entry.name), WorldRoot);
    mPage.CameraObj = CameraObj;
    if (!mStore)
        mStore = PrefsStore::InMemory();
    mPage.Store = mStore;
    if (Index)
        Index->SetActive(false);
    mOpen = position;
    entry.build(mPage);
    return true;
}

void GalleryScript::ClosePage()
{
    // A page may narrow what the camera sees; the next one starts afresh.
    if (CameraObj)
        if (auto* cam = CameraObj->GetComponent<platform::Camera>())
            cam->SetCullingMask(0xFFFFFFFFu);
    if (mPageUi)
        DestroyImmediate(mPageUi);
    if (mPage.World)
        DestroyImmediate(mPage.World);
    mPageUi = {};
    mPage = {};
    mOpen.reset();
}

void GalleryScript::Back()
{
    ClosePage();
    if (Index)
        Index->SetActive(true);
}

std::string_view GalleryScript::CurrentPage() const
{
    return mOpen ? GalleryPages()[*mOpen].name : std::string_view();
}

void GalleryScript::Update()
{
    if (mOpen && Input::GetKeyDown(Key::Escape))
        Back();
}

Ref<GameObject> BuildGallery()
{
    Ref<GameObject> root = GameObject::Create("Gallery");
    Ref<GameObject> cameraObj = GameObject::Create("GalleryCamera", root);
    cameraObj->GetTransform().SetLocalPosition({0.f, 0.f, -500.f});
    auto* camera = cameraObj->AddComponent<Camera>();
    camera->SetMain(true);
    camera->SetOrthographicSize(platform::Canvas::kReferenceLong * 0.5f);
    camera->SetNearClipPlane(0.f);
    camera->SetFarClipPlane(1000.f);
    Ref<GameObject> world = GameObject::Create("World", root);

    Ref<GameObject> canvas = widgets::CreateCanvas("Canvas");
    auto* script = root->AddComponent<GalleryScript>();
    script->Canvas = canvas;
    script->WorldRoot = world;
    script->CameraObj = cameraObj;
    script->Index = BuildIndex(canvas, Ref<GalleryScript>(script));
    return root;
}

} // namespace kwo::gallery
