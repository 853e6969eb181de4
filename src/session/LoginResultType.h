// The answer of a login attempt of the session controller. The numbers are
// part of the screens' contract.
#pragma once

#include <cstdint>

namespace kwo {

enum class LoginResultType : int32_t {
    FAILED = 0,
    // A wrong administrator password that used up the attempts, or any
    // attempt during the wait that follows.
    FAILED_WAIT = 1,
    SUCCEEDED = 2,
};

} // namespace kwo
