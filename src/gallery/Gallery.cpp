/*
 * Builds the gallery's index and shows one page at a time in its place. BuildGallery makes the
 * camera, canvas and world root, hands them to the script and calls FitToScreen, which sizes the
 * camera and builds the index. A row's click leads to Open, which closes the current page, fills
 * mPage and runs the page's builder in portrait coordinates; in landscape FoldIntoColumns then
 * moves the finished objects into two columns. mOpen holds the open page's table position and is
 * empty on the index.
 */
#include "gallery/Gallery.h"

#include "platform/device/Screen.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/BoxCollider.h"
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

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kwo::gallery {

using namespace platform;

namespace {

constexpr const char* kIndexTitle = "Galerie";

// The handler tests its gallery handle on each click, since the script may be gone by then. An
// empty page means back, so position 0 still opens the first row.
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

// Portrait: one scrolling list. Landscape: the rows in two columns side
// by side, as many rows high as the pages need.
Ref<GameObject> BuildIndex(
    Ref<GameObject> canvas, Ref<GalleryScript> gallery, bool landscape, float areaHeight)
{
    using namespace widgets;
    Ref<GameObject> index = CreateUiObject("Index", canvas);
    Stretch(RectOf(index));
    index->AddComponent<Image>()->SetColor(theme::kBackground);
    CreateHeaderBar(index, kIndexTitle, false);
    Ref<GameObject> area = CreateUiObject("Area", index);
    BelowTop(RectOf(area), theme::kHeaderHeight);
    Ref<GameObject> content = area;
    if (!landscape) {
        ScrollRect* scroll = CreateScrollView(area, "Scroll");
        content = Ref<GameObject>(&scroll->Content()->GetGameObject());
    }
    constexpr int kColumns = 2;
    const auto pages = GalleryPages();
    const int perColumn = static_cast<int>((pages.size() + kColumns - 1) / kColumns);
    // Landscape has no scroll view, so rows shrink when perColumn of them would not fit the area.
    // The max keeps an empty table from dividing by zero.
    const float rowHeight
        = std::min(theme::kRowHeight, areaHeight / static_cast<float>(std::max(perColumn, 1)));
    for (size_t i = 0; i < pages.size(); ++i) {
        const GalleryPageEntry& entry = pages[i];
        Button* row = CreateListRow(content, std::string(entry.name), std::to_string(i + 1), entry.title);
        ConnectClick(row, gallery, i);
        if (!landscape)
            continue;
        // The left column fills first: 14 pages make 7 rows a column, so i = 8 gives column 1,
        // place 1, the second row on the right.
        const float column = static_cast<float>(static_cast<int>(i) / perColumn);
        const float place = static_cast<float>(static_cast<int>(i) % perColumn);
        RectTransform& rt = *row->GetGameObject().GetComponent<RectTransform>();
        rt.SetAnchors({column / kColumns, 1.f}, {(column + 1.f) / kColumns, 1.f});
        rt.SetPivot({0.5f, 1.f});
        rt.SetSizeDelta({-theme::kMargin * 0.5f, rowHeight});
        rt.SetAnchoredPosition({0.f, -place * rowHeight});
    }
    return index;
}

// Where a scene object shows on its page: what it draws, or where it is
// touched, or for an empty holder where its first child is.
float ShownY(Transform& t)
{
    const float y = t.LocalPosition().y;
    GameObject& go = t.GetGameObject();
    if (go.GetComponent<MeshRenderer>())
        return y;
    if (auto* box = go.GetComponent<BoxCollider>())
        return y + box->Center().y;
    // Only the first child counts, and its y is local, so the levels add up: a holder at 300 with
    // a drawn child at -50 gives 250.
    return t.ChildCount() == 0 ? y : y + ShownY(*t.GetChild(0));
}

// The column keeps its portrait size of 1080 by 1760 and is scaled by 8/9 to 960 wide. The pivot
// lies on the screen's centre line, at the left column's right edge and the right column's left
// edge, so the two still meet there after scaling.
Ref<GameObject> OverlayColumn(Ref<GameObject> overlay, const char* name, bool right, float top)
{
    Ref<GameObject> column = widgets::CreateUiObject(name, overlay);
    RectTransform& rt = widgets::RectOf(column);
    rt.SetAnchors({0.5f, 1.f}, {0.5f, 1.f});
    rt.SetPivot({right ? 0.f : 1.f, 1.f});
    rt.SetSizeDelta({2.f * kWorldHalfWidth, kWorldTop - kWorldBottom});
    // The portrait layout from `top` down shows at the column's top.
    rt.SetAnchoredPosition({0.f, (kWorldTop - top) * kColumnScale});
    column->GetTransform().SetLocalScale({kColumnScale, kColumnScale, 1.f});
    return column;
}

// Moves the page's portrait layout into its two landscape columns.
void FoldIntoColumns(GalleryPage& page, float worldTop)
{
    // The offsets bring scene y kWorldTop, or Split for the right column, to worldTop. With
    // worldTop 427.5 and Split -160 the left column moves down 372.5 and the right one up 587.5.
    // Shown adds the same offsets, so converted points follow the objects.
    page.LeftOffset = {-kWorldHalfWidth, worldTop - kWorldTop, 0.f};
    page.RightOffset = {kWorldHalfWidth, worldTop - page.Split, 0.f};
    // Listed before Left and Right are created, so that the loop does not move the columns
    // themselves.
    const std::vector<Transform*> scene = page.World->GetTransform().Children();
    Ref<GameObject> left = GameObject::Create("Left", page.World);
    Ref<GameObject> right = GameObject::Create("Right", page.World);
    left->GetTransform().SetLocalPosition(page.LeftOffset);
    right->GetTransform().SetLocalPosition(page.RightOffset);
    // The local position is kept, so the new parent's offset is what moves the object. One exactly
    // at Split goes left, as in Shown.
    for (Transform* t : scene)
        t->SetParent(&(ShownY(*t) >= page.Split ? left : right)->GetTransform(), false);

    const std::vector<Transform*> ui = page.Overlay->GetTransform().Children();
    Ref<GameObject> leftUi = OverlayColumn(page.Overlay, "Left", false, kWorldTop);
    Ref<GameObject> rightUi = OverlayColumn(page.Overlay, "Right", true, page.Split);
    const Rect column = widgets::RectOf(leftUi).GetRect();
    for (Transform* t : ui) {
        t->SetParent(&leftUi->GetTransform(), false);
        auto* rt = t->GetGameObject().GetComponent<RectTransform>();
        if (!rt)
            continue;
        // Placed in the portrait-shaped column, its centre says where it belongs.
        rt->ApplyToTransform(column);
        const Rect r = rt->GetRect();
        // The column's top stands for scene y kWorldTop: a caption 60 high placed 1000 below it
        // has its centre at 800 - 1030 = -230 and goes right when Split is -160.
        const float centre = kWorldTop + t->LocalPosition().y + r.y + r.height * 0.5f;
        if (centre < page.Split)
            t->SetParent(&rightUi->GetTransform(), false);
    }
}

} // namespace

GalleryScript::Shape GalleryScript::ScreenShape() const
{
    Shape shape;
    if (auto* canvas = Canvas ? Canvas->GetComponent<platform::Canvas>() : nullptr) {
        // The frame loop tells the canvas the screen's size; a turn is seen now.
        canvas->SetScreenSize(Screen::Width(), Screen::Height());
        shape.size = canvas->Size();
    }
    shape.landscape = shape.size.x > shape.size.y;
    return shape;
}

// The camera is sized before the page is built because Open derives ViewHeight from it. Rebuilding
// the open page loses what was done on it, except for what it keeps in Store.
void GalleryScript::FitToScreen()
{
    mScreenChanges = Screen::ChangeCount();
    const Shape shape = ScreenShape();
    mFitted = shape;
    // A landscape canvas 1080 high gives 540 / (8/9) = 607.5, so a scene unit takes 8/9 of a
    // reference pixel, the same scale as the overlay columns.
    if (CameraObj)
        if (auto* cam = CameraObj->GetComponent<platform::Camera>())
            cam->SetOrthographicSize(shape.landscape ? shape.size.y * 0.5f / kColumnScale
                                                     : platform::Canvas::kReferenceLong * 0.5f);
    if (Index)
        DestroyImmediate(Index);
    if (Canvas)
        Index = BuildIndex(
            Canvas, Ref<GalleryScript>(this), shape.landscape, shape.size.y - theme::kHeaderHeight);
    if (Index)
        Index->SetActive(!mOpen);
    // A page is built anew for the new shape.
    if (mOpen)
        Open(*mOpen);
}

bool GalleryScript::Open(std::string_view name)
{
    const auto pages = GalleryPages();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].name == name)
            return Open(i);
    return false;
}

