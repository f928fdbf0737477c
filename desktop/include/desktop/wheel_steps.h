// Whole wheel steps from the angle deltas of wheel events. A standard wheel reports 120 (one
// eighth of a degree each) for one notch; touchpads and high-resolution wheels report smaller
// deltas, which add up here until they make a whole step. Plain C++, no Qt.
#pragma once

namespace desktop {

class WheelSteps {
  public:
    static constexpr int kNotch = 120;

    // Adds one event's delta and returns the whole notches completed so far, truncated toward
    // zero, with the delta's sign (positive: away from the user). The part of a notch left over
    // is kept for the next event; a delta in the other direction drops it first.
    int add(int delta) {
        if (delta == 0) {
            return 0;
        }
        if ((delta > 0) != (remainder_ > 0) && remainder_ != 0) {
            remainder_ = 0;
        }
        // Wide enough for any int delta on top of a remainder below one notch.
        const long long total = static_cast<long long>(remainder_) + delta;
        const long long notches = total / kNotch;  // toward zero
        remainder_ = static_cast<int>(total % kNotch);
        return static_cast<int>(notches);
    }

    // The part of a notch carried to the next event, with its direction's sign.
    int remainder() const { return remainder_; }

    void reset() { remainder_ = 0; }

  private:
    int remainder_ = 0;
};

}  // namespace desktop
