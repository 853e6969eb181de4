// The page mover: above, a list that scrolls with the finger, coasts after
// a fling and bounces at its ends, whose rows hear taps and holds through
// the mover; below, a strip of three pages that flips page by page. Turned
// sideways, the list fills the left column and the strip the right one.
#include "gallery/GalleryKit.h"
#include "platform/base/Time.h"
#include "platform/harness/Harness.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/BoxCollider.h"
#include "render/ClippingPanelScript.h"
#include "ui/Messages.h"
#include "ui/OnButtonScript.h"
#include "ui/PageMoveScript.h"

#include <string>

namespace kwo::gallery {

using namespace platform;

namespace {

constexpr float kListTop = kWorldTop;
constexpr float kRowHeight = 150.f;
constexpr int kRows = 14;

// Where the list's window ends and the strip lies.
struct Layout {
    float listBottom = -40.f;
    float stripHeight = -40.f - kWorldBottom;
};

Layout LayoutFor(const GalleryPage& page)
{
    Layout l;
    if (page.Landscape) {
        l.listBottom = kListTop - page.ColumnHeight;
        l.stripHeight = page.ColumnHeight;
    }
    return l;
}

const Color kRowColor = Color::FromHex(0xFFFFFF);
const Color kRowAltColor = Color::FromHex(0xEEF1F5);
const Color kTapColor = Color::FromHex(0xDCE7F5);
const Color kHoldColor = Color::FromHex(0xF9A825);

// Shows what a row heard: a tap tints it blue, a hold amber.
class RowFeedbackScript : public Behaviour<RowFeedbackScript> {
public:
    Color Normal;
    KWO_SCENE_FIELDS(RowFeedbackScript, Component, Normal)
    static void RegisterMessages(MessageTable<RowFeedbackScript>& t)
    {
        t.Add(msg::OnButton, &RowFeedbackScript::OnButton);
        t.Add(msg::OnPmMouseHold, &RowFeedbackScript::OnHold);
    }
    void OnButton(Ref<OnButtonScript> b)
    {
        if (b && !b->ButtonPressedFlag)
            Show(kTapColor);
    }
    void OnHold() { Show(kHoldColor); }
    void Update() override
    {
        if (mShowFor <= 0.f)
            return;
        mShowFor -= Time::DeltaTime();
        if (mShowFor <= 0.f)
            Tint(Normal);
    }

private:
    void Show(const Color& c)
    {
        Tint(c);
        mShowFor = 0.6f;
    }
    void Tint(const Color& c)
    {
        if (auto* r = GetGameObject().GetComponent<MeshRenderer>())
            r->GetMaterial().SetColor(c);
    }
    float mShowFor = 0.f;
};

// Lights the dot of the strip's current page.
class PageDotsScript : public Behaviour<PageDotsScript> {
public:
    Ref<PageMoveScript> Mover;
    std::vector<Ref<GameObject>> Dots;
    KWO_SCENE_FIELDS(PageDotsScript, Component, Mover, Dots)
    void Update() override
    {
        if (!Mover)
            return;
        const int current = static_cast<int>(Mover->CurrentPage.x);
        for (size_t i = 0; i < Dots.size(); ++i)
            if (Dots[i])
                if (auto* r = Dots[i]->GetComponent<MeshRenderer>())
                    r->GetMaterial().SetColor(
                        static_cast<int>(i) == current ? Color::White() : Color(1.f, 1.f, 1.f, 0.4f));
    }
};

void BuildList(GalleryPage& page, const Layout& l)
{
    const float windowHeight = kListTop - l.listBottom;
    const float windowMid = (kListTop + l.listBottom) * 0.5f;
    // The list object moves; its box stays over the window (the mover keeps
    // it in place) and lies in front of the rows.
    Ref<GameObject> list = GameObject::Create("List", page.World);
    auto* box = list->AddComponent<BoxCollider>();
    box->SetSize({1080.f, windowHeight, 0.f});
    box->SetCenter({0.f, windowMid, -10.f});
    const float contentHeight = kRowHeight * kRows;
    auto* mover = list->AddComponent<PageMoveScript>();
    mover->UseXFlag = false;
    mover->MinPos = {0.f, 0.f};
    mover->MaxPos = {0.f, contentHeight - windowHeight};
    mover->AllowSubColliderFlag = true;
    mover->SendOnPmMouseEventFlag = true;
    mover->CameraObj = page.CameraObj;
    // What it moves keeps to the finger on a screen of any size.
    mover->ScreenHeight = static_cast<int32_t>(page.ViewHeight);
    for (int i = 0; i < kRows; ++i) {
        const Color c = i % 2 == 0 ? kRowColor : kRowAltColor;
        const float y = kListTop - kRowHeight * (static_cast<float>(i) + 0.5f);
        Ref<GameObject> row
            = CreateQuad(list, "Row" + std::to_string(i + 1), {1080.f, kRowHeight - 4.f}, c, {0.f, y, 0.f});
        AddTouchBox(row, {1080.f, kRowHeight});
        auto* button = row->AddComponent<OnButtonScript>();
        button->PageMoveScriptFlag = true;
        button->ButtonName = "Row" + std::to_string(i + 1);
        row->AddComponent<RowFeedbackScript>()->Normal = c;
        // A place-number block at the left, as the app's rows have.
        CreateQuad(row, "Badge", {90.f, 90.f},
            Color::Lerp(
                Color::FromHex(0x1F5FAF), Color::FromHex(0xC62828), static_cast<float>(i) / (kRows - 1)),
            {-440.f, 0.f, -1.f});
    }
}

void BuildStrip(GalleryPage& page, const Layout& l)
{
    const float mid = l.listBottom - l.stripHeight * 0.5f;
    // The strip's neighbour pages wait beside it: off the screen in
    // portrait, over the list's column in landscape, so they are clipped.
    Ref<GameObject> clip(
        &CreateClipPanel(page.World, "StripClip", {0.f, mid, 0.f}, {1080.f, l.stripHeight}, 0.f)
             ->GetGameObject());
    Ref<GameObject> strip = GameObject::Create("Strip", clip);
    const Color colors[] = {Color::FromHex(0x1F5FAF), Color::FromHex(0x2E7D32), Color::FromHex(0xC62828)};
    auto clipped = [](const Ref<GameObject>& quad, int order) {
        auto* r = quad->GetComponent<MeshRenderer>();
        r->SharedMaterial()->SetShaderName(Material::kClipShader);
        // Drawn over the list's rows that scroll below its window.
        r->SetSortingOrder(order);
    };
    for (int i = 0; i < 3; ++i) {
        Ref<GameObject> p = CreateQuad(strip, "StripPage" + std::to_string(i + 1), {1080.f, l.stripHeight},
            colors[i], {1080.f * static_cast<float>(i), 0.f, -2.f});
        clipped(p, 10);
        for (int k = 0; k <= i; ++k)
            clipped(CreateQuad(p, "Mark" + std::to_string(k + 1), {90.f, 90.f}, Color::White(),
                        {-120.f * static_cast<float>(i) * 0.5f + 120.f * static_cast<float>(k), 0.f, -1.f}),
                11);
    }
    Ref<GameObject> touch = GameObject::Create("StripTouch", page.World);
    auto* box = touch->AddComponent<BoxCollider>();
    box->SetSize({1080.f, l.stripHeight, 0.f});
    box->SetCenter({0.f, mid, -20.f});
    auto* mover = touch->AddComponent<PageMoveScript>();
    mover->PageObj = strip;
    mover->UseYFlag = false;
    mover->XFlipMode = true;
    mover->Pages = {3.f, 1.f};
    mover->PageSize = {1080.f, l.stripHeight};
    mover->InvXPageCountFlag = true;
    mover->CameraObj = page.CameraObj;
    // What it moves keeps to the finger on a screen of any size.
    mover->ScreenHeight = static_cast<int32_t>(page.ViewHeight);
    auto* dots = touch->AddComponent<PageDotsScript>();
    dots->Mover = Ref<PageMoveScript>(mover);
    for (int i = 0; i < 3; ++i) {
        Ref<GameObject> dot
            = CreateQuad(page.World, "Dot" + std::to_string(i + 1), {28.f, 28.f}, Color::FromHex(0xD0D4DA),
                {-50.f + 50.f * static_cast<float>(i), l.listBottom - l.stripHeight + 50.f, -3.f});
        dot->GetComponent<MeshRenderer>()->SetSortingOrder(12);
        dots->Dots.push_back(dot);
    }
}

} // namespace

void BuildPageMovePage(GalleryPage& page)
{
    AddTouchEmulation(page);
    const Layout l = LayoutFor(page);
    page.Split = l.listBottom;
    BuildList(page, l);
    BuildStrip(page, l);
}

void TourPageMovePage(Harness& h, GalleryPage& page)
{
    // The strip flipped to its second page, then the list pulled past its
    // top and held there.
    TourDrag(h, page, {300.f, -500.f}, {-200.f, -500.f}, 6);
    h.StepSeconds(2.0);
    TourDrag(h, page, {0.f, 600.f}, {0.f, 300.f}, 20, true);
}

} // namespace kwo::gallery
