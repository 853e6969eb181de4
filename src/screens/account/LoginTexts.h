// The messages the login screens and the password panel show, exactly as
// the users know them.
#pragma once

#include <string>

namespace kwo::login_texts {

inline const std::string mcPleaseWait = "Bitte warten!";
inline const std::string mcInvalidPassword = "Ungültiges Passwort!";
inline const std::string mcInvalidPasswordWait = "Ungültiges Passwort!\n10 Sek. warten";

} // namespace kwo::login_texts
