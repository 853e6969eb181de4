// Speed of the device store against references measured in the same run.
//
// Each goal times the store's operation and a bare reference doing the
// unavoidable work (scrypt runs, AES of the fields, a JSON parse), takes the
// median of several rounds of each, and prints the ratio. The table comes
// first; the last lines are one "RATIO <name> <value> <limit>" per goal.
// The settings store is the in-memory one, so the figures show the store's
// own work, not the disk. --smoke runs every path once on tiny sizes (a
// ctest keeps the program from rotting); its ratios mean nothing.
#include "platform/crypto/Aes.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "store/Crypt.h"
#include "store/DeviceList.h"
#include "store/DeviceListManager.h"
#include "store/ExportedList.h"
#include "store/PasswordListManager.h"

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kwo;
using Clock = std::chrono::steady_clock;

constexpr const char* kDeviceListKey = "MZ7CGDeviceList";

double Seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Row {
    std::string mName;
    double mSeconds;
};

struct Goal {
    std::string mName;
    double mValue;
    double mLimit;
};

// Plain devices with ids from `firstId` on: place numbers of three digits
// in random order, random 32-digit keys.
std::string ExportJson(size_t count, size_t firstId, std::mt19937& rng)
{
    static const char* hex = "0123456789abcdef";
    ExportedList list;
    for (size_t i = 0; i < count; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "A%011zu", firstId + i);
        char place[8];
        std::snprintf(place, sizeof place, "%03u", static_cast<unsigned>(rng() % 1000));
        std::string key(32, '0');
        for (auto& c : key) {
            c = hex[rng() % 16];
        }
        list.Add(std::make_shared<ExportedData>("Spielgerät " + std::to_string(firstId + i), place, id, key));
    }
    return list.ExportToJson();
}

// The stored text of a list holding `count` devices, made through the store.
std::string StoredList(const std::string& exportJson)
{
    platform::Prefs::DeleteKey(kDeviceListKey);
    {
        DeviceListManager manager;
        manager.ImportDeviceListFromJson(exportJson);
    }
    return platform::Prefs::GetString(kDeviceListKey, "");
}

// The encrypt and decrypt of every field an import of `count` devices must
// do at the least, with the same plain texts, on the bare cipher.
double BareAesSeconds(const std::string& exportJson)
{
    std::vector<std::string> fields;
    const auto parsed = nlohmann::json::parse(exportJson);
    for (const auto& entry : parsed["mList"]) {
        for (const char* member : {"mDn", "mPnr", "mDid", "mKey"}) {
            fields.push_back(std::string(Device::mcCheckString) + entry[member].get<std::string>());
        }
    }
    std::vector<uint8_t> key(16, 0x5a);
    auto aes = platform::AesCbc::Create(key);
    const std::vector<uint8_t> iv(16, 0);
    size_t sink = 0;
    const double seconds = Seconds([&] {
        for (const auto& field : fields) {
            const auto cipher
                = aes->Encrypt(iv, std::span(reinterpret_cast<const uint8_t*>(field.data()), field.size()),
                    platform::AesPadding::PKCS7);
            const auto plain = aes->Decrypt(iv, *cipher, platform::AesPadding::PKCS7);
            sink += plain->size();
        }
    });
    if (sink == 0) {
        std::printf("bare AES produced nothing\n");
    }
    return seconds;
}

// One import of `newJson` into a freshly loaded list stored as `baseText`.
double ImportSeconds(const std::string& baseText, const std::string& newJson)
{
    platform::Prefs::SetString(kDeviceListKey, baseText);
    DeviceListManager manager;
    return Seconds([&] {
        if (!manager.ImportDeviceListFromJson(newJson)) {
            std::printf("import failed\n");
        }
    });
}

struct ImportFigures {
    double mImport;
    double mBareAes;
};

