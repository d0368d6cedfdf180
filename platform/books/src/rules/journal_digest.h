// The journal lines of one data set read once into the small sums the journal questions of a
// run are answered from, so that a run pays for one read of the journal however many questions
// it asks. The sums are bounded by the chart and the tax tables, never by the number of lines.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "books/BkrBCore.h"
#include "rules.h"
#include "session.h"

namespace books {

// The integer columns a journal question reads, as bits of the mask of the columns where some
// line of the data set holds a value of another type or one out of the column's range. The side
// bits are the debit side's; the credit side's are the same shifted by kCreditShift.
constexpr std::uint32_t kColMonth = 1u << 0;
constexpr std::uint32_t kColKey = 1u << 1;  // transaction and line number
constexpr std::uint32_t kColCode = 1u << 2;
constexpr std::uint32_t kColAmount = 1u << 3;
constexpr std::uint32_t kColTax = 1u << 4;
constexpr std::uint32_t kColClass = 1u << 5;
constexpr std::uint32_t kColRate = 1u << 6;
constexpr std::uint32_t kColType = 1u << 7;
constexpr std::uint32_t kColMarks = 1u << 8;
constexpr int kCreditShift = 7;
constexpr std::uint32_t BothSides(std::uint32_t columns) {
    return columns | (columns << kCreditShift);
}

// The lines of one month position with the same tax class and business type on each side.
// A side's business type counts only where the side has an account (`coded`).
struct JournalLineGroup {
    std::int64_t month, debitClass, creditClass, debitType, creditType;
    bool debitCoded, creditCoded;
    std::int64_t count;
};

// One side's amounts of the lines of one month position with the same class, rate, marks and
// business type. `overflow`: the sum left 64 bits (the amounts are then unusable).
struct JournalSideGroup {
    int side;  // 1 debit, 2 credit
    bool coded;
    std::int64_t month, taxClass, rate, reduced, noInvoice, businessType;
    std::int64_t amount, tax;
    bool overflow;
};

// One side's amounts of one account (the side has one) in one month position.
struct JournalAccountGroup {
    int side;
    std::int64_t code, month;
    std::int64_t amount, tax;
    bool overflow;
};

// The rules of the lines the read found broken somewhere in the data set, as bits; the lines
// that break them are looked up by the rules' own statements once the read is done.
constexpr std::uint32_t kUncodedSide = 1u << 0;
constexpr std::uint32_t kTaxClass = 1u << 1;
constexpr std::uint32_t kRate = 1u << 2;
constexpr std::uint32_t kBusinessType = 1u << 3;
constexpr std::uint32_t kUnbalanced = 1u << 4;
constexpr std::uint32_t kMarkOfNoLine = 1u << 5;
// An entry whose lines differ in date or month position, or are not stored together; an entry
// whose lines are at odds with their compound code (or not stored together).
constexpr std::uint32_t kEntryApart = 1u << 6;
constexpr std::uint32_t kEntryCodes = 1u << 7;

// One side's amounts of the lines an announced walk would hand out, by account, department, tax
// class and month position: the amount less its tax and the tax, as the walk's records give them.
struct JournalWalkSum {
    std::int64_t amount, tax;
    // At the widths of the walk's record, which every value of a walk the read stands for fits.
    std::int32_t code, dept;
    std::int16_t month;
    std::uint8_t side;  // 1 debit, 2 credit
    std::uint8_t taxClass;
};

// What the journal's read did of an announced walk.
struct JournalWalk {
    const StFINDINFO* conditions = nullptr;
    bool departments = false;
    // Whether the read stands for the walk: false where the read met anything only the walk can
    // tell as the walk tells it (a value the walk's record cannot carry, an amount less its tax
    // beyond 64 bits, sums that could leave 64 bits, entries whose lines are stored apart, a
    // value that does not fit, a broken rule), so that the walk is made then.
    bool taken = false;
    // The lines the walk would hand out.
    std::int64_t lines = 0;
    // The sum of the sizes of every amount and tax summed: no sum of a part of them, in any
    // order, is larger.
    std::uint64_t magnitude = 0;
    // One for each side, code, department, tax class and month position, in no order.
    std::vector<JournalWalkSum> sums;
};

struct JournalDigest {
    std::uint32_t badColumns = 0;
    std::uint32_t brokenRules = 0;
    // Why columns were marked: the first value of each that does not fit.
    std::vector<std::pair<std::uint32_t, std::string>> reasons;
    // The data set has tax marks and its lines are stored in transaction and line order, so a
    // walk in storage order can take the marks by a merge.
    bool marks = false;
    bool storedInKeyOrder = true;
    // Each in the order of its fields, as a grouped query would give them.
    std::vector<JournalLineGroup> lines;
    std::vector<JournalSideGroup> sides;
    std::vector<JournalAccountGroup> accounts;
    JournalWalk walk;
};

// The tax marks of a data set in transaction and line order, merged with journal lines that come
// in that order: one pass over each, no look-up per line.
class TaxMarksMerge {
public:
    enum Result { kMerged, kOutOfOrder, kUnreadable };

