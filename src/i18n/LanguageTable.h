// The text tables of the localization service and how a language table
// file becomes one.
//
// A language table is semicolon-separated text (CsvParser with ';' and '"'):
// an optional version row ("version_3"), a header row whose first field is
// "textid" (any case) and whose further fields name languages by their
// LanguageId names (any case), then one row per text id with the texts per
// language. MergeLanguageTable enters the column of one language into a
// table; an id that is there already keeps its first text.
#pragma once

#include "util/LanguageId.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kwo {

// Text id -> translation, ordered by id, looked up by exact id.
using TextTable = std::map<std::string, std::string, std::less<>>;

// A packaged text resource.
struct TextAsset {
    std::string mName;
    std::string mText;
};

// The version of a version row's first field, when it is one: more than
// seven characters, starting with "version_" in any case; the rest read as
// a signed 32-bit number (blanks around it allowed), 0 when it is none.
std::optional<int32_t> VersionOfField(std::string_view field);

// Merges the language's column of one table file into `table`; `version`
// is set when the file has a version row. False when the file contributes
// nothing (no textid header, no column for the language, nothing after a
// version row).
bool MergeLanguageTable(std::string_view text, LanguageId language, TextTable& table, int32_t& version);

} // namespace kwo
