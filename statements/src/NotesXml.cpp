/*
 * Turns notes text, already split into lines, into the notes part of a statements XML file, and
 * also writes the ledger detail block. A fixed table of note rows gives each note's display group,
 * id, nesting depth and element name. ClNotesWriter walks that table in order and finds each id's
 * block among its lines. It writes an element holding the block's text lines only for rows whose
 * group flag and own display line are both on. OutputLedgerDetail instead pulls ledger lines from
 * a LedgerSource account by account, and opens its enclosing elements only when a first line
 * arrives.
 */
#include "statements/NotesXml.h"

#include <string>
#include <string_view>

#include "statements/StatementTree.h"
#include "win/mbcs.h"

namespace statements {
namespace {

// Each row is {group, id, depth, name}: the group indexes the display flags, the id is searched
// for in the notes lines, the depth is the XML depth of the element and the name is its tag. Table
// order is the nesting: a row's children are the rows after it with a greater depth, up to the
// next row whose depth is not greater. A row inserted out of place therefore moves other rows
// under a different parent.
constexpr StNOTEROW kNoteRows[] = {
    {0, 1000010, 3, "NotesGoingConcernAssumption"},
    {1, 1010010, 3, "NotesSignificantAccountingPolicy"},
    {1, 1010020, 4, "ValuationBasisValuationMethodAssets"},
    {1, 1010030, 5, "ValuationBasisValuationMethodMarketableSecurities"},
    {1, 1010040, 5, "ValuationBasisValuationMethodInventories"},
    {1, 1010050, 4, "DepreciationMethodFixedAssets"},
    {1, 1010060, 4, "RecordingBasisReserves"},
    {1, 1010070, 4, "RecordingBasisRevenueExpense"},
    {1, 1010080, 4, "OtherSignificantMattersFundamentalsPreparingFinancialStatements"},
    {1, 1010090, 5, "InclusionInterestExpenseAcquisitionCost"},
    {1, 1010100, 5, "SignificantAccountingPoliciesOther"},
    {1, 1010110, 6, "SignificantAccountingPoliciesItemName"},
    {1, 1010120, 6, "SignificantAccountingPoliciesDescription"},
    {1, 1020010, 4, "ChangesAccountingPrincipleProcedure"},
    {1, 1030010, 4, "ChangesPresentation"},
    {2, 1060010, 3, "NoteBalanceSheet"},
    {2, 1060020, 4, "PledgedAssets"},
    {2, 1060030, 4, "AllowanceDoubtfulAccountsDeductedDirectlyAssets"},
    {2, 1060040, 5, "AllowanceDoubtfulAccountsDeductedDirectlyCurrentAssets"},
    {2, 1060050, 5, "AllowanceDoubtfulAccountsDeductedDirectlyLongTermInvestments"},
    {2, 1060060, 4, "DepreciationTangibleAssets"},
    {2, 1060070, 4, "AmountGuaranties"},
    {2, 1060080, 4, "AmountNotesReceivableDiscounted"},
    {2, 1060090, 4, "AmountNotesReceivableEndorsed"},
    {2, 1060100, 4, "MaterialCompensationObligationDamageLitigation"},
    {2, 1060110, 4, "CircumstanceDoubtfulLoan"},
    {2, 1060120, 4, "DishonoredNotesNotesPayable"},
    {2, 1060130, 4, "MonetaryReceivablesPayablesAffiliates"},
    {2, 1060140, 5, "MonetaryReceivablesPayablesAffiliatesDetails"},
    {2, 1060150, 6, "MonetaryReceivablesPayablesAffiliatesAccountName"},
    {2, 1060160, 6, "MonetaryReceivablesPayablesAffiliatesAmount"},
    {2, 1060170, 4, "MonetaryReceivablesPayablesDirectors"},
    {2, 1060180, 5, "MonetaryReceivablesDirectors"},
    {2, 1060190, 5, "MonetaryPayablesDirectors"},
    {2, 1060200, 4, "ParentCompanySecuritiesMarketableSecurities"},
    {2, 1060210, 4, "RecoverableInventoriesEtc"},
    {2, 1060220, 4, "SignificantOwnershipReservedAssets"},
    {2, 1060230, 4, "RevaluationLandBusiness"},
    {2, 1060240, 4, "RevenueReserveSpecialLaw"},
    {2, 1060250, 4, "AdvancedDepreciation"},
    {2, 1060260, 4, "NotesReceivablesNotesPayablesMaturedAtClosingDate"},
    {2, 1060270, 5, "AccountingMethodNotesReceivablesNotesPayablesMaturedClosingDate"},
    {2, 1060280, 5, "NotesReceivablesNotesPayablesMaturedAtClosingDateNotesReceivables"},
    {2, 1060290, 5, "NotesReceivablesNotesPayablesMaturedAtClosingDateNotesPayables"},
    {2, 1060300, 4, "AccountingMethodConsumptionTaxes"},
    {2, 1060310, 4, "OthersNotesBalanceSheet"},
    {2, 1060320, 5, "OthersNotesBalanceSheetItemName"},
    {2, 1060330, 5, "OthersNotesBalanceSheetDescription"},
    {3, 1070010, 3, "NoteIncomeStatement"},
    {3, 1070020, 4, "TransactionsAffiliates"},
    {3, 1070030, 5, "SalesAffiliates"},
    {3, 1070040, 5, "PurchaseAffiliates"},
    {3, 1070050, 5, "OtherOperatingTransactionsAffiliates"},
    {3, 1070060, 5, "NonoperatingTransactionsAffiliates"},
    {3, 1070070, 4, "ValuationLossDeductedClosingInventories"},
    {3, 1070080, 5, "ValuationLossDeductedClosingInventoriesDetails"},
    {3, 1070090, 6, "ValuationLossDeductedClosingInventoriesItemName"},
    {3, 1070100, 6, "ValuationLossDeductedClosingInventoriesAmount"},
    {3, 1070110, 4, "IncomeTaxesPastYear"},
    {3, 1070120, 4, "OtherNotesIncomeStatement"},
    {3, 1070130, 5, "OtherNotesIncomeStatementItemName"},
    {3, 1070140, 5, "OtherNotesIncomeStatementDescription"},
    {4, 1080010, 3, "NotesStatementChangesNetAssets"},
    {4, 1080020, 4, "MattersTypesTotalNumberSharesIssued"},
    {4, 1080030, 5, "SharesIssued"},
    {4, 1080040, 6, "IssuanceNewOrdinaryShares"},
    {4, 1080050, 7, "NumberSharesIssuanceNewOrdinaryShares-P"},
    {4, 1080060, 7, "NumberSharesIncreasedDuringPeriodIssuanceNewOrdinaryShares"},
    {4, 1080070, 7, "NumberSharesDecreasedDuringPeriodIssuanceNewOrdinaryShares"},
    {4, 1080080, 7, "NumberSharesIssuanceNewOrdinaryShares"},
    {4, 1080090, 7, "RemarksIssuanceNewOrdinaryShares"},
    {4, 1080100, 6, "IssuanceNewPreferenceShares"},
    {4, 1080110, 7, "NumberSharesEndPreviousPeriodIssuanceNewPreferenceShares-P"},
    {4, 1080120, 7, "NumberSharesIncreasedDuringPeriodIssuanceNewPreferenceShares"},
    {4, 1080130, 7, "NumberSharesDecreasedDuringPeriodIssuanceNewPreferenceShares"},
    {4, 1080140, 7, "NumberSharesEndPreviousPeriodIssuanceNewPreferenceShares"},
    {4, 1080150, 7, "RemarksIssuanceNewPreferenceShares"},
    {4, 1080160, 6, "TotalSharesIssued"},
    {4, 1080170, 7, "NumberSharesEndPreviousPeriodTotalSharesIssued-P"},
    {4, 1080180, 7, "NumberSharesIncreasedDuringPeriodTotalSharesIssued"},
    {4, 1080190, 7, "NumberSharesDecreasedDuringPeriodTotalSharesIssued"},
    {4, 1080200, 7, "NumberSharesEndPreviousPeriodTotalSharesIssued"},
    {4, 1080210, 7, "RemarksTotalSharesIssued"},
    {4, 1080220, 4, "MattersTypesTotalNumberTreasuryStock"},
    {4, 1080230, 5, "TreasuryStockTypesTotalNumber"},
    {4, 1080240, 6, "TreasuryOrdinaryShares"},
    {4, 1080250, 7, "NumberSharesTreasuryOrdinaryShares-P"},
    {4, 1080260, 7, "NumberSharesIncreasedDuringPeriodTreasuryOrdinaryShares"},
    {4, 1080270, 7, "NumberSharesDecreasedDuringPeriodTreasuryOrdinaryShares"},
    {4, 1080280, 7, "NumberSharesTreasuryOrdinaryShares"},
    {4, 1080290, 7, "RemarksTreasuryOrdinaryShares"},
    {4, 1080300, 6, "TotalTreasuryOrdinaryShares"},
    {4, 1080310, 7, "NumberSharesTotalTreasuryOrdinaryShares-P"},
    {4, 1080320, 7, "NumberSharesIncreasedDuringPeriodTotalTreasuryOrdinaryShares"},
    {4, 1080330, 7, "NumberSharesDecreasedDuringPeriodTotalTreasuryOrdinaryShares"},
    {4, 1080340, 7, "NumberSharesTotalTreasuryOrdinaryShares"},
    {4, 1080350, 7, "RemarksTotalTreasuryOrdinaryShares"},
    {4, 1080360, 4, "MattersSubscriptionRightsSharesTreasurySubscriptionRightsShares"},
    {4, 1080370, 5, "BreakdownSubscriptionRightsShares"},
    {4, 1080380, 6, "TypeStocksPurposeSubscriptionRightsShares"},
    {4, 1080390, 6, "NumberSharesPurposeSubscriptionRightsShares"},
    {4, 1080400, 7, "NumberSharesEndPreviousPeriodSubscriptionRightsShares-P"},
    {4, 1080410, 7, "NumberSharesIncreasedDuringPeriodSubscriptionRightsShares"},
    {4, 1080420, 7, "NumberSharesDecreasedDuringPeriodSubscriptionRightsShares"},
    {4, 1080430, 7, "NumberSharesEndPreviousPeriodSubscriptionRightsShares"},
    {4, 1080440, 6, "SubscriptionRightsSharesBalanceEndCurrentPeriod"},
    {4, 1080450, 6, "RemarksSubscriptionRightsShares"},
    {4, 1080460, 5, "MattersTreasurySubscriptionRightsShares"},
    {4, 1080470, 6, "TypeStocksPurposeTreasurySubscriptionRightsShares"},
    {4, 1080480, 6, "NumberSharesPurposeTreasurySubscriptionRightsShares"},
    {4, 1080490, 6, "TreasurySubscriptionRightsSharesBalanceEndCurrentPeriod"},
    {4, 1080500, 4, "MattersDividends"},
    {4, 1080510, 5, "InCaseCashDividend"},
    {4, 1080520, 6, "ItemsCashDividendTypeStocks"},
    {4, 1080530, 7, "TypeStocksCashDividend"},
    {4, 1080540, 7, "ResolutionCashDividend"},
    {4, 1080550, 7, "TotalDividendCashDividend"},
    {4, 1080560, 7, "DividendsPerShareCashDividend"},
    {4, 1080570, 7, "RecordDateCashDividend"},
    {4, 1080580, 7, "EffectiveDateCashDividend"},
    {4, 1080590, 5, "InCasePropertyDividend"},
    {4, 1080600, 6, "ItemsPropertyDividendTypeStocks"},
    {4, 1080610, 7, "TypeStocksPropertyDividend"},
    {4, 1080620, 7, "ResolutionPropertyDividend"},
    {4, 1080630, 7, "TypeDividendProperty"},
    {4, 1080640, 7, "BookValueDividendProperty"},
    {4, 1080650, 7, "DividendsPerSharePropertyDividend"},
    {4, 1080660, 7, "RecordDatePropertyDividend"},
    {4, 1080670, 7, "EffectiveDatePropertyDividend"},
    {4, 1080680, 5, "DividendsWhichEffectiveDatesAreAfterPeriodDividendsWhichRecordDatesArePeriod"},
    {4, 1080690, 6, "FundsDividendAfterPeriod"},
    {4, 1080700, 6, "InCaseCashDividendAfterPeriod"},
    {4, 1080710, 7, "ItemsCashDividendAfterPeriodTypeStocks"},
    {4, 1080720, 8, "TypeStocksCashDividendAfterPeriod"},
    {4, 1080730, 8, "ResolutionCashDividendAfterPeriod"},
    {4, 1080740, 8, "TotalDividendCashDividendAfterPeriod"},
    {4, 1080750, 8, "DividendsPerShareCashDividendAfterPeriod"},
    {4, 1080760, 8, "RecordDateCashDividendAfterPeriod"},
    {4, 1080770, 8, "EffectiveDateCashDividendAfterPeriod"},
    {4, 1080780, 6, "InCasePropertyDividendAfterPeriod"},
    {4, 1080790, 7, "ItemsPropertyDividendAfterPeriodTypeStocks"},
    {4, 1080800, 8, "TypeStocksPropertyDividendAfterPeriod"},
    {4, 1080810, 8, "ResolutionPropertyDividendAfterPeriod"},
    {4, 1080820, 8, "TypeDividendPropertyAfterPeriod"},
    {4, 1080830, 8, "BookValueDividendPropertyAfterPeriod"},
    {4, 1080840, 8, "DividendsPerSharePropertyDividendAfterPeriod"},
    {4, 1080850, 8, "RecordDatePropertyDividendAfterPeriod"},
    {4, 1080860, 8, "EffectiveDatePropertyDividendAfterPeriod"},
    {5, 1090010, 3, "NotesTaxEffectAccounting"},
    {5, 1090020, 4, "MajorCauseDeferredTaxAssets"},
    {5, 1090030, 4, "MajorCauseDeferredTaxLiabilities"},
    {6, 1100010, 3, "NotesFixedAssetsUsingFinanceLease"},
    {6, 1100020, 4, "EquivalentValueAcquisitionValueEndPeriod"},
    {6, 1100030, 4, "EquivalentValueAccumulatedDepreciationEndPeriod"},
    {6, 1100040, 4, "EquivalentValueUnexpiredLeasePaymentEndPeriod"},
    {6, 1100050, 4, "OtherSignificantMattersLeasedAssets"},
    {7, 1130010, 3, "NotesRelatedPartyTransactions"},
    {7, 1130020, 4, "BreakdownRelatedPartyTransactions"},
    {7, 1130030, 5, "NameRelatedParty"},
    {7, 1130040, 5,
     "RatioVotingRightsOwnedCompanyTotalVotingRightsOwnedAllShareholdersRelatedParty"},
    {7, 1130050, 5,
     "RatioVotingRightsOwnedRelatedPartyTotalVotingRightsOwnedAllShareholdersCompany"},
    {7, 1130060, 5, "RelationshipCompanyRelatedParty"},
    {7, 1130070, 5, "DetailsTransactions"},
    {7, 1130080, 5, "TransactionAmountTransactionType"},
    {7, 1130090, 6, "ItemsTransactions"},
    {7, 1130100, 7, "TransactionType"},
    {7, 1130110, 7, "TransactionAmount"},
    {7, 1130120, 5, "TransactionTermsDecisionPolicyTransactionTerms"},
    {7, 1130130, 5, "EndingBalancesMajorItemsReceivablesPayablesTransactions"},
    {7, 1130140, 5, "ChangesTransactionTerms"},
    {8, 1140010, 3, "NotesPerShareInformation"},
    {8, 1140020, 4, "NetAssetsPerShare"},
    {8, 1140030, 4, "NetIncomeNetLossPerShare"},
    {9, 1150010, 3, "NotesMaterialSubsequentEvents"},
    {10, 1170010, 3, "ItemsOtherNotes"},
    {10, 1170020, 4, "ItemNameOtherNotes"},
    {10, 1170030, 4, "ItemDescriptionOtherNotes"},
};
// Bounds every walk over the table and is the count GetNoteRows reports.
constexpr std::size_t kNoteRowCount = sizeof(kNoteRows) / sizeof(kNoteRows[0]);

// An id line holds the id after kIdMark, the display line holds one flag character right after
// kDispMark, the value line must hold kValueMark, and each text line holds its text after
// kLineMark with every kLineEnd removed.
constexpr std::string_view kIdMark = "<ID>";
constexpr std::string_view kDispMark = "<Disp>";
constexpr std::string_view kValueMark = "<Value>";
constexpr std::string_view kLineMark = "<Line>";
constexpr std::string_view kLineEnd = "</Line>";

// Offsets from a note's id line to its display line, its value line and its first text line.
constexpr std::size_t kDispOffset = 3;
constexpr std::size_t kValueOffset = 4;
// The value line is only checked for its mark; text lines run from this offset down to the first
// line without a line mark.
constexpr std::size_t kTextOffset = 5;

// Points at the CString's own characters without copying, so the view is only good while that line
// is neither changed nor destroyed; the length comes from GetLength, not from a terminating zero.
std::string_view View(const CString& line) {
    return std::string_view(static_cast<LPCSTR>(line), static_cast<std::size_t>(line.GetLength()));
}

bool Contains(std::string_view text, std::string_view needle) {
    return cp932::FindText(text, needle) != cp932::npos;
}

// A line names a note only when it holds the id mark and the id's decimal digits occur somewhere
// after that mark; a line without the mark never matches, whatever digits it holds.
bool NamesNote(std::string_view line, std::string_view idText) {
    std::size_t mark = cp932::FindText(line, kIdMark);
    return mark != cp932::npos &&
           cp932::FindText(line, idText, mark + kIdMark.size()) != cp932::npos;
}

// Every "</Line>" of the text left out, in one pass from the left.
std::string WithoutLineEnds(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    // Each pass copies the text up to the next end mark and resumes just past it; for
    // "ab</Line>cd</Line>" the passes copy "ab" and "cd", the tail is empty, and the result is
    // "abcd".
    for (;;) {
        std::size_t end = cp932::FindTextAt(text, kLineEnd, pos);
        if (end == cp932::npos) break;
        out.append(text.substr(pos, end - pos));
        pos = end + kLineEnd.size();
    }
    // Whatever follows the last end mark, or the whole text when there is none, is kept as it is.
    out.append(text.substr(pos));
    return out;
}

// Converts a ten-thousandths amount to whole yen with ToYen and writes its decimal digits as the
// element's text at the given depth; the writer's own success flag is the result.
BOOL WriteYen(frame::ClXMLWriter* writer, const char* name, long long tenThousandths, int depth) {
    return writer->WriteElement(name, YenDigits(ToYen(tenThousandths)).c_str(), depth);
}

}  // namespace

// The count is stored only when a pointer is given; the table itself is constant and lives for the
// whole run.
const StNOTEROW* GetNoteRows(std::size_t* count) {
    if (count) *count = kNoteRowCount;
    return kNoteRows;
}

// A group is displayed only when the flags exist, the group lies in [0, m_flagCount) and its byte
// is non-zero; the table's groups run from 0 to 10, so a flag array shorter than 11 bytes hides
// group 10 outright.
bool ClNotesWriter::GroupDisplayed(short group) const {
    return m_flags && group >= 0 && static_cast<std::size_t>(group) < m_flagCount &&
           m_flags[group] != 0;
}

// Scans forward from `from` and returns the index of the first line naming the id, or the line
// count when none does, which includes the case where `from` is already at or past the end.
std::size_t ClNotesWriter::FindIdLine(long id, std::size_t from) const {
    std::string idText = std::to_string(id);
    std::size_t count = m_lines.size();
    for (std::size_t i = from; i < count; ++i) {
        if (NamesNote(View(m_lines[i]), idText)) return i;
    }
    return count;
}

// A note may appear on several id lines; the first one whose display line, kDispOffset lines
// below, exists and holds the display mark decides the answer. An id that is never found, or has
// no such line, counts as not displayed.
BOOL ClNotesWriter::IsNoteRowDisplayed(long id) const {
    std::size_t count = m_lines.size();
    for (std::size_t i = FindIdLine(id, 0); i < count; i = FindIdLine(id, i + 1)) {
        // An id line too close to the end to have a display line is passed over, and the search
        // goes on from the next line.
        if (i + kDispOffset >= count) continue;
        std::string_view disp = View(m_lines[i + kDispOffset]);
        std::size_t mark = cp932::FindText(disp, kDispMark);
        if (mark == cp932::npos) continue;
        // Only the single character right after the mark counts: "1" displays the note, while any
        // other character, or none at the end of the line, hides it.
        return disp.substr(mark + kDispMark.size(), 1) == "1" ? TRUE : FALSE;
    }
    return FALSE;
}

// Writes the note's text as one Line element per text line at `depth`, taken from the first block
// naming the id. A missing id, a block too short to reach its value line, or a value line without
// its mark writes nothing and still succeeds, so the caller's element is left empty.
BOOL ClNotesWriter::OutputNoteLines(long id, int depth, frame::ClXMLWriter* writer) {
    if (!writer) return FALSE;
    std::size_t count = m_lines.size();
    std::size_t first = FindIdLine(id, 0);
    // count - first <= kValueOffset means the value line at first + 4 would lie past the end; with
    // 10 lines and the id at index 6, index 10 does not exist.
    if (first >= count || count - first <= kValueOffset) return TRUE;
    if (!Contains(View(m_lines[first + kValueOffset]), kValueMark)) return TRUE;
    for (std::size_t i = first + kTextOffset; i < count; ++i) {
        std::string_view line = View(m_lines[i]);
        std::size_t mark = cp932::FindText(line, kLineMark);
        if (mark == cp932::npos) break;
        // The element's text is everything after the first line mark with every end mark removed,
        // so an inner end mark is dropped as well as the trailing one.
        std::string text = WithoutLineEnds(line.substr(mark + kLineMark.size()));
        if (!writer->WriteElement("Line", text.c_str(), depth)) return FALSE;
    }
    return TRUE;
}

// Writes one row and its whole subtree, then returns the index of the row after the subtree so the
// caller can step from sibling to sibling. A failed write clears *ok, which stops every remaining
// loop up the recursion.
std::size_t ClNotesWriter::OutputNoteSubtree(std::size_t row, frame::ClXMLWriter* writer,
                                             bool* ok) {
    const StNOTEROW& note = kNoteRows[row];
    // The subtree ends at the first later row that is not deeper: row 1 (depth 3) has the deeper
    // rows 2 to 14 after it, and row 15 at depth 3 gives end = 15.
    std::size_t end = row + 1;
    while (end < kNoteRowCount && kNoteRows[end].depth > note.depth) ++end;

    // The row's own element needs both its group flag and its display line. A row that is not
    // written still walks its children, so a displayed child can appear without its parent's
    // element around it.
    bool written = GroupDisplayed(note.group) && IsNoteRowDisplayed(note.id);
    // The text lines go inside the element, one level deeper than its tag.
    if (written && (!writer->OpenTag(note.name, note.depth) ||
                    !OutputNoteLines(note.id, note.depth + 1, writer))) {
        *ok = false;
        return end;
    }
    // Each call returns the next sibling's index, so this loop visits only direct children and
    // lets each recurse into its own.
    for (std::size_t child = row + 1; child < end && *ok;) {
        child = OutputNoteSubtree(child, writer, ok);
    }
    // The closing tag is written only for an element that was opened, and only while nothing has
    // failed.
    if (*ok && written && !writer->CloseTag(note.name, note.depth)) *ok = false;
    return end;
}

// Wraps every note in ListNotesNonConsolidated at depth 2; a null writer or a failed opening tag
// returns FALSE before anything else is written.
BOOL ClNotesWriter::OutputNotes(frame::ClXMLWriter* writer) {
    if (!writer || !writer->OpenTag("ListNotesNonConsolidated", 2)) return FALSE;
    bool ok = true;
    // Each top-level row starts a subtree, and the returned index jumps past that whole subtree to
    // the next one.
    for (std::size_t row = 0; row < kNoteRowCount && ok;) {
        row = OutputNoteSubtree(row, writer, &ok);
    }
    // The wrapper is closed only when every note was written.
    return ok && writer->CloseTag("ListNotesNonConsolidated", 2);
}

namespace {

// Opens one account's QF00780S01 element at depth 3 and writes its label, class name, opening
// amount and closing amount at depth 4; the element stays open for the ledger lines and is closed
// by OutputLedgerDetail.
bool WriteLedgerHead(frame::ClXMLWriter* writer, const StKESSANITEM& item) {
    std::string label = frame::RemoveNameTokens(item.name, kNameMarkers);
    return writer->OpenTag("QF00780S01", 3) &&
           writer->WriteElement("QF00780S0010", label.c_str(), 4) &&
           writer->WriteElement("QF00780S0020", GetAccountClassName(item.classCode), 4) &&
           WriteYen(writer, "QF00780S0030", item.opening, 4) &&
           WriteYen(writer, "QF00780S0040", item.closing, 4);
}

// Writes one ledger line as a complete QF00780S02 element at depth 4 with its fields at depth 5.
// The three names lose their name markers, as the head's label does; the date and description go
// out as they are, and the amount and balance are converted to whole yen.
bool WriteLedgerLine(frame::ClXMLWriter* writer, const StMOTOCHOLINE& line) {
    return writer->OpenTag("QF00780S02", 4) &&
           writer->WriteElement("QF00780S0050", std::to_string(line.number).c_str(), 5) &&
           writer->WriteElement("QF00780S0060", line.date.c_str(), 5) &&
           writer->WriteElement("QF00780S0070",
                                frame::RemoveNameTokens(line.subName, kNameMarkers).c_str(), 5) &&
           writer->WriteElement("QF00780S0080",
                                frame::RemoveNameTokens(line.counterName, kNameMarkers).c_str(),
                                5) &&
           writer->WriteElement("QF00780S0090",
                                frame::RemoveNameTokens(line.counterSubName, kNameMarkers).c_str(),
                                5) &&
           writer->WriteElement("QF00780S0100", line.description.c_str(), 5) &&
           WriteYen(writer, "QF00780S0110", line.amount, 5) &&
           WriteYen(writer, "QF00780S0120", line.balance, 5) && writer->CloseTag("QF00780S02", 4);
}

}  // namespace

// Writes the ledger detail for each item in list order, drawing its lines from the source through
// a sink, and reports progress after each item. When no item receives a line, it returns TRUE
// without writing anything.
BOOL OutputLedgerDetail(frame::ClXMLWriter* writer, const ItemList& items, LedgerSource& source,
                        const std::function<void(std::size_t done)>& accountDone) {
    if (!writer) return FALSE;
    // The block and each account's part open with their first line: books without ledger lines
    // write nothing, as the list form does.
    bool blockOpen = false;
    for (const StKESSANITEM& item : items) {
        // Reset for each item, so every account gets its own head when its first line arrives.
        bool accountOpen = false;
        auto sink = [&](const StMOTOCHOLINE& line) {
            // A line of another account is never written; the sink answers false for it, as it
            // does for a failed write.
            if (line.code != item.code) return false;
            // The outer QF00780S element is opened at most once, on the first line of the whole
            // run.
            if (!blockOpen) {
                if (!writer->OpenTag("QF00780S", 2)) return false;
                blockOpen = true;
            }
            if (!accountOpen) {
                if (!WriteLedgerHead(writer, item)) return false;
                accountOpen = true;
            }
            return WriteLedgerLine(writer, line);
        };
        // Any false from the walk ends the output at once with FALSE.
        if (!source.WalkLedger(item, sink)) return FALSE;
        // Only an account that received a line has an element to close.
        if (accountOpen && !writer->CloseTag("QF00780S01", 3)) return FALSE;
        // Reports the number of items done, taken from the item's place in the contiguous list:
        // the third item reports 3. Items without lines report too, so progress reaches the list's
        // size.
        if (accountDone) accountDone(static_cast<std::size_t>(&item - items.data()) + 1);
    }
    // The outer element is closed only if a first line opened it.
    return !blockOpen || writer->CloseTag("QF00780S", 2);
}

}  // namespace statements
