// Speed of the device store against references measured in the same run.
//
// Each goal times the store's operation and a bare reference doing the
// unavoidable work on the libraries themselves (scrypt runs, OpenSSL AES and
// libsodium Base64 of the fields, a JSON parse), takes the
// fastest of several rounds of each, and prints the ratio. The table comes
// first; the last lines are one "RATIO <name> <value> <limit>" per goal.
// The settings store is the in-memory one, so the figures show the store's
// own work, not the disk. --smoke runs every path once on tiny sizes (a
// ctest keeps the program from rotting); its ratios mean nothing.
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "store/Crypt.h"
#include "store/DeviceList.h"
#include "store/DeviceListManager.h"
#include "store/ExportedList.h"
#include "store/PasswordListManager.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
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

// The least disturbed of several rounds: on a machine shared with other
// work a round is only ever slowed, never sped up, by what else runs, so
// the fastest round of each side is the fairest pair to compare.
double Best(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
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

// The plain fields an import of these devices encrypts: each value behind
// the record's marker, four per device.
std::vector<std::string> ImportedFields(const std::string& exportJson)
{
    std::vector<std::string> fields;
    const auto parsed = nlohmann::json::parse(exportJson);
    for (const auto& entry : parsed["mList"]) {
        for (const char* member : {"mDn", "mPnr", "mDid", "mKey"}) {
            fields.push_back(std::string(Device::mcCheckString) + entry[member].get<std::string>());
        }
    }
    return fields;
}

struct ReferenceFigures {
    double mAesBase64; // AES-128-CBC there and back, each cipher text through Base64 and back
    double mBase64; // the Base64 half on its own
};

// The least an import can do per field, on the bare libraries: OpenSSL's
// EVP AES-128-CBC with the key set once per direction and only the IV reset
// per field, and libsodium's Base64 of each cipher text and back. Buffers
// are allocated before the clock starts.
ReferenceFigures ReferenceSeconds(const std::vector<std::string>& fields)
{
    const std::vector<uint8_t> key(16, 0x5a);
    const std::vector<uint8_t> iv(16, 0);
    EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* dec = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(enc, EVP_aes_128_cbc(), nullptr, key.data(), iv.data());
    EVP_DecryptInit_ex(dec, EVP_aes_128_cbc(), nullptr, key.data(), iv.data());
    std::vector<uint8_t> cipher(4096);
    std::vector<uint8_t> plain(4096);
    std::vector<char> text(8192);
    std::vector<std::vector<uint8_t>> ciphers;
    size_t sink = 0;

    auto encryptOne = [&](const std::string& field) -> int {
        int n = 0;
        int f = 0;
        EVP_EncryptInit_ex(enc, nullptr, nullptr, nullptr, iv.data());
        EVP_EncryptUpdate(enc, cipher.data(), &n, reinterpret_cast<const uint8_t*>(field.data()),
            static_cast<int>(field.size()));
        EVP_EncryptFinal_ex(enc, cipher.data() + n, &f);
        return n + f;
    };
    auto decryptOne = [&](const uint8_t* data, size_t size) {
        int n = 0;
        int f = 0;
        EVP_DecryptInit_ex(dec, nullptr, nullptr, nullptr, iv.data());
        EVP_DecryptUpdate(dec, plain.data(), &n, data, static_cast<int>(size));
        EVP_DecryptFinal_ex(dec, plain.data() + n, &f);
        return n + f;
    };
    auto base64There = [&](const uint8_t* data, size_t size) {
        sodium_bin2base64(text.data(), text.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
        return std::strlen(text.data());
    };
    auto base64Back = [&](size_t length) {
        size_t size = 0;
        sodium_base642bin(cipher.data(), cipher.size(), text.data(), length, nullptr, &size, nullptr,
            sodium_base64_VARIANT_ORIGINAL);
        return size;
    };

    ReferenceFigures figures{};
    figures.mAesBase64 = Seconds([&] {
        for (const auto& field : fields) {
            const int size = encryptOne(field);
            const size_t length = base64There(cipher.data(), static_cast<size_t>(size));
            const size_t back = base64Back(length);
            sink += static_cast<size_t>(decryptOne(cipher.data(), back));
        }
    });
    ciphers.reserve(fields.size());
    for (const auto& field : fields) {
        const int size = encryptOne(field);
        ciphers.emplace_back(cipher.begin(), cipher.begin() + size);
    }
    figures.mBase64 = Seconds([&] {
        for (const auto& c : ciphers) {
            sink += base64Back(base64There(c.data(), c.size()));
        }
    });
    EVP_CIPHER_CTX_free(enc);
    EVP_CIPHER_CTX_free(dec);
    if (sink == 0) {
        std::printf("the reference produced nothing\n");
    }
    return figures;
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
    ReferenceFigures mReference;
};

// Imports of `small` and of `large` devices into lists of the same size,
// in alternating rounds, so that a change in the machine's load during the
// run weighs on both sizes alike.
std::pair<ImportFigures, ImportFigures> MeasureImports(
    size_t small, size_t large, int rounds, std::mt19937& rng)
{
    struct Case {
        std::string mBase;
        std::string mAdded;
        std::vector<std::string> mFields;
        std::vector<double> mImports;
        std::vector<double> mReferences;
        std::vector<double> mBase64;
    };
    auto make = [&](size_t count) {
        Case c;
        c.mBase = StoredList(ExportJson(count, 0, rng));
        c.mAdded = ExportJson(count, 10'000'000, rng);
        c.mFields = ImportedFields(c.mAdded);
        return c;
    };
    Case cases[] = {make(small), make(large)};
    for (int i = 0; i < rounds; ++i) {
        for (auto& c : cases) {
            c.mImports.push_back(ImportSeconds(c.mBase, c.mAdded));
            const auto reference = ReferenceSeconds(c.mFields);
            c.mReferences.push_back(reference.mAesBase64);
            c.mBase64.push_back(reference.mBase64);
        }
    }
    auto figures = [](const Case& c) {
        return ImportFigures{Best(c.mImports), {Best(c.mReferences), Best(c.mBase64)}};
    };
    return {figures(cases[0]), figures(cases[1])};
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
        rows.push_back({"admin password check", Best(checks)});
        rows.push_back({"2 x bare scrypt", Best(bare)});
        goals.push_back({"admin_check_vs_2_scrypt", Best(checks) / Best(bare), 0.6});
    }

    // The master cipher stays up for the device work below.
    const auto [smallImport, largeImport] = MeasureImports(small, large, rounds, rng);
    rows.push_back(
        {"import " + std::to_string(small) + " into " + std::to_string(small), smallImport.mImport});
    rows.push_back({"raw EVP AES + Base64, " + std::to_string(4 * small) + " fields there and back",
        smallImport.mReference.mAesBase64});
    rows.push_back({"  of which Base64 there and back", smallImport.mReference.mBase64});
    goals.push_back(
        {"import_1k_vs_raw_aes_base64", smallImport.mImport / smallImport.mReference.mAesBase64, 3.0});

    rows.push_back(
        {"import " + std::to_string(large) + " into " + std::to_string(large), largeImport.mImport});
    goals.push_back({"import_10k_vs_1k", largeImport.mImport / smallImport.mImport, 11.0});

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
        rows.push_back({"load+init " + std::to_string(large) + " devices", Best(loads)});
        rows.push_back({"nlohmann parse of the same text", Best(parses)});
        goals.push_back({"load_10k_vs_json_parse", Best(loads) / Best(parses), 3.0});
    }
    Crypt::Dispose();

    std::printf("%-44s %12s\n", "measurement", "ms (best)");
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
