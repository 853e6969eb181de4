// A stand-in for the settings store with the same operations: every entry
// in memory, written as one JSON file when a destination file is set, and
// every call forwarded to the platform store (platform::Prefs) otherwise.
//
//   CustomPrefs::SetDestFile(folder + "/custom.json");   // reads it at once
//   CustomPrefs::SetInt("level", 3);
//   CustomPrefs::Save(false);
//
// An entry holds a text, a float and an int slot; each Set writes only its
// own slot, so a key written with SetInt reads "" from GetString. The file
// is {"mPrefsArray":[{"mKey":…,"mString":…,"mFloat":…,"mInt":…},…]}.
//
// A save never leaves a broken file: the text goes to a new temporary file
// beside the destination, is flushed to the disk, and replaces the old file
// by a rename, so a crash or kill at any moment leaves the old file or the
// new one. The temporary file of a save killed part-way is removed by the
// next save or SetDestFile; a save that is running (another app's on the
// same file) keeps its own. The file is private (mode 0600), and a
// symbolic link is never followed: a link in place of the file is neither
// read nor written through. The state is the current app's.
#pragma once

#include "platform/data/ISerializable.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kwo {

// One entry of the file.
struct PrefsItem : platform::ISerializable {
    std::string mKey;
    std::string mString;
    float mFloat = 0.f;
    int32_t mInt = 0;
    void Fields(platform::JsonFields& f) override;
};

// The whole file.
struct PrefsArray : platform::ISerializable {
    std::vector<PrefsItem> mPrefsArray;
    void Fields(platform::JsonFields& f) override;
};

class CustomPrefs {
public:
    // Texts longer than this are not read as a preference file.
    static constexpr uint64_t kMaxFileBytes = 64ull * 1024 * 1024;

    static const std::string& DestFile();
    // Sets the destination and reads it at once ("" forwards to the
    // platform store again); a failed read keeps the entries in memory.
    static void SetDestFile(std::string path);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.f);
    static void SetString(std::string_view key, std::string_view value);
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    // Writes the file (or saves the platform store); flushFlag changes
    // nothing, every save is flushed. False when the save failed.
    static bool Save(bool flushFlag);

    // Reads the destination: false, with the entries as they were, for a
    // file that cannot be read or is no JSON; false with no entries for
    // JSON without an item list.
    static bool Load();
    // False, and an error line in the debug log, when the file could not
    // be written.
    static bool SaveToFile();
    // The entry, or null.
    static const PrefsItem* GetPrefs(std::string_view key);
};

} // namespace kwo
