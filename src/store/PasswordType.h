// The two passwords of the app. The numbers are part of the screens'
// contract; the stored id of a password is the member's name as text.
#pragma once

#include <cstdint>
#include <string>

namespace kwo {

enum class PasswordType : int32_t {
    USER = 0,
    ADMIN = 1,
};

inline std::string PasswordTypeName(PasswordType type)
{
    return type == PasswordType::ADMIN ? "ADMIN" : "USER";
}

} // namespace kwo
