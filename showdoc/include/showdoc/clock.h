// The local clock, behind an interface that tests replace with a fixed or scripted time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace showdoc {

// A moment of local time, to the second.
struct LocalTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalTime now() const = 0;
};

// The system's local time.
class SystemClock : public Clock {
  public:
    LocalTime now() const override;
};

// A clock that always tells the same time.
class FixedClock : public Clock {
  public:
    explicit FixedClock(LocalTime time) : time_(time) {}
    LocalTime now() const override { return time_; }
    void set(LocalTime time) { time_ = time; }

  private:
    LocalTime time_;
};

// "YYYYMMDD-HHMMSS", the time stamp in backup names.
std::string backup_stamp(const LocalTime& time);

// The time a backup stamp's text starts with ("YYYYMMDD-HHMMSS", what backup_stamp writes), for
// showing it as a date and a time; nothing when the text doesn't start with one or names no
// real date and time (a 13th month, a 30th of February, a 24th hour).
std::optional<LocalTime> time_of_stamp(std::string_view stamp);

// "HH:MM:SS", the time stamp of log lines.
std::string clock_text(const LocalTime& time);

}  // namespace showdoc
