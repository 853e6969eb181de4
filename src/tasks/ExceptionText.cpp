/*
 * Rethrows a stored exception to read its message, and walks the call stack into text.
 */
#include "tasks/ExceptionText.h"

#include <execinfo.h>

#include <cstdlib>

namespace kwo {

std::string ExceptionText(const std::exception_ptr& ex)
{
    if (!ex)
        return {};
    try {
        std::rethrow_exception(ex);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

std::string StackTraceText()
{
    void* frames[64];
    int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    std::string text;
    // Frame 0 is this function; the report starts at its caller.
    for (int i = 1; i < count; ++i) {
        text += "\n   at ";
        // backtrace_symbols() returns null when it cannot allocate; each frame then still gets a
        // line.
        text += symbols ? symbols[i] : "?";
    }
    // One allocation holds all the strings, so only the array is freed.
    std::free(symbols);
    return text;
}

} // namespace kwo
