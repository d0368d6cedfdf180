// What a statement's figures cannot show of the books, told to the user before the file stands:
// a balance on an account that no statement takes (the clearing account, a memo account), and
// amounts with a part of a yen, which the files show in whole yen figure by figure so that their
// sums and totals may part by a yen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "books/records.h"
#include "win/types.h"

namespace frame {

// An account's figure as a warning names it: its code, its name (CP932) and the amount in
// ten-thousandths of a yen.
struct NamedFigure {
    long code = 0;
    std::string name;
    long long amount = 0;
};

// Whether the class is of an account that stands in no statement: no statement bit, and the
// clearing (special) or the memo (excluded) bit.
bool IsOutsideTheStatements(std::uint32_t classCode);

// The warning for the accounts outside the statements that hold a balance at the window's end;
// empty when there are none.
std::string OutsideBalancesText(const std::vector<NamedFigure>& balances);

// Whether an amount in ten-thousandths holds a part of a yen.
constexpr bool HoldsPartOfYen(long long tenThousandths) {
    return tenThousandths % 10000 != 0;
}

// The journal lines of the window whose amount or tax holds a part of a yen: the first of them by
// their transaction, line and date, and how many there are.
struct FractionLines {
    struct Line {
        long txnNo = 0, lineNo = 0, date = 0;
    };
    std::vector<Line> first;
    long long count = 0;
};
inline constexpr std::size_t kFractionLinesNamed = 20;

// Walks the journal lines of `window` (the run's month window) of the data set `data`; a walk
// that fails raises the run's fault.
FractionLines FindFractionLines(const StDATAINFO* data, const StFINDINFO* window);

// The warning naming the lines with a part of a yen and the accounts whose brought-forward
// balance holds one; empty when there are neither.
std::string FractionsText(const FractionLines& lines, const std::vector<NamedFigure>& openings);

// Shows a warning composed above over `owner` with the program's caption; nothing for an empty
// text.
void ShowFiguresWarning(HWND owner, const std::string& text, const char* caption);

// For a file that shows a figure with a part of a yen in whole yen: the warning naming the lines of
// `window` with a part of a yen and the `openings` holding one, over `owner`.
void TellPartsOfYen(HWND owner, const StDATAINFO* data, const StFINDINFO* window,
                    const std::vector<NamedFigure>& openings, const char* caption);

}  // namespace frame
