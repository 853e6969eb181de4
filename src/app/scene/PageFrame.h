// The frame every page of the main scene is built in: an inactive page
// object that fills the switcher's page area with the background colour,
// a body stack with the outer margins for the page's controls, and a bar
// along the bottom edge for the page's buttons (so they stay at the thumb
// whatever the content above holds).
//
// Page templates stay inactive: the page switcher activates its copies,
// and only those get their creation moment.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Text.h"

#include <initializer_list>
#include <string>

namespace kwo::page_frame {

// Height of the bottom bar: one touch target plus the outer margins.
float ButtonBarHeight();

// The inactive page object `name` under parent, stretched over it, with its
// background.
platform::Ref<platform::GameObject> CreatePage(platform::Ref<platform::GameObject> parent, std::string name);
// "Body": a vertical stack over the page, above the button bar when there is one.
platform::Ref<platform::GameObject> CreateBody(platform::Ref<platform::GameObject> page, bool withButtonBar);
// A body like CreateBody's (above the button bar) inside a vertical scroll
// view, for a page whose controls may not fit the height of a turned
// phone: the stack grows with its controls and scrolls; the scrollbar
// shows only while it does not fit.
platform::Ref<platform::GameObject> CreateScrollingBody(platform::Ref<platform::GameObject> page);
// "Buttons": a bar along the bottom of the page that lays its buttons out side by side.
platform::Ref<platform::GameObject> CreateButtonBar(platform::Ref<platform::GameObject> page);
// Places a button of the bar: slot `index` of `count` equal slots.
void PlaceInButtonBar(platform::Ref<platform::GameObject> button, int index, int count);
// Places the buttons of a bar side by side, in the order given.
void LayOutButtonBar(std::initializer_list<platform::Button*> buttons);
// The error label that a labelled field made by the widget builders holds.
platform::Text* ErrorLabelOf(platform::Ref<platform::GameObject> fieldObject);

// A login page: a hint, one password field with its error label and an
// "Anmelden" button. Taking the focus off the field ends its edit, which
// starts the check; the button itself needs no handler (a second check
// would count twice).
struct LoginPage {
    platform::Ref<platform::GameObject> mPage;
    platform::InputField* mField = nullptr;
    platform::Text* mError = nullptr;
    platform::Button* mButton = nullptr;
};
LoginPage CreateLoginPage(platform::Ref<platform::GameObject> parent, std::string name,
    const std::string& hint, const std::string& placeholder);

// A page that shows one device for editing: the id (shown only), name and
// place-number fields, with withDeleteToggle the "delete" toggle under
// them, and cancel and apply in the button bar.
struct DevicePage {
    platform::Ref<platform::GameObject> mPage;
    platform::InputField* mId = nullptr;
    platform::InputField* mName = nullptr;
    platform::InputField* mPlace = nullptr;
    platform::Toggle* mDelete = nullptr;
    platform::Button* mCancel = nullptr;
    platform::Button* mApply = nullptr;

    // The page's script, given the fields and buttons every device page has.
    template <class Script> Script* AddScript() const
    {
        auto* script = mPage->AddComponent<Script>();
        script->DeviceId = mId;
        script->DeviceName = mName;
        script->PlaceNr = mPlace;
        script->ApplyButton = mApply;
        script->CancelButton = mCancel;
        return script;
    }
};
DevicePage CreateDevicePage(
    platform::Ref<platform::GameObject> parent, std::string name, bool withDeleteToggle);

} // namespace kwo::page_frame
