// Regular expressions over PCRE2 (Perl syntax: look-ahead, back-references).
//
// Patterns and subjects are UTF-8. Deliberate choices: `.` does not match a
// line feed; [a-z], [A-Z], \d and \w are ASCII only (no Unicode properties);
// `$` also matches before a final line feed, as in Perl. Matching is bounded
// by a match and memory limit, so a hostile pattern or a huge subject ends in
// "no match" instead of running for minutes; such a stop, like invalid UTF-8
// in the subject, counts as no match and is never logged (the subject may be
// a password). A compiled Regex is immutable and may be shared by threads.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kwo::platform {

struct RegexMatch {
    size_t begin = 0;
    size_t end = 0;
    // Group 0 is the whole match; groups that did not take part are nullopt.
    std::vector<std::optional<std::string>> groups;
};

class Regex {
public:
    // nullopt when the pattern does not compile.
    [[nodiscard]] static std::optional<Regex> Compile(std::string_view pattern);

    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    ~Regex();

    // Whether the pattern matches somewhere in the subject (anchor it with ^
    // and $ to test the whole text).
    bool IsMatch(std::string_view subject) const;
    // The first match at or after `start`, with its groups.
    std::optional<RegexMatch> Match(std::string_view subject, size_t start = 0) const;

private:
    struct Code;
    explicit Regex(std::shared_ptr<const Code> code);
    std::shared_ptr<const Code> mCode;
};

} // namespace kwo::platform
