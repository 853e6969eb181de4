// Reads the --utc argument of the code command: "YYYY-MM-DDTHH:MM[:SS]Z".
//
// Only this one form is accepted, always in UTC (the trailing Z is
// required), so a firmware check can never pick up the local time zone by
// mistake. Returns the time in UTC ticks, or none for any other text or an
// impossible date (month 13, 30 February, hour 24...).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kwo::tool {

[[nodiscard]] std::optional<int64_t> ParseUtcArgument(std::string_view text);

} // namespace kwo::tool
