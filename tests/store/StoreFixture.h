// Shared set-up of the store tests: a real SQLite settings file in a fresh
// temporary folder, a fake clock, and no master cipher at start or end.
#pragma once

#include "platform/base/Clock.h"
#include "platform/base/Secret.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "store/Crypt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace kwo::test {

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kwo-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
        OpenStore();
        mClock = std::make_shared<platform::FakeClock>();
        platform::Clock::Set(mClock);
        Crypt::Dispose();
    }

    void TearDown() override
    {
        Crypt::Dispose();
        platform::Prefs::Install(platform::PrefsStore::InMemory());
        platform::Clock::Set(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    // Drops the open store and opens the file again, as a restart would.
    void OpenStore()
    {
        platform::Prefs::Install(platform::PrefsStore::InMemory());
        auto store = platform::PrefsStore::Open(mFolder);
        ASSERT_NE(store, nullptr);
        platform::Prefs::Install(store);
    }

    // A master cipher from fixed bytes: the device tests need one but not
    // the cost of a password derivation.
    static void InstallMasterKey(uint8_t fill) { ASSERT_TRUE(Crypt::Init(KeyOf(fill))); }

    static std::optional<platform::SecretBytes> KeyOf(uint8_t fill)
    {
        platform::SecretBytes key(32);
        for (size_t i = 0; i < key.size(); ++i)
            key.data()[i] = static_cast<uint8_t>(fill + i);
        return key;
    }

    std::filesystem::path mFolder;
    std::shared_ptr<platform::FakeClock> mClock;
};

} // namespace kwo::test
