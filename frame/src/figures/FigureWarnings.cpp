/*
 * Builds the warning texts shown before statements are produced, and shows them in a warning box.
 * One text lists accounts that no statement section takes yet still hold a closing balance. The
 * other counts journal lines with an amount below one yen and lists opening balances that have
 * such a part. Journal lines are found by walking a ClRuleShiwake over the month window. An empty
 * text means there is nothing to warn about, and nothing is shown.
 */
#include "frame/figures/FigureWarnings.h"

#include <memory>

#include "books/BkrCmn.h"
#include "books/BkrLedger.h"
#include "books/BkrLink.h"
#include "books/Vocabulary.h"
#include "frame/conditions/Texts.h"
#include "frame/run/Fault.h"
#include "win/window.h"

namespace frame {

namespace {

constexpr std::uint32_t kStatementBits =
    books::cls::kBalanceSheet | books::cls::kIncomeStatement | books::cls::kManufacturingCost;

// An amount as the warnings show it: whole yen with thousands separators, and the part of a yen
// in four places where there is one.
std::string YenWithPart(long long tenThousandths) {
    // Negation in unsigned arithmetic keeps the most negative count defined. 12340050
    // ten-thousandths gives whole 1234 with part 50, shown with the part padded to "0050".
    const bool negative = tenThousandths < 0;
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(tenThousandths)
                 : static_cast<unsigned long long>(tenThousandths);
    std::string text(static_cast<const char*>(
        FormatNumberText(CString(std::to_string(magnitude / 10000).c_str()), 1)));
    if (const unsigned long long part = magnitude % 10000; part != 0) {
        std::string digits = std::to_string(part);
        text += "." + std::string(4 - digits.size(), '0') + digits;
    }
    return (negative ? "-" : "") + text + "円";
}

void AddAccount(std::string& text, const NamedFigure& figure, const char* label) {
    text += "\r\n科目コード\t： " + std::to_string(books::AccountOf(figure.code));
    // The part of the code below 10000, when nonzero, follows a hyphen as a sub-code.
    if (figure.code % 10000 != 0) text += "-" + std::to_string(figure.code % 10000);
    text += "\r\n正式名称\t： " + figure.name;
    text += std::string("\r\n") + label + "\t： " + YenWithPart(figure.amount) + "\r\n";
}

}  // namespace

// True only when the class has none of the three statement bits and at least one of the special or
// excluded bits: kSpecial alone is outside, kSpecial with kBalanceSheet is not.
bool IsOutsideTheStatements(std::uint32_t classCode) {
    return (classCode & kStatementBits) == 0 &&
           (classCode & (books::cls::kSpecial | books::cls::kExcluded)) != 0;
}

std::string OutsideBalancesText(const std::vector<NamedFigure>& balances) {
    if (balances.empty()) return {};
    std::string text =
        "以下の科目に期末の残高があります。\r\n"
        "諸口や集計対象外の科目は決算書のどの区分にも出力されないため、"
        "貸借対照表の資産と負債・純資産の合計が一致しません。\r\n";
    for (const NamedFigure& b : balances) AddAccount(text, b, "残高");
    text += "\r\n仕訳を見直して残高を振り替えてから、もう一度処理を行ってください。\r\n";
    return text;
}

FractionLines FindFractionLines(const StDATAINFO* data, const StFINDINFO* window) {
    auto rule = std::make_unique<ClRuleShiwake>();
    rule->AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
    rule->SetCurDataID(data);
    rule->AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
    // The single condition nests the window's own find list, so the walk covers only the window's
    // months.
    StFINDINFO conditions[1] = {};
    conditions[0].item = 999;
    conditions[0].nested = FindListHandle(window);
    const char* why = "the journal lines with a part of a yen cannot be read";
    long rc = rule->MoveReady(conditions, nullptr, nullptr, ClRuleShiwake::kForwardCursor);
    if (rc != BKR_OK) Raise(FaultKind::Books, std::string(why) + " (" + std::to_string(rc) + ")");
    FractionLines found;
    StSWKTINFO line{};
    while ((rc = rule->MoveNext(&line)) == BKR_OK) {
        const long long amounts[] = {line.debitAmount, line.debitTax, line.creditAmount,
                                     line.creditTax};
        bool part = false;
        // A line counts once, even when more than one of its four amounts holds a part of a yen.
        for (long long a : amounts) part = part || HoldsPartOfYen(a);
        if (!part) continue;
        // Only the first kFractionLinesNamed lines are kept for naming, while count takes every
        // line.
        if (found.first.size() < kFractionLinesNamed) {
            found.first.push_back({long{line.txnNo}, long{line.lineNo}, long{line.date}});
        }
        ++found.count;
    }
    rule->MoveFinish();
    // The loop ends on any non-OK answer, so only BKR_NO_RECORD means the walk reached its end;
    // every other answer raises.
    if (rc != BKR_NO_RECORD) {
        Raise(FaultKind::Books, std::string(why) + " (" + std::to_string(rc) + ")");
    }
    return found;
}

std::string FractionsText(const FractionLines& lines, const std::vector<NamedFigure>& openings) {
    if (lines.count == 0 && openings.empty()) return {};
    std::string text =
        "1円未満の端数がある金額があります。\r\n"
        "出力する金額は1円未満の端数を金額ごとに処理するため、"
        "内訳の合計と合計額が一致しないことがあります。\r\n";
    if (lines.count != 0) {
        text += "\r\n端数のある仕訳：" + std::to_string(lines.count) + "件\r\n";
        for (const FractionLines::Line& l : lines.first) {
            text += "　" + std::to_string(l.date) + "　取引番号 " + std::to_string(l.txnNo) +
                    "　行 " + std::to_string(l.lineNo) + "\r\n";
        }
        // Lines found but not named are summed into one closing count, so 12 found with 10 named
        // adds a line for 2 more.
        if (lines.count > static_cast<long long>(lines.first.size())) {
            text += "　ほか" +
                    std::to_string(lines.count - static_cast<long long>(lines.first.size())) +
                    "件\r\n";
        }
    }
    for (const NamedFigure& o : openings) AddAccount(text, o, "期首残高");
    text += "\r\n金額を1円単位に直してから、もう一度処理を行ってください。\r\n";
    return text;
}

void ShowFiguresWarning(HWND owner, const std::string& text, const char* caption) {
    if (!text.empty()) MessageBoxA(owner, text.c_str(), caption, MB_OK | MB_ICONWARNING);
}

void TellPartsOfYen(HWND owner, const StDATAINFO* data, const StFINDINFO* window,
                    const std::vector<NamedFigure>& openings, const char* caption) {
    // The journal is read even when there are no openings, because the text depends on both.
    ShowFiguresWarning(owner, FractionsText(FindFractionLines(data, window), openings), caption);
}

}  // namespace frame
