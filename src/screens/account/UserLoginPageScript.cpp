/*
 * Runs the shared login page with MainScript::UserLogin and no lockout.
 */
#include "screens/account/UserLoginPageScript.h"

#include "session/MainScript.h"

namespace kwo {

UserLoginPageScript::UserLoginPageScript()
    : Behaviour(&MainScript::UserLogin, false)
{
}

} // namespace kwo
