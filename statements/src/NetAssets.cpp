/*
 * Writes the statement of changes in net assets as XML. For each of the twelve fixed rows, it sums
 * the opening, change and closing amounts, in yen, of the items whose class maps to that row, with
 * the voluntary-reserve class split by the account's name. A row's previous balance, changes and
 * current balance are each written only when nonzero. The retained earnings row also carries the
 * net income from its total line as a change item. The first writer failure ends the output with
 * FALSE.
 */
#include <cstdio>
#include <string>

#include "books/Vocabulary.h"
#include "frame/run/Fault.h"
#include "statements/StatementTree.h"
#include "win/mbcs.h"

namespace statements {
namespace {

constexpr const char* kRowNames[] = {
    "資本金",         "資本準備金",       "その他資本剰余金",
    "利益準備金",     "別途積立金",       "任意積立金",
    "繰越利益剰余金", "自己株式",         "その他有価証券評価差額金",
    "繰延ヘッジ損益", "土地再評価差額金", "新株予約権",
};
constexpr int kRowCount = sizeof(kRowNames) / sizeof(kRowNames[0]);

// The general reserve and the other voluntary reserves share one class; the account's name
// tells them apart.
enum class NameTest { Any, Reserve, NotReserve };
constexpr std::string_view kGeneralReserve = "別途積立金";

// Several entries can feed one row, as row 0 takes three capital stock classes, and one class can
// feed two rows, split by its name test.
struct RowCode {
    int row;
    std::uint32_t code;
    NameTest test;
};

// Each row index must match a position in kRowNames.
constexpr RowCode kRowCodes[] = {
    {0, books::cls::kCapitalStock, NameTest::Any},
    {0, books::cls::kCapitalStockSecond, NameTest::Any},
    {0, books::cls::kCapitalStockThird, NameTest::Any},
    {1, books::cls::kCapitalReserve, NameTest::Any},
    {2, books::cls::kOtherCapitalSurplus, NameTest::Any},
    {3, books::cls::kEarnedReserve, NameTest::Any},
    {4, books::cls::kVoluntaryReserves, NameTest::Reserve},
    {5, books::cls::kVoluntaryReserves, NameTest::NotReserve},
    {6, books::cls::kRetainedEarningsAccount, NameTest::Any},
    {7, books::cls::kTreasuryStock, NameTest::Any},
    {8, books::cls::kSecuritiesValuation, NameTest::Any},
    {9, books::cls::kDeferredHedges, NameTest::Any},
    {10, books::cls::kLandRevaluation, NameTest::Any},
    {11, books::cls::kStockAcquisitionRights, NameTest::Any},
};

// Retained earnings brought forward carry the period's net income as a change item.
constexpr int kRetainedEarningsRow = 6;

// Markers are removed from the name first; Reserve needs the general reserve text in the name, and
// NotReserve needs it absent.
bool Passes(NameTest test, const StKESSANITEM& item) {
    if (test == NameTest::Any) return true;
    bool reserve = cp932::FindText(frame::RemoveNameTokens(item.name, kNameMarkers),
                                   kGeneralReserve) != cp932::npos;
    return reserve == (test == NameTest::Reserve);
}

}  // namespace

BOOL ClStatementWriter::OutputStatementChangesNetAssets(frame::ClXMLWriter* writer,
                                                        short statementType) {
    if (!writer) return FALSE;
    std::string select = std::to_string(statementType);
    if (!writer->OpenTag("StatementChangesNetAssets", 2) ||
        !writer->WriteElement("Select", select.c_str(), 3)) {
        return FALSE;
    }
    for (int row = 0; row < kRowCount; ++row) {
        long long previous = 0;
        long long changes = 0;
        long long current = 0;
        for (const RowCode& entry : kRowCodes) {
            if (entry.row != row) continue;
            ItemCopies copies;
            // A failed item lookup ends the output with FALSE, leaving the tags opened so far
            // unclosed.
            if (!CollectItemsByCode(m_items, entry.code, &copies)) return FALSE;
            for (const StKESSANITEM& item : copies) {
                if (!Passes(entry.test, item)) continue;
                previous += ToYen(item.opening);
                changes += ToYen(item.change);
                current += ToYen(item.closing);
            }
        }
        const bool allZero = previous == 0 && changes == 0 && current == 0;

        // A first year's retained earnings hold no balance and no posting, yet the row carries
        // the year's net income: only a row with nothing at all to show is left out.
        long long netIncome = 0;
        // A missing net income total raises only for a row with amounts; a zero row with no total
        // is simply skipped.
        if (row == kRetainedEarningsRow) {
            const StKESSANITEM* total = FindItemByCode(m_items, books::cls::kNetIncome);
            if (!total && !allZero) {
                char code[16];
                std::snprintf(code, sizeof code, "0x%08X", unsigned{books::cls::kNetIncome});
                frame::Raise(frame::FaultKind::Aggregation,
                             std::string("the statement of changes in net assets takes the net "
                                         "income from its total line, which the chart of "
                                         "accounts does not hold (class ") +
                                 code + ")");
            }
            if (total) netIncome = ToYen(total->change);
        }
        if (allZero && netIncome == 0) continue;
        bool ok = writer->OpenTag("ChangesNetAssetsItem", 3) &&
                  writer->WriteElement("AccountList", kRowNames[row], 4);
        if (ok && previous != 0) {
            ok = writer->WriteElement("BalanceEndPreviousPeriod", YenDigits(previous).c_str(), 4);
        }
        // Example for a first year: previous 0, changes 0 and net income 800 give a row with a
        // total of changes of 0, one change item of 800 and no balance elements.
        if (ok && (changes != 0 || netIncome != 0)) {
            ok = writer->OpenTag("ChangesItemsDuringPeriod", 4) &&
                 writer->WriteElement("TotalChangesItemsDuringPeriod", YenDigits(changes).c_str(),
                                      5);
            if (ok && netIncome != 0) {
                ok = writer->OpenTag("ChangesItem", 5) &&
                     writer->WriteElement("Reason", "当期純利益", 6) &&
                     writer->WriteElement("Amount", YenDigits(netIncome).c_str(), 6) &&
                     writer->CloseTag("ChangesItem", 5);
            }
            ok = ok && writer->CloseTag("ChangesItemsDuringPeriod", 4);
        }
        if (ok && current != 0) {
            ok = writer->WriteElement("BalanceEndCurrentPeriod", YenDigits(current).c_str(), 4);
        }
        if (!ok || !writer->CloseTag("ChangesNetAssetsItem", 3)) return FALSE;
    }
    return writer->CloseTag("StatementChangesNetAssets", 2);
}

}  // namespace statements
