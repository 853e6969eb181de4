/*
 * Passes each finished line from the header's templates to the platform log.
 */
#include "util/DebugScript.h"

namespace kwo {

void DebugScript::Emit(platform::LogLevel level, std::string_view line)
{
    platform::Log::Write(level, line);
}

} // namespace kwo
