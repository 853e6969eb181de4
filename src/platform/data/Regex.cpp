// Compiles a pattern into PCRE2 code and runs it against subjects under limits on work and memory.
// Compile builds the code and tries to add JIT code; IsMatch and Match then create match data for
// one call and borrow the calling thread's match context, so threads share only the compiled code.
// A mismatch, a limit reached and a failed allocation of match data look alike to the caller.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/data/Regex.h"

#include <pcre2.h>

namespace kwo::platform {

namespace {

// Enough for every pattern the app uses on any sane input, small enough that
// catastrophic backtracking stops within a fraction of a second.
constexpr uint32_t kMatchLimit = 5'000'000;
// PCRE2 takes this in KiB, so 64 * 1024 is 64 MiB. It binds the interpreter; JIT code is bounded
// by kJitStackMax instead.
constexpr uint32_t kHeapLimitKiB = 64 * 1024;
constexpr size_t kJitStackMax = 4 * 1024 * 1024;

struct MatchContext {
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_jit_stack* jitStack = pcre2_jit_stack_create(32 * 1024, kJitStackMax, nullptr);
    MatchContext()
    {
        if (!context)
            return;
        pcre2_set_match_limit(context, kMatchLimit);
        pcre2_set_depth_limit(context, kMatchLimit);
        pcre2_set_heap_limit(context, kHeapLimitKiB);
        if (jitStack)
            pcre2_jit_stack_assign(context, nullptr, jitStack);
    }
    ~MatchContext()
    {
        pcre2_jit_stack_free(jitStack);
        pcre2_match_context_free(context);
    }
};

// A JIT stack may only be used by one thread at a time, so each thread gets
// its own context.
pcre2_match_context* ThreadMatchContext()
{
    thread_local MatchContext context;
    return context.context;
}

} // namespace

struct Regex::Code {
    pcre2_code* code = nullptr;
    ~Code() { pcre2_code_free(code); }
};

Regex::Regex(std::shared_ptr<const Code> code)
    : mCode(std::move(code))
{
}
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

std::optional<Regex> Regex::Compile(std::string_view pattern)
{
    pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
    if (!compileContext)
        return std::nullopt;
    // With LF as the only newline, a carriage return is an ordinary character: c$ finds nothing in
    // "abc\r\n", as \r stands between c and the final line feed.
    pcre2_set_newline(compileContext, PCRE2_NEWLINE_LF);
    pcre2_set_bsr(compileContext, PCRE2_BSR_ANYCRLF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
        PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &offset, compileContext);
    pcre2_compile_context_free(compileContext);
    if (!code)
        return std::nullopt;
    // Without JIT (not built in, or no executable memory) matching still
    // works through the interpreter.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    auto holder = std::make_shared<Code>();
    holder->code = code;
    return Regex(std::move(holder));
}

bool Regex::IsMatch(std::string_view subject) const
{
    // Only a moved-from Regex has no code.
    if (!mCode)
        return false;
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(mCode->code, nullptr);
    if (!data)
        return false;
    const int rc = pcre2_match(mCode->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
        0, data, ThreadMatchContext());
    pcre2_match_data_free(data);
    return rc >= 0;
}

std::optional<RegexMatch> Regex::Match(std::string_view subject, size_t start) const
{
    // start may equal the size, where an empty match is still possible. It is passed as an offset
    // instead of cutting the subject, so ^ and look-behind see the text before it: ^b finds
    // nothing in "ab" from 1.
    if (!mCode || start > subject.size())
        return std::nullopt;
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(mCode->code, nullptr);
    if (!data)
        return std::nullopt;
    const int rc = pcre2_match(mCode->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
        start, 0, data, ThreadMatchContext());
    std::optional<RegexMatch> result;
    if (rc >= 0) {
        // The count comes from the pattern, so trailing groups that took no part get an entry too:
        // (a)|(b) on "a" gives 3 pairs and the groups "a", "a", nullopt.
        const uint32_t pairs = pcre2_get_ovector_count(data);
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        result.emplace();
        result->begin = ovector[0];
        result->end = ovector[1];
        for (uint32_t i = 0; i < pairs; ++i) {
            const PCRE2_SIZE b = ovector[2 * i];
            const PCRE2_SIZE e = ovector[2 * i + 1];
            // e - b is unsigned, so an end before the begin must not reach substr.
            if (b == PCRE2_UNSET || e < b)
                result->groups.emplace_back(std::nullopt);
            else
                result->groups.emplace_back(std::string(subject.substr(b, e - b)));
        }
    }
    pcre2_match_data_free(data);
    return result;
}

} // namespace kwo::platform
