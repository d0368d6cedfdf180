#include "frame/conditions/MonthChecks.h"

#include <cstdlib>

#include "frame/figures/FiscalMonths.h"

namespace frame {

short MonthOfText(const char* text) {
    return static_cast<short>(std::strtol(text, nullptr, 10));
}

const char* const kMonthRangeMessage =
    "集計期間に誤りがあります。\n\n集計期間を設定しなおしてください。";
const char* const kIntroductionMessage = "集計期間には、導入開始月より前は指定できません。";

namespace {

MonthVerdict Fail(MonthField field, const char* message) {
    return MonthVerdict{field, message};
}

bool IsMonth(short month) {
    return month >= 1 && month <= 12;
}

}  // namespace

MonthVerdict CheckMonthRange(short firstMonth, short lastMonth, short start, short end) {
    if (!IsMonth(start)) return Fail(MonthField::Start, kMonthRangeMessage);
    if (!IsMonth(end)) return Fail(MonthField::End, kMonthRangeMessage);
    const bool wraps = lastMonth >= 100;
    // The names of the year's months in their order: from the first month's to the last's, once
    // round the calendar when the year runs into the next one (a thirteenth month can bring the
    // first name back).
    const int count = (lastMonth % 100 - firstMonth + (wraps ? 12 : 0)) + 1;
    auto place = [&](short month, bool last) {
        int found = 0;
        for (int i = 0; i < count; ++i) {
            if ((firstMonth - 1 + i) % 12 + 1 != month) continue;
            found = i + 1;
            if (!last) break;
        }
        return found;
    };
    const int from = place(start, false), to = place(end, true);
    // A name outside the year sends the user to the first month; a window that runs backwards,
    // in a year that runs into the next one, to the last.
    if (from == 0 || to == 0) return Fail(MonthField::Start, kMonthRangeMessage);
    if (from > to) return Fail(wraps ? MonthField::End : MonthField::Start, kMonthRangeMessage);
    return {};
}

MonthVerdict CheckMonths(const StDATAINFO& data, short start, short end, short introPosition) {
    const YearMonths year = YearMonths::Of(data);
    MonthVerdict verdict = CheckMonthRange(year.FirstMonth(), year.LastMonth(), start, end);
    if (!verdict.Passed()) return verdict;
    // The window's last month by its place in the year, a short last month or a thirteenth
    // included.
    if (year.LastPlace(end) < introPosition) return Fail(MonthField::End, kIntroductionMessage);
    return {};
}

}  // namespace frame
