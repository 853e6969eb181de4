// Builders for the pieces every page is made of, in the one look of
// Theme.h: a canvas, plain UI objects, labels, the header bar, buttons,
// labelled input fields, error labels, list rows, toggles, scroll views and
// modal dialogs. Page builders call these so all pages look the same; each
// returns the component a page wires to (and names the objects so tests and
// pages can find them by path).
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/ui/Forward.h"
#include "platform/ui/InputField.h"
#include "platform/ui/TextAnchor.h"

#include <string>
#include <string_view>

namespace kwo::widgets {

using platform::Button;
using platform::Color;
using platform::ContentType;
using platform::GameObject;
using platform::Image;
using platform::InputField;
using platform::RectTransform;
using platform::Ref;
using platform::ScrollRect;
using platform::Text;
using platform::TextAnchor;
using platform::Toggle;
using platform::VerticalLayoutGroup;

// A screen-space canvas on a new root object, and the scene's event system.
Ref<GameObject> CreateCanvas(std::string name = "Canvas", int sortingOrder = 0);
// An object with a rectangle; centred 100 × 100 until placed.
Ref<GameObject> CreateUiObject(std::string name, Ref<GameObject> parent);
RectTransform& RectOf(const Ref<GameObject>& go);

// Placement shorthands (reference pixels).
void Stretch(RectTransform& rt, float left = 0, float bottom = 0, float right = 0, float top = 0);
// Full width of the parent, `height` tall, hanging `top` below its top edge.
void TopStrip(RectTransform& rt, float height, float top = 0, float left = 0, float right = 0);
// Fills the parent below a strip of `top` pixels.
void BelowTop(RectTransform& rt, float top);

Image* CreateImage(Ref<GameObject> parent, std::string name, const Color& color);
// A white card with the border and the rounded corners.
Image* CreateSurface(Ref<GameObject> parent, std::string name);
Text* CreateText(Ref<GameObject> parent, std::string name, std::string_view text, int size,
    const Color& color, TextAnchor alignment = TextAnchor::MiddleLeft);
// A body text that wraps and sizes itself in a layout group.
Text* CreateBodyText(Ref<GameObject> parent, std::string name, std::string_view text);
// A secondary-colour caption above a field.
Text* CreateLabel(Ref<GameObject> parent, std::string name, std::string_view text);
// An error text in the error colour, hidden until a page shows it.
Text* CreateErrorLabel(Ref<GameObject> parent, std::string name = "Error");

// The 160 px primary bar at the top of the parent, with "Title" (and
// "BackButton" when asked for). Returns the bar object.
Ref<GameObject> CreateHeaderBar(Ref<GameObject> parent, std::string_view title, bool backButton = false);
// A vertical stack under the header: outer margins, control spacing.
VerticalLayoutGroup* CreatePageBody(Ref<GameObject> parent, std::string name = "Body");

// A 132 px tall button with a label child "Text": primary (filled) or
// secondary (white with border).
Button* CreatePrimaryButton(Ref<GameObject> parent, std::string name, std::string_view label);
Button* CreateSecondaryButton(Ref<GameObject> parent, std::string name, std::string_view label);
// A field in a white bordered box with a "Text" label child and a
// "Placeholder"; 132 px tall.
InputField* CreateInputField(Ref<GameObject> parent, std::string name, std::string_view placeholder,
    ContentType type = ContentType::Standard);
// Caption + field + hidden error label stacked in one object `name`, which
// holds "Label", "Field" and "Error". With errorLines the label sits in an
// "ErrorRoom" that keeps that many lines free while no message shows.
InputField* CreateLabelledField(Ref<GameObject> parent, std::string name, std::string_view label,
    std::string_view placeholder, ContentType type = ContentType::Standard, int errorLines = 0);
// A masked field whose messages (a check's outcome, a wait) take up to two lines.
InputField* CreatePasswordField(
    Ref<GameObject> parent, std::string name, std::string_view label, int errorLines = 2);

// A 150 px list row button with "PlaceNr" in a fixed column and "DeviceName" beside it.
Button* CreateListRow(
    Ref<GameObject> parent, std::string name, std::string_view placeNr, std::string_view deviceName);
// A switch with a "Label" to its right, 132 px tall.
Toggle* CreateToggle(Ref<GameObject> parent, std::string name, std::string_view label, bool on = false);
// A vertical scroll view filling its parent: "Viewport" (clipping) holding
// "Content" (a vertical stack that rows go into), and a "Scrollbar" that
// hides itself while the content fits. The content is kept as tall as its
// rows; a page that sizes the content itself turns that off with
// SetFitContentHeight(false). A wheel notch scrolls kWheelRows rows.
ScrollRect* CreateScrollView(Ref<GameObject> parent, std::string name);

// A dialog centred over a 50 % veil that covers (and blocks) the whole
// parent: "Dialog" with "Title", "Message" and the primary button
// "OkButton". The veil object is returned, inactive; pages show it. While
// it shows, the keyboard stays inside the dialog (ModalScope).
Ref<GameObject> CreateModalDialog(Ref<GameObject> parent, std::string name, std::string_view title,
    std::string_view message, std::string_view buttonLabel);

} // namespace kwo::widgets
