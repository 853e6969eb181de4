// The administrator login page: the first page after start-up once both
// passwords exist. While the administrator password is locked out the
// field stays disabled.
//
// With a stored simplified password the page logs in by itself as soon as
// its slide-in has ended. Every time the page becomes active the master
// cipher is dropped, so nothing stays unlocked behind the login.
#pragma once

#include "screens/account/LoginPageScript.h"

namespace kwo {

class AdminLoginPageScript : public platform::Behaviour<AdminLoginPageScript, LoginPageScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::InputField> PasswordField;

    AdminLoginPageScript();

    void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss) override;
    void OnPageActive(PageSwitchScript& pss) override;
    void OnPageSwitchedActive(PageSwitchScript& pageSwitch);

    KWO_SCENE_FIELDS(AdminLoginPageScript, LoginPageScript, PasswordField)

protected:
    platform::Ref<platform::InputField> Field() const override { return PasswordField; }
};

} // namespace kwo
