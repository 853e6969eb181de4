#include "app/scene/PageFrame.h"

#include "app/scene/AppLanguage.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace kwo::page_frame {

using platform::GameObject;
using platform::Ref;

// PlaceInButtonBar takes one margin off the top and one off the bottom of this height, which
// leaves a button exactly kTouchTarget tall.
float ButtonBarHeight()
{
    return theme::kTouchTarget + 2.f * theme::kMargin;
}

Ref<GameObject> CreatePage(Ref<GameObject> parent, std::string name)
{
    Ref<GameObject> page = widgets::CreateUiObject(std::move(name), parent);
    // Inactive from the start: only the switcher's copies come to life.
    page->SetActive(false);
    widgets::Stretch(widgets::RectOf(page));
    platform::Image* background = widgets::CreateImage(page, "Background", theme::kBackground);
    widgets::Stretch(*background->Rect());
    app_language::AddTranslation(page);
    return page;
}

// The flag has to match whether the caller also adds a button bar: with false the stack reaches
// down to the page's lower edge, where a bar would overlap it.
Ref<GameObject> CreateBody(Ref<GameObject> page, bool withButtonBar)
{
    platform::VerticalLayoutGroup* body = widgets::CreatePageBody(page);
    Ref<GameObject> go(&body->GetGameObject());
    // The shared header bar covers the top of every page.
    widgets::Stretch(
        widgets::RectOf(go), 0.f, withButtonBar ? ButtonBarHeight() : 0.f, 0.f, theme::kHeaderHeight);
    return go;
}

Ref<GameObject> CreateScrollingBody(Ref<GameObject> page)
{
    Ref<GameObject> area = widgets::CreateUiObject("BodyArea", page);
    widgets::Stretch(widgets::RectOf(area), 0.f, ButtonBarHeight(), 0.f, theme::kHeaderHeight);
    platform::ScrollRect* scroll = widgets::CreateScrollView(area, "ScrollView");
    scroll->SetVerticalScrollbarVisibility(platform::ScrollbarVisibility::AutoHideAndExpandViewport);
    scroll->SetVerticalNormalizedPosition(1.f);
    // Controls belong in the scroll view's content, not in the area around it, so the content is
    // what callers get back.
    Ref<GameObject> body(&scroll->Content()->GetGameObject());
    auto* stack = body->GetComponent<platform::VerticalLayoutGroup>();
    const int m = static_cast<int>(theme::kMargin);
    stack->SetPadding({m, m, m, m});
    stack->SetSpacing(theme::kSpacing);
    stack->SetChildForceExpandHeight(false);
    stack->SetChildForceExpandWidth(true);
    return body;
}

Ref<GameObject> CreateButtonBar(Ref<GameObject> page)
{
    Ref<GameObject> bar = widgets::CreateUiObject("Buttons", page);
    auto& rt = widgets::RectOf(bar);
    rt.SetAnchors({0.f, 0.f}, {1.f, 0.f});
    rt.SetPivot({0.5f, 0.f});
    rt.SetSizeDelta({0.f, ButtonBarHeight()});
    rt.SetAnchoredPosition({0.f, 0.f});
    return bar;
}

void PlaceInButtonBar(Ref<GameObject> button, int index, int count)
{
    // Side by side with the control spacing between them and the outer
    // margins around, each an equal share of the width.
    auto& rt = widgets::RectOf(button);
    const float share = 1.f / static_cast<float>(count);
    // With two buttons the share is 0.5: index 0 spans 0 to 0.5 of the bar's width, index 1 spans
    // 0.5 to 1. The count must be at least 1 and the index below it.
    rt.SetAnchors({share * static_cast<float>(index), 0.f}, {share * static_cast<float>(index + 1), 1.f});
    const float half = theme::kSpacing * 0.5f;
    // Neighbours give half the spacing each on their facing sides, together one kSpacing. A lone
    // button is both first and last and gets the margin on both sides.
    const float left = index == 0 ? theme::kMargin : half;
    const float right = index == count - 1 ? theme::kMargin : half;
    rt.SetOffsetMin({left, theme::kMargin});
    rt.SetOffsetMax({-right, -theme::kMargin});
}

void LayOutButtonBar(std::initializer_list<platform::Button*> buttons)
{
    const int count = static_cast<int>(buttons.size());
    int index = 0;
    for (platform::Button* button : buttons)
        PlaceInButtonBar(Ref<GameObject>(&button->GetGameObject()), index++, count);
}

// Searches from the field's parent, since the label shares the field's box. A null field, a field
// without a parent or a box without an "Error" object gives null.
platform::Text* ErrorLabelOf(Ref<GameObject> fieldObject)
{
    GameObject* box = fieldObject ? fieldObject->Parent() : nullptr;
    if (!box)
        return nullptr;
    const Ref<GameObject> error = box->FindDescendant("Error");
    return error ? error->GetComponent<platform::Text>() : nullptr;
}

LoginPage CreateLoginPage(
    Ref<GameObject> parent, std::string name, const std::string& hint, const std::string& placeholder)
{
    LoginPage login;
    login.mPage = CreatePage(parent, std::move(name));
    Ref<GameObject> body = CreateBody(login.mPage, false);
    widgets::CreateBodyText(body, "Hint", hint);
    login.mField = widgets::CreatePasswordField(body, "Password", placeholder);
    login.mButton = widgets::CreatePrimaryButton(body, "LoginButton", "IDS_LoginButton");
    login.mError = ErrorLabelOf(Ref<GameObject>(&login.mField->GetGameObject()));
    return login;
}

DevicePage CreateDevicePage(Ref<GameObject> parent, std::string name, bool withDeleteToggle)
{
    DevicePage form;
    form.mPage = CreatePage(parent, std::move(name));
    Ref<GameObject> body = CreateBody(form.mPage, true);
    form.mId = widgets::CreateLabelledField(body, "DeviceId", "IDS_DeviceId", "");
    // Shown only: the id is the machine's (read from its label) and never
    // taken back.
    form.mId->SetInteractable(false);
    form.mName = widgets::CreateLabelledField(body, "DeviceName", "IDS_GamingMachine", "IDS_Name");
    form.mPlace = widgets::CreateLabelledField(body, "PlaceNr", "IDS_Place", "IDS_PlaceNumber");
    if (withDeleteToggle)
        form.mDelete = widgets::CreateToggle(body, "DeleteDeviceButton", "IDS_DeleteDevice");

    Ref<GameObject> bar = CreateButtonBar(form.mPage);
    form.mCancel = widgets::CreateSecondaryButton(bar, "CancelButton", "IDS_Cancel");
    form.mApply = widgets::CreatePrimaryButton(bar, "ApplyButton", "IDS_Apply");
    LayOutButtonBar({form.mCancel, form.mApply});
    return form;
}

} // namespace kwo::page_frame
