// The one culture-aware text comparison of the device list.
//
// Place numbers are compared as texts (so "10" sorts before "9"), with one
// shared ICU collator for the German locale, the app's language; the same
// instance serves every sort so two lists never disagree. SortKey gives a
// byte string whose plain byte order is the collator's order, which lets a
// list sort thousands of records without calling the collator per
// comparison.
#pragma once

#include <string>
#include <string_view>

namespace kwo {

class PlaceNrCollator {
public:
    // <0, 0, >0 like strcmp.
    static int Compare(std::string_view a, std::string_view b);
    static std::string SortKey(std::string_view text);
    // Texts of ASCII digits only (the usual place numbers) collate exactly
    // in byte order, so a sort of such texts may skip the sort keys.
    static bool IsAsciiDigits(std::string_view text);
};

} // namespace kwo
