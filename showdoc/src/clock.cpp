/*
 * Reads the local time and converts it to stamp text, back from stamp text, and to a time of day
 * for display. backup_stamp and time_of_stamp share the "YYYYMMDD-HHMMSS" layout, so a change to
 * one needs the same change in the other.
 */
#include "showdoc/clock.h"

#include <cstdio>
#include <ctime>

namespace showdoc {

LocalTime SystemClock::now() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    // The Windows function takes its arguments in the opposite order and returns an error number,
    // not a pointer. Both variants fill the caller's struct instead of a shared one.
    if (localtime_s(&local, &now) != 0)
        return {};
#else
    if (localtime_r(&now, &local) == nullptr)
        return {};
#endif
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string backup_stamp(const LocalTime& time) {
    char text[48];
    // Zero padding keeps the fields at fixed positions and makes text order follow time order.
    const int n = std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", time.year,
                                time.month, time.day, time.hour, time.minute, time.second);
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

namespace {

// The number the digits of text stand for; nothing when text holds anything else.
std::optional<int> digits_value(std::string_view text) {
    // Empty text gives 0. The caller passes at most four digits, so the value can't overflow.
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool leap_year(int year) {
    // Century years are leap only when divisible by 400: 2000 is, 1900 isn't.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table.
int days_in_month(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap_year(year) ? 29 : kDays[month - 1];
}

}  // namespace

// Text after the first 15 characters is ignored, so a numbered stamp such as "20240102-030405.2"
// gives its time too.
std::optional<LocalTime> time_of_stamp(std::string_view stamp) {
    // "YYYYMMDD-HHMMSS" is 15 characters.
    if (stamp.size() < 15 || stamp[8] != '-')
        return std::nullopt;
    const std::optional<int> parts[] = {
        digits_value(stamp.substr(0, 4)),  digits_value(stamp.substr(4, 2)),
        digits_value(stamp.substr(6, 2)),  digits_value(stamp.substr(9, 2)),
        digits_value(stamp.substr(11, 2)), digits_value(stamp.substr(13, 2))};
    for (const std::optional<int>& part : parts) {
        if (!part)
            return std::nullopt;
    }
    const LocalTime time{*parts[0], *parts[1], *parts[2], *parts[3], *parts[4], *parts[5]};
    // The month is checked before days_in_month uses it; swapping them could read outside its
    // table.
    if (time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > days_in_month(time.year, time.month) || time.hour > 23 || time.minute > 59 ||
        time.second > 59)
        return std::nullopt;
    return time;
}

std::string clock_text(const LocalTime& time) {
    char text[32];
    const int n =
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace showdoc
