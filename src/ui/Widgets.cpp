/*
 * Builds UI object trees in code, in the theme's colours and sizes. The builders stack on each
 * other: CreateUiObject makes an object with a rectangle, CreateImage and CreateText put a graphic
 * on such an object, and the buttons, fields, rows, scroll views and dialogs are assembled from
 * those. Controls receive their graphics and text parts only after these have been created.
 * Nothing is remembered between calls; the raw pointers handed back refer to components that sit
 * on the created objects, so they are of use only as long as those objects exist.
 */
#include "ui/Widgets.h"

#include "platform/render/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/ModalScope.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "ui/Theme.h"

namespace kwo::widgets {

using namespace platform;
using namespace theme;

// The canvas object gets no parent, unlike the pieces built below it. Each call also ensures the
// event system, so a caller does not have to set up input separately.
Ref<GameObject> CreateCanvas(std::string name, int sortingOrder)
{
    Ref<GameObject> go = GameObject::Create(std::move(name));
    go->AddComponent<RectTransform>();
    go->AddComponent<Canvas>()->SetSortingOrder(sortingOrder);
    EventSystem::Ensure();
    return go;
}

Ref<GameObject> CreateUiObject(std::string name, Ref<GameObject> parent)
{
    Ref<GameObject> go = GameObject::Create(std::move(name), parent);
    // If no object was created, the empty reference goes back to the caller without a rectangle
    // being added.
    if (go)
        go->AddComponent<RectTransform>();
    return go;
}

// The reference must hold an object that has a RectTransform, because both are dereferenced
// without a test. Objects from CreateUiObject get theirs there.
RectTransform& RectOf(const Ref<GameObject>& go)
{
    return *go->GetComponent<RectTransform>();
}

void Stretch(RectTransform& rt, float left, float bottom, float right, float top)
{
    rt.StretchToParent(left, bottom, right, top);
}

void TopStrip(RectTransform& rt, float height, float top, float left, float right)
{
    rt.SetAnchors({0.f, 1.f}, {1.f, 1.f});
    rt.SetPivot({0.5f, 1.f});
    // The anchors span the parent's width, so the width given here is a difference to it. With
    // left 40 and right 20 in a parent 1000 wide, the strip is 1000 - 60 = 940 wide.
    rt.SetSizeDelta({-(left + right), height});
    // The pivot is in the middle of the top edge, so unequal insets need a sideways shift of half
    // their difference. With left 40 and right 20 the centre moves by 10 to 510, and the strip
    // runs from 40 to 980. Y points up, hence the minus for hanging below the top.
    rt.SetAnchoredPosition({(left - right) * 0.5f, -top});
}

void BelowTop(RectTransform& rt, float top)
{
    // The insets go in the order left, bottom, right, top, so the strip's height is the last one.
    rt.StretchToParent(0.f, 0.f, 0.f, top);
}

Image* CreateImage(Ref<GameObject> parent, std::string name, const Color& color)
{
    Ref<GameObject> go = CreateUiObject(std::move(name), parent);
    auto* img = go->AddComponent<Image>();
    img->SetColor(color);
    return img;
}

Image* CreateSurface(Ref<GameObject> parent, std::string name)
{
    Image* img = CreateImage(parent, std::move(name), kSurface);
    img->SetCornerRadius(kCornerRadius);
    img->SetBorder(kBorderWidth, kBorder);
    return img;
}

Text* CreateText(Ref<GameObject> parent, std::string name, std::string_view text, int size,
    const Color& color, TextAnchor alignment)
{
    Ref<GameObject> go = CreateUiObject(std::move(name), parent);
    auto* t = go->AddComponent<Text>();
    // The view is copied into a string, so the caller's characters need to last only for this
    // call.
    t->SetText(std::string(text));
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetAlignment(alignment);
    // Texts take no pointer hits, so a press on a caption reaches the graphic behind it. Without
    // this the label of a button or a row would be hit instead of its background.
    t->SetRaycastTarget(false);
    return t;
}

Text* CreateBodyText(Ref<GameObject> parent, std::string name, std::string_view text)
{
    Text* t = CreateText(parent, std::move(name), text, kBodySize, kText, TextAnchor::UpperLeft);
    t->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    return t;
}

Text* CreateLabel(Ref<GameObject> parent, std::string name, std::string_view text)
{
    Text* t = CreateText(parent, std::move(name), text, kLabelSize, kTextSecondary, TextAnchor::LowerLeft);
    // The caption has a fixed height of 52 in a stack, and its text is aligned to the bottom, so
    // it sits close to the field that follows.
    t->GetGameObject().AddComponent<LayoutElement>()->SetPreferredHeight(52.f);
    return t;
}

Text* CreateErrorLabel(Ref<GameObject> parent, std::string name)
{
    Text* t = CreateText(parent, std::move(name), "", kLabelSize, kError, TextAnchor::UpperLeft);
    t->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    // The whole object is switched off, not just emptied, so a page has to set the text and also
    // activate the object to show a message.
    t->GetGameObject().SetActive(false);
    return t;
}

Ref<GameObject> CreateHeaderBar(Ref<GameObject> parent, std::string_view title, bool backButton)
{
    Image* bar = CreateImage(parent, "Header", kPrimary);
    Ref<GameObject> go(&bar->GetGameObject());
    TopStrip(RectOf(go), kHeaderHeight);
    // The title starts at the page margin unless a back button takes the left end of the bar; then
    // it starts where the button ends.
    float titleLeft = kMargin;
    if (backButton) {
        Ref<GameObject> back = CreateUiObject("BackButton", go);
        auto& rt = RectOf(back);
        rt.SetAnchors({0.f, 0.f}, {0.f, 1.f});
        rt.SetPivot({0.f, 0.5f});
        // The anchors already span the bar's height, so the 0 adds nothing to it. With the bar's
        // height as the width, the button is a square, 160 by 160 for a bar of 160.
        rt.SetSizeDelta({kHeaderHeight, 0.f});
        rt.SetAnchoredPosition({0.f, 0.f});
        auto* hit = back->AddComponent<Image>();
        // The image has the colour of the bar, so it gives the button an area to press without
        // drawing a visible box around the arrow.
        hit->SetColor(kPrimary);
        auto* b = back->AddComponent<Button>();
        b->SetColors(ButtonColors());
        Text* arrow
            = CreateText(back, "Text", "\u2190", kTitleSize + 8, kOnPrimary, TextAnchor::MiddleCenter);
        Stretch(*arrow->Rect());
        titleLeft = kHeaderHeight;
    }
    Text* t = CreateText(go, "Title", title, kTitleSize, kOnPrimary, TextAnchor::MiddleLeft);
    t->SetStyle(FontStyle::Bold);
    t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    Stretch(*t->Rect(), titleLeft, 0.f, kMargin, 0.f);
    return go;
}

VerticalLayoutGroup* CreatePageBody(Ref<GameObject> parent, std::string name)
{
    Ref<GameObject> go = CreateUiObject(std::move(name), parent);
    BelowTop(RectOf(go), kHeaderHeight);
    auto* g = go->AddComponent<VerticalLayoutGroup>();
    // The padding takes whole numbers, so any fraction of the margin is dropped here.
    const int m = static_cast<int>(kMargin);
    g->SetPadding({m, m, m, m});
    g->SetSpacing(kSpacing);
    // Children are stretched to the width of the page but keep their own heights, so spare room
    // stays empty instead of being shared out among the controls.
    g->SetChildForceExpandHeight(false);
    g->SetChildForceExpandWidth(true);
    return g;
}

namespace {

// Shared by both button kinds. Primary puts kOnPrimary text on a kPrimary fill without a border;
// secondary puts kPrimary text on a kSurface fill and needs the border to stand out from a page of
// similar colour.
Button* MakeButton(Ref<GameObject> parent, std::string name, std::string_view label, bool primary)
{
    Image* bg = CreateImage(parent, std::move(name), primary ? kPrimary : kSurface);
    bg->SetCornerRadius(kCornerRadius);
    if (!primary)
        bg->SetBorder(kBorderWidth, kBorder);
    Ref<GameObject> go(&bg->GetGameObject());
    // The rectangle's size serves a button placed by hand, while the LayoutElement on the next
    // line tells a layout group the height to give it. Change both heights together.
    RectOf(go).SetSizeDelta({600.f, kTouchTarget});
    go->AddComponent<LayoutElement>()->SetPreferredHeight(kTouchTarget);
    auto* b = go->AddComponent<Button>();
    b->SetColors(ButtonColors());
    b->SetTargetGraphic(bg);
    Text* t
        = CreateText(go, "Text", label, kBodySize, primary ? kOnPrimary : kPrimary, TextAnchor::MiddleCenter);
    t->SetStyle(FontStyle::Bold);
    t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    Stretch(*t->Rect(), kFieldPadding, 0.f, kFieldPadding, 0.f);
    return b;
}

} // namespace

Button* CreatePrimaryButton(Ref<GameObject> parent, std::string name, std::string_view label)
{
    return MakeButton(parent, std::move(name), label, true);
}

Button* CreateSecondaryButton(Ref<GameObject> parent, std::string name, std::string_view label)
{
    return MakeButton(parent, std::move(name), label, false);
}

InputField* CreateInputField(
    Ref<GameObject> parent, std::string name, std::string_view placeholder, ContentType type)
{
    Image* bg = CreateSurface(parent, std::move(name));
    Ref<GameObject> go(&bg->GetGameObject());
    RectOf(go).SetSizeDelta({600.f, kTouchTarget});
    go->AddComponent<LayoutElement>()->SetPreferredHeight(kTouchTarget);
    Text* ph
        = CreateText(go, "Placeholder", placeholder, kFieldTextSize, kTextSecondary, TextAnchor::MiddleLeft);
    // Replaces the colour passed just above with the same one at 70 % opacity, so a placeholder
    // looks fainter than real text.
    ph->SetColor(Color(kTextSecondary.r, kTextSecondary.g, kTextSecondary.b, 0.7f));
    ph->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    Stretch(*ph->Rect(), kFieldPadding, 0.f, kFieldPadding, 0.f);
    Text* t = CreateText(go, "Text", "", kFieldTextSize, kText, TextAnchor::MiddleLeft);
    // These insets equal those of the placeholder, so typed text begins exactly where the
    // placeholder stood. Change both together.
    Stretch(*t->Rect(), kFieldPadding, 0.f, kFieldPadding, 0.f);
    auto* f = go->AddComponent<InputField>();
    f->SetColors(FieldColors());
    f->SetTargetGraphic(bg);
    // The field needs both texts to show its value and its placeholder, which is why they are
    // built before it.
    f->SetTextComponent(t);
    f->SetPlaceholder(ph);
    f->SetContentType(type);
    f->SetCaretColor(kPrimary);
    f->SetSelectionColor(kTextSelection);
    return f;
}

// Returns the inner field, not the box around it. To reach the caption or the error label, a
// caller goes through the box that bears the given name.
InputField* CreateLabelledField(Ref<GameObject> parent, std::string name, std::string_view label,
    std::string_view placeholder, ContentType type, int errorLines)
{
    Ref<GameObject> box = CreateUiObject(std::move(name), parent);
    auto* g = box->AddComponent<VerticalLayoutGroup>();
    g->SetSpacing(12.f);
    g->SetChildForceExpandHeight(false);
    CreateLabel(box, "Label", label);
    InputField* f = CreateInputField(box, "Field", placeholder, type);
    // With zero or fewer lines the error label is a direct child of the stack, found as "Error";
    // otherwise it is one level deeper, as "ErrorRoom/Error".
    if (errorLines <= 0) {
        CreateErrorLabel(box, "Error");
        return f;
    }
    // The room stays when the message goes, so what lies below does not
    // jump away from under the pointer each time a message shows or hides.
    Ref<GameObject> room = CreateUiObject("ErrorRoom", box);
    const int lineHeight = TextLayout::LineHeight(FontWeight::Regular, kLabelSize);
    // Two lines at a line height of 40 reserve 80. The line height is measured at kLabelSize, the
    // size CreateErrorLabel uses, so a change of size there must be made here too.
    room->AddComponent<LayoutElement>()->SetPreferredHeight(static_cast<float>(errorLines * lineHeight));
    Text* error = CreateErrorLabel(room, "Error");
    // The room has no layout group to size its child, so the label is stretched to fill it. The
    // room itself stays active while the label is hidden.
    Stretch(*error->Rect());
    return f;
}

InputField* CreatePasswordField(
    Ref<GameObject> parent, std::string name, std::string_view label, int errorLines)
{
    return CreateLabelledField(parent, std::move(name), label, "Passwort", ContentType::Password, errorLines);
}

Button* CreateListRow(
    Ref<GameObject> parent, std::string name, std::string_view placeNr, std::string_view deviceName)
{
    Image* bg = CreateImage(parent, std::move(name), kSurface);
    Ref<GameObject> go(&bg->GetGameObject());
    RectOf(go).SetSizeDelta({600.f, kRowHeight});
    go->AddComponent<LayoutElement>()->SetPreferredHeight(kRowHeight);
    auto* b = go->AddComponent<Button>();
    b->SetColors(ButtonColors());
    b->SetTargetGraphic(bg);
    Text* place = CreateText(go, "PlaceNr", placeNr, kBodySize, kTextSecondary, TextAnchor::MiddleLeft);
    place->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    auto& pr = *place->Rect();
    // The place column is pinned to the left edge, as tall as the row and of fixed width, so the
    // device names of all rows line up however long the place numbers are.
    pr.SetAnchors({0.f, 0.f}, {0.f, 1.f});
    pr.SetPivot({0.f, 0.5f});
    pr.SetSizeDelta({kPlaceColumnWidth, 0.f});
    pr.SetAnchoredPosition({kMargin, 0.f});
    Text* dn = CreateText(go, "DeviceName", deviceName, kBodySize, kText, TextAnchor::MiddleLeft);
    dn->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    // The name starts after the margin, the place column and a gap of 16. With a margin of 40 and
    // a column of 200, for instance, that is 256 from the left edge.
    Stretch(*dn->Rect(), kMargin + kPlaceColumnWidth + 16.f, 0.f, kMargin, 0.f);
    // The divider is the row's own bottom line, not an object of its own:
    // a list of ten thousand rows keeps ten thousand objects fewer.
    bg->SetBottomLine(kBorderWidth, kBorder);
    return b;
}

Toggle* CreateToggle(Ref<GameObject> parent, std::string name, std::string_view label, bool on)
{
    Ref<GameObject> go = CreateUiObject(std::move(name), parent);
    RectOf(go).SetSizeDelta({600.f, kTouchTarget});
    go->AddComponent<LayoutElement>()->SetPreferredHeight(kTouchTarget);
    // The whole row catches the press, not only the switch.
    auto* hit = go->AddComponent<Image>();
    hit->SetColor(Color::Clear());
    Image* track = CreateImage(go, "Track", kBorder);
    // Half the track's height of 64, which makes its ends full half circles. The knob follows the
    // same rule, 24 for a size of 48, and so is round, with (64 - 48) / 2 = 8 free above and below
    // it when centred.
    track->SetCornerRadius(32.f);
    auto& tr = *track->Rect();
    tr.SetAnchors({0.f, 0.5f}, {0.f, 0.5f});
    tr.SetPivot({0.f, 0.5f});
    tr.SetSizeDelta({128.f, 64.f});
    tr.SetAnchoredPosition({0.f, 0.f});
    Image* knob = CreateImage(Ref<GameObject>(&track->GetGameObject()), "Knob", kSurface);
    knob->SetCornerRadius(24.f);
    knob->Rect()->SetSizeDelta({48.f, 48.f});
    Text* t = CreateText(go, "Label", label, kBodySize, kText, TextAnchor::MiddleLeft);
    t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    // The label starts to the right of the track, so the 128 here has to match the track's width
    // above.
    Stretch(*t->Rect(), 128.f + kSpacing, 0.f, 0.f, 0.f);
    auto* toggle = go->AddComponent<Toggle>();
    ColorBlock c = ButtonColors();
    // The target graphic is the knob, not the row, so the pressed colour meant for button faces is
    // replaced with white.
    c.pressedColor = Color::White();
    toggle->SetColors(c);
    toggle->SetTargetGraphic(knob);
    toggle->SetSwitchParts(track, knob->Rect(), kPrimary, kBorder);
    // Set after the switch parts are known, so the starting state can be shown on them, and
    // without notifying, so building a page does not look like a user's change.
    toggle->SetIsOnWithoutNotify(on);
    return toggle;
}

ScrollRect* CreateScrollView(Ref<GameObject> parent, std::string name)
{
    Ref<GameObject> go = CreateUiObject(std::move(name), parent);
    Stretch(RectOf(go));
    Ref<GameObject> viewport = CreateUiObject("Viewport", go);
    Stretch(RectOf(viewport));
    viewport->AddComponent<RectMask2D>();
    // An invisible graphic so a drag anywhere in the view (also between
    // rows) reaches the scroll view.
    auto* catcher = viewport->AddComponent<Image>();
    catcher->SetColor(Color::Clear());
    Ref<GameObject> content = CreateUiObject("Content", viewport);
    auto& cr = RectOf(content);
    cr.SetAnchors({0.f, 1.f}, {1.f, 1.f});
    // With the pivot on the top edge, content that gets taller grows downwards and its first row
    // stays in place.
    cr.SetPivot({0.5f, 1.f});
    cr.SetSizeDelta({0.f, 0.f});
    cr.SetAnchoredPosition({0.f, 0.f});
    auto* g = content->AddComponent<VerticalLayoutGroup>();
    g->SetChildForceExpandHeight(false);
    Image* bar = CreateImage(go, "Scrollbar", Color::Clear());
    auto& br = *bar->Rect();
    br.SetAnchors({1.f, 0.f}, {1.f, 1.f});
    br.SetPivot({1.f, 0.5f});
    // The bar is 16 shorter than the view. Its pivot is at half height, so 8 stay free at the top
    // and 8 at the bottom; the position below moves it 4 in from the right edge.
    br.SetSizeDelta({kScrollbarWidth, -16.f});
    br.SetAnchoredPosition({-4.f, 0.f});
    Image* handle = CreateImage(Ref<GameObject>(&bar->GetGameObject()), "Handle", kTextSecondary);
    // Replaces the solid colour given at creation with one at 60 % opacity, so rows under the
    // handle show through. The bar behind it is clear, so only the handle is seen.
    handle->SetColor(Color(kTextSecondary.r, kTextSecondary.g, kTextSecondary.b, 0.6f));
    handle->SetCornerRadius(kScrollbarWidth * 0.5f);
    auto* sb = bar->GetGameObject().AddComponent<Scrollbar>();
    sb->SetTargetGraphic(handle);
    sb->SetHandleRect(handle->Rect());
    auto* sr = go->AddComponent<ScrollRect>();
    sr->SetContent(&cr);
    sr->SetViewport(&RectOf(viewport));
    sr->SetVerticalScrollbar(sb);
    // The content was created with a height of 0; from here on the scroll view fits it to its
    // rows.
    sr->SetFitContentHeight(true);
    // A wheel notch moves a few rows, as lists elsewhere on the desktop do.
    sr->SetScrollSensitivity(kWheelRows * kRowHeight);
    return sr;
}

Ref<GameObject> CreateModalDialog(Ref<GameObject> parent, std::string name, std::string_view title,
    std::string_view message, std::string_view buttonLabel)
{
    // The veil is the parent of the card, so activating or deactivating this one object shows or
    // hides the whole dialog.
    Image* veil = CreateImage(parent, std::move(name), kVeil);
    Ref<GameObject> root(&veil->GetGameObject());
    Stretch(RectOf(root));
    root->AddComponent<ModalScope>();
    Image* card = CreateSurface(root, "Dialog");
    Ref<GameObject> dialog(&card->GetGameObject());
    auto& dr = RectOf(dialog);
    dr.SetAnchors({0.f, 0.5f}, {1.f, 0.5f});
    // The anchors span the parent's width at half its height, so the card leaves one margin on
    // each side. With a margin of 40 in a parent 1000 wide it is 920 wide.
    dr.SetSizeDelta({-2.f * kMargin, 400.f});
    auto* g = dialog->AddComponent<VerticalLayoutGroup>();
    const int m = static_cast<int>(kMargin);
    g->SetPadding({m, m, m, m});
    g->SetSpacing(kSpacing);
    g->SetChildForceExpandHeight(false);
    Text* t = CreateText(dialog, "Title", title, kBodySize + 4, kText, TextAnchor::MiddleLeft);
    t->SetStyle(FontStyle::Bold);
    Text* msg = CreateBodyText(dialog, "Message", message);
    msg->SetColor(kTextSecondary);
    // The button is not handed back, so a page finds it as "Dialog/OkButton" below the returned
    // object to connect its click.
    CreatePrimaryButton(dialog, "OkButton", buttonLabel);
    dialog->AddComponent<ContentSizeFitter>();
    // Switched off only once the tree is complete, so the caller gets a finished dialog that it
    // just has to activate.
    root->SetActive(false);
    return root;
}

} // namespace kwo::widgets