// The checks come before ClosePage, so a bad position leaves the current page open. The position
// is taken by value because FitToScreen passes the content of mOpen, which ClosePage empties.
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
    const Shape shape = ScreenShape();
    mPage.Landscape = shape.landscape;
    if (shape.landscape)
        mPage.ColumnHeight = (shape.size.y - theme::kHeaderHeight) / kColumnScale;
    mPage.Split = entry.split;
    if (auto* cam = CameraObj ? CameraObj->GetComponent<platform::Camera>() : nullptr)
        mPage.ViewHeight = 2.f * cam->OrthographicSize();
    // Held by the script as well as by mPage, because ClosePage resets mPage at each change of
    // page.
    if (!mStore)
        mStore = PrefsStore::InMemory();
    mPage.Store = mStore;
    if (Index)
        Index->SetActive(false);
    mOpen = position;
    entry.build(mPage);
    if (mPage.Landscape)
        FoldIntoColumns(mPage, (shape.size.y * 0.5f - theme::kHeaderHeight) / kColumnScale);
    return true;
}

// Open calls this even when no page is open; the handle tests then skip the destroying. Resetting
// mPage brings back the zero offsets, which a portrait page needs and Open does not set.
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
    if (Screen::ChangeCount() != mScreenChanges) {
        mScreenChanges = Screen::ChangeCount();
        // A window dragged larger keeps its page (and what was done on it)
        // unless the layout would differ: portrait pages hang on anchors,
        // landscape columns on the screen's height.
        const Shape now = ScreenShape();
        // The comparison is with the shape last laid out: in landscape a new width alone keeps the
        // page, a new height rebuilds it.
        if (now.landscape != mFitted.landscape || (now.landscape && now.size.y != mFitted.size.y))
            FitToScreen();
    }
    if (mOpen && Input::GetKeyDown(Key::Escape))
        Back();
}

Ref<GameObject> BuildGallery()
{
    Ref<GameObject> root = GameObject::Create("Gallery");
    Ref<GameObject> cameraObj = GameObject::Create("GalleryCamera", root);
    // With clip planes at 0 and 1000, this puts scene z = 0 in the middle of the visible depth.
    cameraObj->GetTransform().SetLocalPosition({0.f, 0.f, -500.f});
    auto* camera = cameraObj->AddComponent<Camera>();
    camera->SetMain(true);
    camera->SetNearClipPlane(0.f);
    camera->SetFarClipPlane(1000.f);
    Ref<GameObject> world = GameObject::Create("World", root);

    Ref<GameObject> canvas = widgets::CreateCanvas("Canvas");
    auto* script = root->AddComponent<GalleryScript>();
    // The handles must be set before FitToScreen, which skips the camera or the index when the
    // handle it needs is empty.
    script->Canvas = canvas;
    script->WorldRoot = world;
    script->CameraObj = cameraObj;
    script->FitToScreen();
    return root;
}

} // namespace kwo::gallery
