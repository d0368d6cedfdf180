/*
 * Fills a SYSTEMTIME from gettimeofday, split into local calendar fields by localtime_r; a null
 * pointer is ignored, and a failing call leaves every field zeroed.
 */
#include "win/localtime.h"

#include <sys/time.h>

#include <ctime>

void GetLocalTime(SYSTEMTIME* time) {
    if (time == nullptr) return;
    *time = SYSTEMTIME{};
    timeval now{};
    if (gettimeofday(&now, nullptr) != 0) return;
    std::tm local{};
    if (localtime_r(&now.tv_sec, &local) == nullptr) return;
    // struct tm counts years from 1900 and months from 0, hence the offsets.
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    time->wSecond = static_cast<WORD>(local.tm_sec);
    // Microseconds truncate to milliseconds: 999999 gives 999.
    time->wMilliseconds = static_cast<WORD>(now.tv_usec / 1000);
}
