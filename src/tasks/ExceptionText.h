// Readable text of a caught exception, for CorException reports.
#pragma once

#include <exception>
#include <string>

namespace kwo {

// what() of a std::exception, "unknown exception" for anything else, "" for none.
std::string ExceptionText(const std::exception_ptr& ex);
// The current call stack, one frame per line, each line starting with "\n   at ".
std::string StackTraceText();

} // namespace kwo
