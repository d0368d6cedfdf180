/*
 * Writes one account's ledger lines to a sink. WalkLedger finds the totals, month window and tax
 * mode kept in LedgerState after the aggregation, and passes them to WalkLedgerLines. That walk
 * binds a ledger rule and reads the account master once for names. It fills the display record
 * with the window's days, then reads the lines in order. Each line becomes a signed amount in the
 * account's own sense, added to a running balance that starts from the opening amount, and carries
 * either the counter account's name or the sundry text. EntryBalances reads a compound entry once
 * to decide which of its lines pair with a named counter account. Read and overflow failures raise
 * a books fault through LedgerFailed; a sink that refuses a record makes the walk return 0.
 */
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "BkrUty/CmnProcHpr.h"
#include "ListofItemsInternal.h"
#include "books/BkrCmn.h"
#include "books/BkrMsgMgr.h"
#include "books/SetAccess.h"
#include "books/Vocabulary.h"
#include "frame/figures/FiscalMonths.h"
#include "frame/run/Fault.h"
#include "statements/Indicator.h"
#include "win/mbcs.h"

namespace statements {

namespace {

constexpr BYTE kSideCredited = 1;
constexpr BYTE kSideDebited = 2;
constexpr BYTE kDebitSide = 1;
constexpr BYTE kSundryWhenCredited = 0x21;
constexpr BYTE kSundryWhenDebited = 0x12;
constexpr BYTE kSundryBothSides = 0x22;
constexpr std::size_t kNameBytes = 30;
constexpr std::size_t kDescriptionBytes = 60;
constexpr int kItemFiscalMonth = 17;
constexpr int kItemTransaction = 6;
constexpr int kJournalCursor = 2;

// Accounts of either excluded class get no ledger: WalkLedgerLines returns success for them
// without reading a line.
bool IsExcludedClass(std::uint32_t classCode) {
    return classCode == books::cls::kExcluded || classCode == books::cls::kExcludedSecond;
}

// The struct is zeroed first, so every field not set here is zero for the books.
StFINDINFO Condition(std::int32_t item, std::int16_t comparison, std::int32_t value) {
    StFINDINFO c;
    std::memset(&c, 0, sizeof c);
    c.item = item;
    c.comparison = comparison;
    c.valueType = 3;
    c.value32 = value;
    c.connector = 0;
    return c;
}

// The ledger walk and the entry reads use the same order, so an entry's lines are met in one
// sequence by both.
StORDERINFO LedgerOrder() {
    StORDERINFO o;
    std::memset(&o, 0, sizeof o);
    const std::int32_t keys[11] = {9, 0, 17, 0, 41, 0, 8, 0, 6, 65536, 64};
    std::memcpy(o.keys, keys, sizeof keys);
    return o;
}

// Every rule object needs the set manager, the data ID and the option link before any move call;
// the ledger rule and the journal rule are both bound here.
template <class Rule>
void Bind(Rule& rule, const StDATAINFO* data) {
    rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
    rule.SetCurDataID(data);
    rule.AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
}

// kNamed pairs a line with the counter account named on it, kSundry shows the sundry text instead,
// and kFailed means the entry could not be read that far.
enum class Counter { kNamed, kSundry, kFailed };

// Whether the lines of a compound entry before each of its lines balance: then that line pairs
// with the counter account named on it. The entry is read once, its running balance kept as it
// is walked, and asked for every ledger line of that entry; the walk stays linear in the size of
// the entry however many of its lines the ledger shows.
class EntryBalances {
public:
    Counter Before(const StDATAINFO* data, const StSWKTINFO& line) {
        if (!m_loaded || m_txnNo != line.txnNo) {
            if (!Load(data, line.txnNo)) return Counter::kFailed;
        }
        auto it = m_before.find(line.lineNo);
        return it == m_before.end() ? m_afterAll : it->second;
    }

private:
    bool Load(const StDATAINFO* data, std::int32_t txnNo) {
        // State is cleared before any read, so an early return leaves m_loaded false and the next
        // call tries this entry again.
        m_loaded = false;
        m_before.clear();
        std::unique_ptr<ClRuleShiwake> rule(new (std::nothrow) ClRuleShiwake());
        if (!rule) return false;
        Bind(*rule, data);
        const StFINDINFO find = Condition(kItemTransaction, 1, txnNo);
        const StORDERINFO order = LedgerOrder();
        if (rule->MoveReady(&find, &order, nullptr, kJournalCursor) != BKR_OK) return false;
        long count = 0;
        if (rule->GetSwkCount(&find, nullptr, &count) != BKR_OK) return false;
        long long x = 0, y = 0;
        // A line past a failed read or an overflowing sum has no answer, as when the entry was
        // read up to that line.
        m_afterAll = Counter::kFailed;
        bool complete = true;
        for (long i = 0; i < count; ++i) {
            StSWKTINFO earlier;
            std::memset(&earlier, 0, sizeof earlier);
            long rc = i == 0 ? rule->MoveFirst(&earlier) : rule->MoveNext(&earlier);
            if (rc == BKR_NO_RECORD) break;
            if (rc != BKR_OK) {
                complete = false;
                break;
            }
            // The balance is recorded before the line's own amounts are added; try_emplace keeps
            // the first value if a line number repeats.
            m_before.try_emplace(earlier.lineNo, x == y ? Counter::kNamed : Counter::kSundry);
            if (!detail::AddAmount(x, earlier.debitAmount) ||
                !detail::AddAmount(x, earlier.debitTax) ||
                !detail::AddAmount(y, earlier.creditAmount) ||
                !detail::AddAmount(y, earlier.creditTax)) {
                complete = false;
                break;
            }
        }
        // Only a full read sets m_afterAll. After a failed read or an overflow, every line not
        // reached answers kFailed.
        if (complete) {
            rule->MoveFinish();
            m_afterAll = x == y ? Counter::kNamed : Counter::kSundry;
        }
        // Even a partial read counts as loaded for this transaction, so its later lines reuse it
        // instead of reading the entry again.
        m_txnNo = txnNo;
        m_loaded = true;
        return true;
    }

