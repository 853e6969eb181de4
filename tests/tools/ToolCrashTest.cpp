// kill -9 at random moments during the tool commands whose saves belong
// together: a new store (both passwords and the watchdog time), a new
// administrator password (every record re-encrypted and the new entry) and
// an import. Afterwards SQLite itself, not the store's code, reads the file:
// it must hold exactly the state before the command or the state after it.
//
// KWO_TOOL_CRASH_TRIALS sets the kills per command (scripts/crash-test runs
// 200 each; ctest a few, to keep the suite short).
#include "ToolFixture.h"

#include "platform/base/Secret.h"
#include "platform/prefs/RawStoreReader.h"
#include "store/Crypt.h"
#include "store/Device.h"
#include "store/DeviceList.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

namespace kwo::tool::test {
namespace {

using Rows = std::map<std::string, std::string>;

int Trials()
{
    if (const char* text = std::getenv("KWO_TOOL_CRASH_TRIALS")) {
        return std::max(1, std::atoi(text));
    }
    return 6;
}

bool ReadRows(const fs::path& dir, Rows& rows, std::string& problem)
{
    const fs::path file = dir / "prefs.sqlite";
    return !fs::exists(file) || platform::test::ReadRawStore(file, rows, problem);
}

std::optional<std::string> Get(const Rows& rows, const std::string& key)
{
    const auto it = rows.find(key);
    return it == rows.end() ? std::nullopt : std::optional<std::string>(it->second);
}

enum class Seen { Old, New, Torn };

struct Command {
    const char* name;
    std::vector<std::string> args;
    std::string stdinText;
    // Tells the state after a kill from the state before (`old`) and the
    // state an uninterrupted run left (`done`).
    std::function<Seen(const Rows& old, const Rows& done, const Rows& now)> classify;
};

class ToolCrashTest : public KwopinToolTest {
protected:
    // Runs `command` on copies of `base`, killing it at a random moment in
    // the time an uninterrupted run takes, and checks every outcome.
    void KillAtRandomMoments(const fs::path& base, const Command& command)
    {
        Rows old;
        std::string problem;
        ASSERT_TRUE(ReadRows(base, old, problem)) << problem;
        const fs::path stdinFile = mScratch / "crash.stdin";
        std::ofstream(stdinFile, std::ios::binary | std::ios::trunc) << command.stdinText;
        StartOptions options;
        options.mStdinFile = stdinFile;

        const fs::path reference = mScratch / "reference";
        fs::copy(base, reference, fs::copy_options::recursive);
        const auto start = std::chrono::steady_clock::now();
        const auto finished
            = ToolRunner(mScratch).Start(WithDataDir(command.args, reference), options).Wait();
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_EQ(finished.mExitCode, 0) << finished.mErr;
        Rows done;
        ASSERT_TRUE(ReadRows(reference, done, problem)) << problem;
        ASSERT_EQ(command.classify(old, done, done), Seen::New);
        ASSERT_EQ(command.classify(old, done, old), Seen::Old);

        std::mt19937 rng(std::random_device{}());
        const auto window = std::chrono::duration_cast<std::chrono::microseconds>(took * 11 / 10).count();
        std::uniform_int_distribution<int64_t> delayUs(0, window);
        int seenOld = 0;
        int seenNew = 0;
        const int trials = Trials();
        for (int trial = 0; trial < trials; ++trial) {
            const fs::path dir = mScratch / ("trial" + std::to_string(trial));
            fs::copy(base, dir, fs::copy_options::recursive);
            auto process = ToolRunner(mScratch).Start(WithDataDir(command.args, dir), options);
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
            process.Signal(SIGKILL);
            process.Wait();

            SCOPED_TRACE(std::string(command.name) + ", trial " + std::to_string(trial));
            Rows now;
            ASSERT_TRUE(ReadRows(dir, now, problem)) << problem;
            const Seen seen = command.classify(old, done, now);
            ASSERT_NE(seen, Seen::Torn) << "the store holds neither the old nor the new state";
            ++(seen == Seen::Old ? seenOld : seenNew);
            fs::remove_all(dir);
        }
        std::printf("%s: %d kills in %lld ms runs, old state %d, new state %d, torn 0\n", command.name,
            trials,
            static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
            seenOld, seenNew);
        // Many kills that never once hit either side would prove nothing.
        if (trials >= 50) {
            EXPECT_GT(seenOld, 0);
            EXPECT_GT(seenNew, 0);
        }
    }
};

TEST_F(ToolCrashTest, InitIsAllOrNothing)
{
    const fs::path base = mScratch / "empty";
    fs::create_directories(base);
    fs::permissions(base, fs::perms::owner_all);
    KillAtRandomMoments(base,
        {"init", {"init"}, kPasswords, [](const Rows& old, const Rows&, const Rows& now) {
             const auto passwords = Get(now, "MZ7CGPasswordList");
             const auto stamp = Get(now, "TimeWatchdog");
             if (now == old) {
                 return Seen::Old;
             }
             if (!passwords || !stamp) {
                 return Seen::Torn;
             }
             const auto list = nlohmann::json::parse(*passwords, nullptr, false);
             const bool both = list.is_object() && list["mPasswordList"].is_array()
                 && list["mPasswordList"].size() == 2 && list["mPasswordList"][0]["mPasswordId"] == "ADMIN"
                 && list["mPasswordList"][1]["mPasswordId"] == "USER";
             return both ? Seen::New : Seen::Torn;
         }});
}

// A store with devices and a stale simplified password, as the key change
// meets it in the field.
TEST_F(ToolCrashTest, AdministratorKeyChangeIsAllOrNothing)
{
    const fs::path base = InitialisedStore("base");
    for (int i = 0; i < 20; ++i) {
        const std::string id = "A" + std::to_string(100000000000LL + i).substr(1);
        ASSERT_EQ(Admin({"add-label"}, base, Label(id, std::string(24, 'n'), "001") + "\n").mExitCode, 0);
    }
    StoreRawValue(base, "SimplifiedPassword", "c3RhbGU=");
    KillAtRandomMoments(base,
        {"passwd", {"passwd"}, kAdmin + "\nNeu12345\n", [](const Rows& old, const Rows&, const Rows& now) {
             if (now == old) {
                 return Seen::Old;
             }
             // The new key is random, so "new" is: every part changed at once.
             const bool allChanged = Get(now, "MZ7CGPasswordList") != Get(old, "MZ7CGPasswordList")
                 && Get(now, "MZ7CGDeviceList") != Get(old, "MZ7CGDeviceList")
                 && !Get(now, "SimplifiedPassword") && Get(now, "TimeWatchdog") != Get(old, "TimeWatchdog")
                 && Get(now, "MZ7CGPasswordList") && Get(now, "MZ7CGDeviceList");
             return allChanged ? Seen::New : Seen::Torn;
         }});
}

TEST_F(ToolCrashTest, ImportIsAllOrNothing)
{
    const fs::path base = InitialisedStore("base");
    ASSERT_EQ(
        Admin({"add-label"}, base, Label("A00000000001", std::string(24, 'n'), "001") + "\n").mExitCode, 0);
    platform::SecretBytes master(32);
    ASSERT_TRUE(Crypt::Init(std::optional<platform::SecretBytes>(std::move(master))));
    DeviceList list;
    for (int i = 0; i < 200; ++i) {
        const std::string id = "C" + std::to_string(100000000000LL + i).substr(1);
        list.AddDevice(
            std::make_shared<Device>("Gerät " + std::to_string(i), std::to_string(i % 1000), id, kKey));
    }
    const fs::path file = mScratch / "import.json";
    std::ofstream(file) << list.ExportToJson(std::nullopt);
    list.Clear();
    Crypt::Dispose();

    KillAtRandomMoments(base,
        {"import", {"import", file.string()}, kAdmin + "\n",
            [](const Rows& old, const Rows& done, const Rows& now) {
                if (now == old) {
                    return Seen::Old;
                }
                // The records are encrypted under the store's unchanged key, so
                // the imported list is the same text in every run.
                const bool imported = Get(now, "MZ7CGDeviceList") == Get(done, "MZ7CGDeviceList")
                    && Get(now, "TimeWatchdog") != Get(old, "TimeWatchdog")
                    && Get(now, "MZ7CGPasswordList") == Get(old, "MZ7CGPasswordList");
                return imported ? Seen::New : Seen::Torn;
            }});
}

} // namespace
} // namespace kwo::tool::test
