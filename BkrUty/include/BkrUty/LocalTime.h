// The local clock of the utility library, replaceable so that a run can be replayed at a fixed
// moment.
#pragma once

#include <functional>

namespace BkrUty {

struct LocalTime {
    int year;
    int month;
    int day;
    int hour;
    int minute;
};

// The local date and time now, from the clock in force.
LocalTime GetLocalTime();
// Replaces the clock; an empty function restores the system clock.
void SetLocalTimeSource(std::function<LocalTime()> source);

}  // namespace BkrUty
