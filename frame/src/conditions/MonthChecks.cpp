#include "frame/conditions/MonthChecks.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "frame/figures/FiscalMonths.h"

namespace frame {

short MonthOfText(const char* text) {
    return static_cast<short>(std::strtol(text, nullptr, 10));
}

const char* const kMonthRangeMessage =
    "集計期間に誤りがあります。\n\n集計期間を設定しなおしてください。";
const char* const kIntroductionMessage = "集計期間には、導入開始月より前は指定できません。";

namespace {

MonthVerdict Fail(MonthField field, std::string message) {
    return MonthVerdict{field, std::move(message)};
}

// The refusal of a month the year does not have: a year shorter than twelve months (a first
// year) is told with the months it has, which the user has no other way to learn.
MonthVerdict OutsideTheYear(MonthField field, short firstMonth, short lastMonth, int names) {
    if (names >= 12) return Fail(field, kMonthRangeMessage);
    const bool wraps = lastMonth >= 100;
    return Fail(field, std::string(kMonthRangeMessage) + "\n\nこの会計年度の月は、" +
                           std::to_string(firstMonth) + " 月から" + (wraps ? "翌年 " : " ") +
                           std::to_string(lastMonth % 100) + " 月までです。");
}

bool IsMonth(short month) {
    return month >= 1 && month <= 12;
}

}  // namespace

MonthVerdict CheckMonthRange(short firstMonth, short lastMonth, short start, short end) {
    const bool wraps = lastMonth >= 100;
    // The names of the year's months in their order: from the first month's to the last's, once
    // round the calendar when the year runs into the next one (a thirteenth month can bring the
    // first name back).
    const int count = (lastMonth % 100 - firstMonth + (wraps ? 12 : 0)) + 1;
    const auto outside = [&](MonthField field) {
        return OutsideTheYear(field, firstMonth, lastMonth, count);
    };
    if (!IsMonth(start)) return outside(MonthField::Start);
    if (!IsMonth(end)) return outside(MonthField::End);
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
    if (from == 0 || to == 0) return outside(MonthField::Start);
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
