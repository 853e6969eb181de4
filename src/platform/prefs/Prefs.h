// The settings store of the current app, called statically by the app code.
//
// Forwards to the PrefsStore installed in the current app (AppContext), so
// two apps in one process each have the store of their own data folder.
// Until the app installs the store of
// its data folder, a fresh in-memory store serves, so code that runs early
// (and tests) never meets a missing store. Installing null puts a fresh
// in-memory store back.
#pragma once

#include "platform/prefs/PrefsStore.h"

#include <memory>
#include <string>
#include <string_view>

namespace kwo::platform {

class Prefs {
public:
    static void Install(std::shared_ptr<PrefsStore> store);
    static std::shared_ptr<PrefsStore> Store();

    static bool HasKey(std::string_view key) { return Store()->HasKey(key); }
    static std::string GetString(std::string_view key, std::string_view defaultValue = "")
    {
        return Store()->GetString(key, defaultValue);
    }
    static void SetString(std::string_view key, std::string_view value) { Store()->SetString(key, value); }
    static void TakeString(std::string_view key, std::string value)
    {
        Store()->TakeString(key, std::move(value));
    }
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0)
    {
        return Store()->GetInt(key, defaultValue);
    }
    static void SetInt(std::string_view key, int32_t value) { Store()->SetInt(key, value); }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f)
    {
        return Store()->GetFloat(key, defaultValue);
    }
    static void SetFloat(std::string_view key, float value) { Store()->SetFloat(key, value); }
    static void DeleteKey(std::string_view key) { Store()->DeleteKey(key); }
    static void DeleteAll() { Store()->DeleteAll(); }
    [[nodiscard]] static bool Save() { return Store()->Save(); }
};

} // namespace kwo::platform
