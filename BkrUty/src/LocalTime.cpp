/*
 * GetLocalTime returns the source installed by SetLocalTimeSource when one is set, and otherwise
 * reads the system clock as local year, month, day, hour and minute.
 */
#include "BkrUty/LocalTime.h"

#include <ctime>
#include <utility>

namespace BkrUty {
namespace {

std::function<LocalTime()>& Source() {
    static std::function<LocalTime()> source;
    return source;
}

}  // namespace

LocalTime GetLocalTime() {
    if (Source()) return Source()();
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

void SetLocalTimeSource(std::function<LocalTime()> source) {
    Source() = std::move(source);
}

}  // namespace BkrUty