    bool m_loaded = false;
    std::int32_t m_txnNo = 0;
    std::unordered_map<std::int32_t, Counter> m_before;
    Counter m_afterAll = Counter::kFailed;
};

constexpr const char* kOutOfRange = "an amount leaves the range of the fixed-point amount";

// A ledger walk that failed: the account, what failed and, where the books said it, their code.
[[noreturn]] void LedgerFailed(long accountCode, const std::string& why) {
    // The code divided by 10000 shows only the account part; for example, 1230005 is shown as 123.
    frame::Raise(frame::FaultKind::Books, "the ledger of account " +
                                              std::to_string(accountCode / 10000) +
                                              " cannot be written: " + why);
}

// The books' result code is appended to the reason in parentheses, so the fault carries both.
void LedgerCheck(long accountCode, const char* what, long result) {
    if (result != BKR_OK) {
        LedgerFailed(accountCode, std::string(what) + " (" + std::to_string(result) + ")");
    }
}

// A journal line as a reason names it.
std::string LineText(const StSWKTINFO& line) {
    return "line " + std::to_string(line.lineNo) + " of the transaction " +
           std::to_string(line.number) + " of " + std::to_string(line.date);
}

}  // namespace

// A code under 10000 is taken as a bare account number and scaled, so 123 looks up 1230000; a code
// with a sub part is looked up as given. FALSE comes back for a null out, an unreadable master or
// an unknown code.
BOOL ClaListofItems::FindAccount(long code, StKAMOKUINFO* out) {
    if (out == nullptr) return FALSE;
    if (code < 10000) code *= 10000;
    LedgerState& state = *m_pLedger;
    // Every ledger line asks for its names: the master is read once and looked up by code.
    if (!state.accountsLoaded && !LoadAccountNames()) return FALSE;
    auto it = state.accounts.find(code);
    if (it == state.accounts.end()) return FALSE;
    *out = it->second;
    return TRUE;
}

// accountsLoaded is set only on success, so a failed read is tried again on the next lookup;
// emplace keeps the first entry when a code repeats.
bool ClaListofItems::LoadAccountNames() {
    LedgerState& state = *m_pLedger;
    auto* set = books::GetSet<ClSetKamoku>();
    // An account master that cannot be read fails the ledger: its names would all be empty.
    if (set == nullptr || set->LoadError() != 0) return false;
    for (const StKAMOKUINFO& a : set->Entries()) state.accounts.emplace(long{a.code}, a);
    state.accountsLoaded = true;
    return true;
}

// Codes not found are cached too, as empty text with found false, so a missing account costs one
// lookup. The returned reference stays valid as the map grows, because unordered_map references
// survive rehashing.
const ClaListofItems::LedgerName& ClaListofItems::NameOf(long code) {
    auto [it, added] = m_pLedger->names.try_emplace(code);
    if (added) {
        StKAMOKUINFO found;
        if (FindAccount(code, &found)) {
            it->second.text =
                detail::FieldText(found.formalName, sizeof found.formalName, kNameBytes);
            it->second.found = true;
        }
    }
    return it->second;
}

// Both the display record and the selection are zeroed for each account, so nothing from the
// previous account carries over. If the data set or its period is unavailable, the days stay zero,
// and WalkLedgerLines raises on that.
void ClaListofItems::PrepareLedgerDisplay(long code, const StFINDINFO* window) {
    StMOTOCHOHYOJIINFO& display = m_pLedger->display;
    std::memset(&display, 0, sizeof display);
    std::memset(m_pLedger->selection, 0, sizeof m_pLedger->selection);
    display.code = static_cast<std::int32_t>(code);
    display.interim = frame::WindowTakesClosing(window, frame::kInterimClosingMonth) ? 1 : 0;
    auto* set = books::GetSet<ClSetData>(SetMgr());
    if (set == nullptr) return;
    std::unique_ptr<ClBkrPeriod> period(set->GetBkrPeriod());
    if (!period) return;
    long first = 0, last = 0;
    frame::WindowDays(window, *period, &first, &last);
    display.firstDay = static_cast<std::int32_t>(first);
    display.lastDay = static_cast<std::int32_t>(last);
}

// An account with no streamed totals has no ledger to write and counts as done. A missing data
// record or a window of the wrong size counts as failure.
bool ClaListofItems::WalkLedger(const StKESSANITEM& item, const Sink& sink) {
    LedgerState& state = *m_pLedger;
    auto it = state.streamed.find(item.code);
    if (it == state.streamed.end()) return true;
    if (!m_pData || state.window.size() != frame::kMonthWindowSize) return false;
    return WalkLedgerLines(state.taxInclusive, m_pData.get(), state.window.data(), it->second,
                           sink) != 0;
}

int ClaListofItems::WalkLedgerLines(int taxInclusive, StDATAINFO* data, StFINDINFO* window,
                                    const StKAMOKUSUMINFO& total, const Sink& sink) {
    // Accounts kept out by kind, hidden flag, total-line flag or class return 1 with nothing
    // written.
    if (data == nullptr || window == nullptr) return 0;
    const std::uint32_t accountClass = total.classCode;
    if (total.kind != 0 || total.hidden == 1 || total.totalLine == 1 ||
        IsExcludedClass(accountClass)) {
        return 1;
    }
    // The rule is created and bound on first use, then dropped after a walk that ends normally.
    if (!m_pRuleMotocho) {
        m_pRuleMotocho.reset(new (std::nothrow) ClRuleMotocho());
        if (!m_pRuleMotocho) LedgerFailed(total.code, "the memory ran out");
        Bind(*m_pRuleMotocho, data);
    }
    if (!m_pLedger->accountsLoaded && !LoadAccountNames()) {
        LedgerFailed(total.code, "the account master cannot be read for the names");
    }
    const std::int32_t accountCode = total.code;
    PrepareLedgerDisplay(accountCode, window);
    // A zero first or last day marks a period that could not be read in PrepareLedgerDisplay.
    if (m_pLedger->display.firstDay == 0 || m_pLedger->display.lastDay == 0) {
        LedgerFailed(accountCode, "the window's first or last day cannot be read");
    }

    // Every line but the interim closing entries, which the display brings in when the window
    // takes them.
    const StFINDINFO find = Condition(kItemFiscalMonth, 2, frame::kInterimClosingMonth);
    const StORDERINFO order = LedgerOrder();
    LedgerCheck(accountCode, "the lines cannot be read",
                m_pRuleMotocho->MoveReady(&find, &order, &m_pLedger->display, 0));
    // The walk moves until the books have no more lines: counting them first would read the
    // account's lines twice.
    LedgerCheck(accountCode, "the lines cannot be read", m_pRuleMotocho->SetMovePos(0));

    // The running balance starts at the account's amount at the window's first position, signed in
    // the account's own sense.
    long long balance = 0;
    if (!detail::OpeningOf(total, taxInclusive, *data, frame::WindowFirstPosition(window),
                           &balance)) {
        LedgerFailed(accountCode, kOutOfRange);
    }
    // Signs follow the account's normal side: for a debit account debits are positive, and for a
    // credit account credits are.
    const bool debitAccount = total.side == kDebitSide;
    const bool taxAccount =
        accountClass == books::cls::kTaxReceived || accountClass == books::cls::kTaxPaid;
    // Line codes are compared by account part only, so a line on a sub-account of this account
    // counts as its own.
    const long accountNo = accountCode / 10000;
    BkrUty::ClCmnProcHpr dates(0);
    std::int32_t lastDate = 0;
    std::string lastDateText;
    EntryBalances entries;

    long result = BKR_OK;
    for (long i = 0;; ++i) {
        m_progress.Pulse();
        StMOTOCHOINFO info;
        std::memset(&info, 0, sizeof info);
        result = i == 0 ? m_pRuleMotocho->MoveFirst(&info) : m_pRuleMotocho->MoveNext(&info);
        if (result != BKR_OK) break;
        const StSWKTINFO& line = info.line;
        const long long debitAmount = line.debitAmount, debitTax = line.debitTax;
        const long long creditAmount = line.creditAmount, creditTax = line.creditTax;
        const long debitNo = line.debitCode / 10000, creditNo = line.creditCode / 10000;
        const bool ownLine = accountNo == debitNo || accountNo == creditNo;

        const BYTE side = info.side;
        // d and c are the amounts that move this account: plain amounts, with tax added in
        // tax-inclusive mode, or the tax-account rules below.
        long long d = debitAmount, c = creditAmount;
        if (taxInclusive) {
            if (!detail::AddAmount(d, debitTax) || !detail::AddAmount(c, creditTax)) {
                LedgerFailed(accountCode, LineText(line) + ": " + kOutOfRange);
            }
        } else if (taxAccount) {
            // Tax-exclusive books carry each side's tax to the provisional account of that side:
            // its ledger takes the tax of the other accounts' sides, and of a side booked to
            // itself the amount with its tax (tax paid at customs).
            const bool collectsDebits = accountClass == books::cls::kTaxPaid;
            if (accountNo != debitNo) {
                d = debitTax;
            } else if (collectsDebits && !detail::AddAmount(d, debitTax)) {
                LedgerFailed(accountCode, LineText(line) + ": " + kOutOfRange);
            }
            if (accountNo != creditNo) {
                c = creditTax;
            } else if (!collectsDebits && !detail::AddAmount(c, creditTax)) {
                LedgerFailed(accountCode, LineText(line) + ": " + kOutOfRange);
            }
        }
        // Example for a debit account: a credited line with c = 500 gives -500. A line with both
        // sides and d = 300, c = 100 gives 200. For a credit account the same lines give +500 and
        // -200.
        long long amount;
        if (side == kSideCredited) {
            amount = debitAccount ? -c : c;
        } else if (side == kSideDebited) {
            amount = debitAccount ? d : -d;
        } else {
            amount = debitAccount ? d - c : c - d;
        }
        // x and y are the line's full debit and credit with tax in every mode; they only test
        // whether the line balances on its own.
        long long x = debitAmount, y = creditAmount;
        if (!detail::AddAmount(x, debitTax) || !detail::AddAmount(y, creditTax)) {
            LedgerFailed(accountCode, LineText(line) + ": " + kOutOfRange);
        }

        // counterCode is the side opposite this account's side, and ownCode is this account's
        // side.
        const long counterCode = side == kSideCredited ? line.debitCode : line.creditCode;
        const long ownCode = side == kSideCredited ? line.creditCode : line.debitCode;
        const BYTE compound = line.compound;
        bool sundry = false;
        if (compound == (side == kSideCredited ? kSundryWhenCredited : kSundryWhenDebited)) {
            sundry = true;
        } else if (compound == kSundryBothSides) {
            if (x != y) {
                sundry = true;
            } else if (line.lineNo != 1) {
                Counter counter = entries.Before(data, line);
                if (counter == Counter::kFailed) {
                    LedgerFailed(accountCode, "the other lines of the entry of " + LineText(line) +
                                                  " cannot be read");
                }
                sundry = counter == Counter::kSundry;
            }
        }

        StMOTOCHOLINE record;
        if (!sundry) {
            // The counter's name is looked up by account part. A counter missing from the master
            // leaves the name empty, and the sub name is added only when the low four digits are
            // nonzero.
            const LedgerName& counter = NameOf(counterCode / 10000);
            if (counter.found) record.counterName = counter.text;
            if (counterCode % 10000 != 0) record.counterSubName = NameOf(counterCode).text;
        } else {
            record.counterName = "諸口";
        }
        if (ownCode % 10000 != 0) record.subName = NameOf(ownCode).text;

        // A line against a memo account still moves this account: its total holds it.
        if (amount == 0 || (taxInclusive && taxAccount && !ownLine)) continue;
        // The flag is only ever set here, so one line with a part of a yen marks the whole run.
        if (frame::HoldsPartOfYen(amount)) m_ledgerPartsOfYen = true;
        if (!detail::AddAmount(balance, amount)) {
            LedgerFailed(accountCode, "the balance after " + LineText(line) + ": " + kOutOfRange);
        }
        // Building the strings can throw bad_alloc; it is turned into a ledger fault for this
        // account.
        try {
            record.code = accountCode;
            record.number = line.number;
            // The lines come by date: a day's text is made once for all its lines.
            if (line.date != lastDate || lastDateText.empty()) {
                lastDateText = std::string(cp932::CutAt(
                    dates.FormatDate(line.date, BkrUty::ClCmnProcHpr::kEraKanji, FALSE).view(),
                    kNameBytes));
                lastDate = line.date;
                // A date before the first era stays blank; eras the books cannot give end the run.
                const long why = lastDateText.empty() ? ClMsgMgr::Inst()->GetLastError() : BKR_OK;
                if (why != BKR_OK && why != BKR_NO_RECORD && why != BKR_ERR_ARGUMENT) {
                    LedgerFailed(accountCode, "the era of " + LineText(line) + " cannot be read (" +
                                                  std::to_string(why) + ")");
                }
            }
            record.date = lastDateText;
            record.description =
                detail::FieldText(line.description, sizeof line.description, kDescriptionBytes);
            record.amount = amount;
            record.balance = balance;
        } catch (const std::bad_alloc&) {
            LedgerFailed(accountCode, "the memory ran out");
        }
        // The writer failed: the file layer says why.
        if (!sink(record)) return 0;
    }
    // The loop stops on any result other than success; only running out of records is a normal
    // end, and anything else raises here.
    if (result != BKR_NO_RECORD) LedgerCheck(accountCode, "the lines cannot be read", result);
    m_pRuleMotocho->MoveFinish();
    m_pRuleMotocho.reset();
    return 1;
}

}  // namespace statements