ImportFigures MeasureImport(size_t count, int rounds, std::mt19937& rng)
{
    const std::string base = StoredList(ExportJson(count, 0, rng));
    const std::string added = ExportJson(count, 10'000'000, rng);
    std::vector<double> imports;
    std::vector<double> bare;
    for (int i = 0; i < rounds; ++i) {
        imports.push_back(ImportSeconds(base, added));
        bare.push_back(BareAesSeconds(added));
    }
    return {Median(imports), Median(bare)};
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    if (sodium_init() < 0) {
        std::printf("libsodium failed to start\n");
        return 1;
    }
    platform::Prefs::Install(platform::PrefsStore::InMemory());
    std::mt19937 rng(20261223);

    const int rounds = smoke ? 1 : 7;
    const size_t small = smoke ? 20 : 1'000;
    const size_t large = smoke ? 200 : 10'000;
    std::vector<Row> rows;
    std::vector<Goal> goals;

    // Administrator password check with no master cipher up: the master key
    // and the verifier, two scrypt runs, against two bare runs.
    {
        PasswordListManager passwords;
        const std::string password = "Geheim123";
        if (!passwords.AddPassword(PasswordType::ADMIN, password)) {
            std::printf("setting the administrator password failed\n");
            return 1;
        }
        const auto admin = passwords.GetPassword(PasswordType::ADMIN);
        std::vector<uint8_t> salt(20, 7);
        std::vector<uint8_t> out(32);
        std::vector<double> checks;
        std::vector<double> bare;
        for (int i = 0; i < (smoke ? 1 : 9); ++i) {
            Crypt::Dispose();
            checks.push_back(Seconds([&] {
                if (!admin->IsEqual(password)) {
                    std::printf("password check failed\n");
                }
            }));
            bare.push_back(Seconds([&] {
                for (int run = 0; run < 2; ++run) {
                    if (crypto_pwhash_scryptsalsa208sha256_ll(
                            reinterpret_cast<const uint8_t*>(password.data()), password.size(), salt.data(),
                            salt.size(), 16384, 8, 1, out.data(), out.size())
                        != 0) {
                        std::printf("scrypt failed\n");
                    }
                }
            }));
        }
        rows.push_back({"admin password check", Median(checks)});
        rows.push_back({"2 x bare scrypt", Median(bare)});
        goals.push_back({"admin_check_vs_2_scrypt", Median(checks) / Median(bare), 1.05});
    }

    // The master cipher stays up for the device work below.
    const auto smallImport = MeasureImport(small, rounds, rng);
    rows.push_back(
        {"import " + std::to_string(small) + " into " + std::to_string(small), smallImport.mImport});
    rows.push_back({"bare AES enc+dec of " + std::to_string(4 * small) + " fields", smallImport.mBareAes});
    goals.push_back({"import_1k_vs_bare_aes", smallImport.mImport / smallImport.mBareAes, 5.0});

    const auto largeImport = MeasureImport(large, smoke ? 1 : 3, rng);
    rows.push_back(
        {"import " + std::to_string(large) + " into " + std::to_string(large), largeImport.mImport});
    goals.push_back({"import_10k_vs_1k", largeImport.mImport / smallImport.mImport, 15.0});

    {
        const std::string stored = StoredList(ExportJson(large, 0, rng));
        platform::Prefs::SetString(kDeviceListKey, stored);
        std::vector<double> loads;
        std::vector<double> parses;
        for (int i = 0; i < rounds; ++i) {
            std::unique_ptr<DeviceList> list;
            loads.push_back(Seconds([&] { list = DeviceList::Load("MZ7CG"); }));
            if (list->GetDeviceList().size() != large) {
                std::printf("load found %zu devices\n", list->GetDeviceList().size());
            }
            list.reset();
            nlohmann::json parsed;
            parses.push_back(Seconds([&] { parsed = nlohmann::json::parse(stored); }));
        }
        rows.push_back({"load+init " + std::to_string(large) + " devices", Median(loads)});
        rows.push_back({"nlohmann parse of the same text", Median(parses)});
        goals.push_back({"load_10k_vs_json_parse", Median(loads) / Median(parses), 3.0});
    }
    Crypt::Dispose();

    std::printf("%-44s %12s\n", "measurement", "ms (median)");
    for (const auto& row : rows) {
        std::printf("%-44s %12.3f\n", row.mName.c_str(), row.mSeconds * 1000);
    }
    bool met = true;
    for (const auto& goal : goals) {
        std::printf("RATIO %s %.3f %.2f\n", goal.mName.c_str(), goal.mValue, goal.mLimit);
        met = met && goal.mValue <= goal.mLimit;
    }
    return smoke || met ? 0 : 1;
}
