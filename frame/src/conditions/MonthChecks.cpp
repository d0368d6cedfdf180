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
    const short f = firstMonth;
    const bool wraps = lastMonth >= 100;
    const short t = static_cast<short>(lastMonth % 100);
    if (!wraps) {
        if (start < f || end > t || start > end) return Fail(MonthField::Start, kMonthRangeMessage);
        return {};
    }
    // A year that runs into the next calendar year has two parts: f..12 and 1..t.
    if (f < start && f <= end && end < start) return Fail(MonthField::End, kMonthRangeMessage);
    if (start <= t && (end < start || end > t)) return Fail(MonthField::End, kMonthRangeMessage);
    if (t < start && start < f) return Fail(MonthField::Start, kMonthRangeMessage);
    if (t < end && end < f) return Fail(MonthField::Start, kMonthRangeMessage);
    return {};
}

MonthVerdict CheckIntroductionMonth(short firstMonth, short lastMonth, short end,
                                    short introPosition) {
    short startPos = 0;
    short endPos = 0;
    frame::GetMonthPositions(firstMonth, lastMonth, firstMonth, end, &startPos, &endPos);
    if (endPos < introPosition) return Fail(MonthField::End, kIntroductionMessage);
    return {};
}

MonthVerdict CheckMonths(long periodStart, long periodEnd, short start, short end,
                         short introPosition) {
    short first = 0;
    short last = 0;
    frame::GetPeriodMonths(periodStart, periodEnd, &first, &last);
    MonthVerdict verdict = CheckMonthRange(first, last, start, end);
    if (!verdict.Passed()) return verdict;
    return CheckIntroductionMonth(first, last, end, introPosition);
}

}  // namespace frame
