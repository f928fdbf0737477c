#include "showdoc/clock.h"

#include <cstdio>
#include <ctime>

namespace showdoc {

LocalTime SystemClock::now() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    if (localtime_s(&local, &now) != 0)
        return {};
#else
    if (localtime_r(&now, &local) == nullptr)
        return {};
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string backup_stamp(const LocalTime& time) {
    char text[48];
    const int n = std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", time.year,
                                time.month, time.day, time.hour, time.minute, time.second);
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string clock_text(const LocalTime& time) {
    char text[32];
    const int n =
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace showdoc
