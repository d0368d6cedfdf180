// The local date and time of the Windows API.
#pragma once

#include "win/types.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// The current local time; a time the system cannot give leaves every field 0.
void GetLocalTime(SYSTEMTIME* time);