    // False when the marks cannot be read.
    bool Start(sqlite3* db, long dataNo);
    // The marks of the line (txn, lineNo) into `marks`: debit reduced, debit no-invoice, credit
    // reduced, credit no-invoice, all 0 when it has none. The lines asked for must come in key
    // order (kOutOfOrder, marks unknown). Marks of another type than integer or out of their
    // range add kColMarks of their side to `wrongTyped`; a key of another type, met anywhere in
    // the marks read so far, adds both sides' (its row belongs to no line that can be known).
    Result Find(std::int64_t txn, std::int64_t lineNo, std::int64_t marks[4],
                std::uint32_t* wrongTyped);
    // Reads the marks past the last line asked for, so that a key of another type stored after
    // it (text sorts after every number) is met too; false when the marks cannot be read.
    bool Finish(std::uint32_t* wrongTyped);
    // Why the first mark read that does not fit fails, empty while none was met.
    const std::string& Why() const { return m_why; }
    // Whether the merge passed by a mark whose line it was never asked for: a mark of no line.
    bool PassedBy() const { return m_passedBy; }

private:
    bool Next();

    std::unique_ptr<Stmt> m_q;
    bool m_left = true;
    std::int64_t m_txn = 0, m_line = 0, m_marks[4] = {};
    std::uint32_t m_wrongTyped = 0;
    std::uint32_t m_badKeys = 0;
    std::int64_t m_lastTxn = INT64_MIN, m_lastLine = INT64_MIN;
    bool m_passedBy = false;
    long m_dataNo = 0;
    std::string m_why;
};

// Which journal line (or tax mark) a reason is about: its data set, transaction and line number
// as the books hold them.
std::string JournalLineKey(long dataNo, sqlite3_value* txn, sqlite3_value* line);

// Whether no column of `reads` holds a value that does not fit; false with the reasons stated.
bool ReadsFit(const JournalDigest& journal, std::uint32_t reads);

// Whether the sides the read summed keep the rules of their class, rate and marks, against each
// other and against the days each rate and mark began; false with the rows that break one stated.
bool SidesKeepRules(sqlite3* db, long dataNo, const JournalDigest& read);

// Reads the journal lines of `dataNo` in storage order, their tax marks by a merge, and with
// `walk` what that walk would find of them; nullopt when the books cannot be read.
std::optional<JournalDigest> ReadJournalDigest(sqlite3* db, long dataNo,
                                               const AnnouncedWalk* walk = nullptr);

// The lines of each entry as a pass in the walk's order meets them, held to the rules of an
// entry: one date and month position, and the compound code its lines call for. An entry whose
// lines are not stored together leaves the rules to their statements.
class EntryAgreements {
public:
    // The dates were held to their months before the pass, so each is a number; a code of
    // another type reads as one, which the rule's statement then names.
    void Take(std::int64_t txn, std::int64_t month, bool debitCoded, bool creditCoded,
              sqlite3_value* date, sqlite3_value* compound) {
        const std::int64_t d = sqlite3_value_int64(date), c = sqlite3_value_int64(compound);
        if (txn != m_txn || m_lines == 0) [[unlikely]] {
            Close(txn < m_txn);
            m_txn = txn;
            m_date = d;
            m_month = month;
            m_compound = c;
        } else if (((d ^ m_date) | (month ^ m_month) | (c ^ m_compound)) != 0) [[unlikely]] {
            m_apart |= d != m_date || month != m_month;
            m_disowned |= c != m_compound;
        }
        ++m_lines;
        m_debits += debitCoded;
        m_credits += creditCoded;
    }

