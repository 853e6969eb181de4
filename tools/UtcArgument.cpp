/*
 * Checks the text in layers, each making the next one valid: length, separators, digits, then
 * calendar ranges. Only values that pass them all reach the conversion to ticks.
 */
#include "UtcArgument.h"

#include "platform/base/Clock.h"

namespace kwo::tool {

namespace {

std::optional<int> Digits(std::string_view text, size_t pos, size_t count)
{
    if (pos + count > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        // Signs and spaces are refused here, so a result is never negative and the range checks
        // need no lower bound for hour, minute and second.
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool IsLeapYear(int year)
{
    // By this rule 2000 and 2024 are leap years, while 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be within 1 to 12, because it indexes the table.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

} // namespace

std::optional<int64_t> ParseUtcArgument(std::string_view text)
{
    // 2026-12-23T08:15Z is 17 characters; with seconds 20.
    if (text.size() != 17 && text.size() != 20) {
        return std::nullopt;
    }
    // The length check above keeps these fixed positions inside the text.
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text.back() != 'Z') {
        return std::nullopt;
    }
    const auto year = Digits(text, 0, 4);
    const auto month = Digits(text, 5, 2);
    const auto day = Digits(text, 8, 2);
    const auto hour = Digits(text, 11, 2);
    const auto minute = Digits(text, 14, 2);
    std::optional<int> second = 0;
    if (text.size() == 20) {
        if (text[16] != ':') {
            return std::nullopt;
        }
        second = Digits(text, 17, 2);
    }
    if (!year || !month || !day || !hour || !minute || !second) {
        return std::nullopt;
    }
    // The month is tested before DaysInMonth uses it, and short-circuiting keeps month 0 or 13
    // away from the table. A leap second written as 60 is refused.
    if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) || *hour > 23
        || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    platform::UtcDateTime dt;
    dt.year = *year;
    dt.month = *month;
    dt.day = *day;
    dt.hour = *hour;
    dt.minute = *minute;
    dt.second = *second;
    return platform::FromUtcDateTime(dt);
}

} // namespace kwo::tool