    // Whether the entries passed keep the rules, once the pass has met every line; false with
    // the entries that break one stated.
    bool Kept(sqlite3* db, long dataNo) {
        Close(false);
        return KeptBy(
            db, dataNo, [&] { return !m_apart; }, [&] { return !m_disowned; });
    }

    // Holds the data set to the rules of an entry, given whether the entries may keep each (the
    // rule's statement runs only where they may not).
    static bool KeptBy(sqlite3* db, long dataNo, const std::function<bool()>& togetherMayBeKept,
                       const std::function<bool()>& codesMayBeKept);

    // After a pass over every line: whether an entry's lines were found apart, or at odds with
    // their compound code.
    void Finish() { Close(false); }
    bool Apart() const { return m_apart; }
    bool Disowned() const { return m_disowned; }

private:
    void Close(bool backwards) {
        if (m_lines != 0 && !CompoundAgrees(m_compound, m_debits, m_credits)) [[unlikely]]
            m_disowned = true;
        // Met again after another entry: its lines are not stored together.
        if (backwards) [[unlikely]]
            m_apart = m_disowned = true;
        m_lines = m_debits = m_credits = 0;
    }

    std::int64_t m_txn = INT64_MIN, m_date = 0, m_month = 0, m_compound = 0;
    std::int64_t m_lines = 0, m_debits = 0, m_credits = 0;
    bool m_apart = false, m_disowned = false;
};

// Whether a month position is one the books use: 1 to 12, 15 the interim and 18 the year-end
// closing.
constexpr bool IsMonthPosition(std::int64_t month) {
    return (month >= 1 && month <= 12) || month == 15 || month == 18;
}
constexpr const char* kMonthPositions = "a month position: 1 to 12, 15 or 18";
// Whether a tax class, rate or business type fits the byte the product's records give it.
constexpr bool IsByte(std::int64_t v) {
    return v >= 0 && v <= 255;
}
// The range of a tax mark: reduced 0 or 1, no-invoice 0, 1 or 2 (`i` as in TaxMarksMerge::Find).
constexpr bool IsMark(int i, std::int64_t v) {
    return v >= 0 && v <= (i % 2 == 0 ? 1 : 2);
}

// Whether a tax mark of the data set has a transaction or line number of another type than
// integer (a mark no line can be known to own); nullopt when the books cannot be read.
std::optional<bool> TaxMarkKeysOfAnotherType(sqlite3* db, long dataNo);

// Whether the data set has tax marks; nullopt when the books cannot be read.
std::optional<bool> HasTaxMarks(sqlite3* db, long dataNo);

// Whether a journal line at month position `monthPos` meets `list`, `value` answering the other
// items. An interim-closing line (position 15) belongs to a window that takes position 15, and
// otherwise to one that takes the sixth month, as in the account totals: so it counts once, in
// the half year that closes it or in the year around it. nullopt as for EvalFind.
template <class ValueOf>
std::optional<bool> EvalJournalFind(const StFINDINFO* list, std::int64_t monthPos,
                                    ValueOf&& value) {
    auto at = [&](std::int64_t pos) {
        return EvalFind(list, [&](int item, int side) -> std::optional<std::int64_t> {
            if (item == 17) return pos;
            return value(item, side);
        });
    };
    std::optional<bool> in = at(monthPos);
    if (!in || *in || monthPos != 15) return in;
    return at(6);
}

}  // namespace books
