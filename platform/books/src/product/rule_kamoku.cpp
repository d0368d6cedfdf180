// The product's account totals (ClRuleKamoku, on the rule base every product rule shares): each
// account's amounts per month slot from journal lines and opening balances. The product calls a
// computing class a rule; the rules the books are held to are the rules room's.
#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "books/BkrBCore.h"
#include "books/BookRules.h"
#include "books/home.h"
#include "journal_digest.h"
#include "rules.h"
#include "session.h"

using books::Session;
using books::Stmt;

long ClRuleBase::AttachSetMgr(ClSetMgr* mgr) {
    m_mgr = mgr;
    return BKR_OK;
}

long ClRuleBase::SetCurDataID(const StDATAINFO* data) {
    const long bound = books::BindDataNo(data, &m_dataNo);
    m_unbound = bound == BKR_ERR_IO ? BKR_ERR_IO : BKR_ERR_NO_OBJECT;
    return bound;
}

long ClRuleBase::AttachOptLink(ClOptLink* link) {
    m_optLink = link;
    return BKR_OK;
}

namespace {

constexpr int kSlots = 15;

struct Sums {
    std::array<std::int64_t, kSlots> debitExcl{};
    std::array<std::int64_t, kSlots> debitIncl{};
    std::array<std::int64_t, kSlots> creditExcl{};
    std::array<std::int64_t, kSlots> creditIncl{};
};

struct Overflow {};
struct OutOfRange {};

void Add(std::int64_t& to, std::int64_t value) {
    if (__builtin_add_overflow(to, value, &to)) throw Overflow{};
}

void AddSums(Sums& to, const Sums& from, bool openingOnly) {
    int slots = openingOnly ? 1 : kSlots;
    for (int i = 0; i < slots; ++i) {
        Add(to.debitExcl[i], from.debitExcl[i]);
        Add(to.debitIncl[i], from.debitIncl[i]);
        Add(to.creditExcl[i], from.creditExcl[i]);
        Add(to.creditIncl[i], from.creditIncl[i]);
    }
}

// The slot of a fiscal month position: 1-12 the months, 18 year-end closing, 15 interim closing.
int SlotOf(std::int64_t monthPos) {
    if (monthPos >= 1 && monthPos <= 12) return static_cast<int>(monthPos);
    if (monthPos == 18) return 13;
    if (monthPos == 15) return 14;
    return -1;
}

constexpr int kPositions[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 18};

// Which slots a record of `code` carries under the conditions; nullopt for a list this rule
// cannot evaluate. Slot 0 and the months before the first month the conditions take are always
// carried: every reader takes the amount brought forward into its window from them.
std::optional<std::array<bool, kSlots>> SlotsFor(const StFINDINFO* conditions, std::int32_t code,
                                                 bool* any) {
    std::array<bool, kSlots> slots{};
    *any = false;
    if (conditions == nullptr) {
        slots.fill(true);
        *any = true;
        return slots;
    }
    int first = 0;
    for (int pos : kPositions) {
        std::optional<bool> ok =
            books::EvalFind(conditions, [&](int item, int) -> std::optional<std::int64_t> {
                if (item == 17) return pos;
                if (item == 2) return code;
                return std::nullopt;
            });
        if (!ok) return std::nullopt;
        const int slot = SlotOf(pos);
        if (slot < 0) continue;
        slots[slot] = *ok;
        if (*ok) {
            *any = true;
            if (first == 0 && pos <= 12) first = pos;
        }
    }
    slots[0] = true;
    for (int pos = 1; pos < first; ++pos) slots[pos] = true;
    return slots;
}

// An interim closing posting counts in slot 14 when the conditions take position 15; otherwise it
// belongs to the sixth month, where it counts whenever that month does.
void FillAmounts(StKAMOKUSUMINFO& r, const Sums& s, const std::array<bool, kSlots>& slots) {
    std::int64_t* arrays[] = {r.debitExcl, r.debitIncl, r.creditExcl, r.creditIncl};
    const std::array<std::int64_t, kSlots>* sums[] = {&s.debitExcl, &s.debitIncl, &s.creditExcl,
                                                      &s.creditIncl};
    for (int a = 0; a < 4; ++a) {
        std::int64_t values[kSlots] = {};
        for (int i = 0; i < kSlots; ++i) {
            if (slots[i]) values[i] = (*sums[a])[i];
        }
        if (!slots[14] && slots[6]) Add(values[6], (*sums[a])[14]);
        std::memcpy(arrays[a], values, sizeof values);
    }
}

StKAMOKUSUMINFO RecordOf(const StKAMOKUINFO& a) {
    StKAMOKUSUMINFO r{};
    std::memcpy(r.accountId, a.accountId, sizeof r.accountId);
    r.code = a.code;
    r.seq = a.seq;
    std::memcpy(r.formalName, a.formalName, sizeof r.formalName);
    std::memcpy(r.name, a.name, sizeof r.name);
    std::memcpy(r.secondName, a.secondName, sizeof r.secondName);
    r.hidden = a.hidden;
    r.totalLine = a.kind == 2 ? 1 : 0;
    r.kind = a.kind;
    r.side = a.side;
    r.classCode = a.classCode;
    return r;
}

// The first of the first `columns` columns of the row holding a value other than an integer
// (NULL counts as 0), or -1.
int OtherThanInteger(const Stmt& q, int columns) {
    for (int col = 0; col < columns; ++col) {
        const int type = q.Type(col);
        if (type != SQLITE_INTEGER && type != SQLITE_NULL) return col;
    }
    return -1;
}

bool Contains(std::uint32_t classCode, std::uint32_t mask) {
    return (classCode & mask) == mask;
}

// Whether the opening balances keep their rules; their debits are held against their credits
// by the sums read already (slot 0), which cannot leave 64 bits as a statement's sum might.
bool OpeningBalancesKeepRules(sqlite3* db, long dataNo,
                              const std::unordered_map<std::int32_t, Sums>& byCode) {
    bool kept = books::RuleKept(
        db, dataNo, books::RuleOf("opening_balances", "debit_amount, credit_amount"), [&] {
            __int128 balance = 0;
            for (const auto& [code, s] : byCode)
                balance += s.debitIncl[0] - __int128{s.creditIncl[0]};
            return balance == 0;
        });
    return books::TableKeepsRules(db, dataNo, "opening_balances") && kept;
}

}  // namespace

long ClRuleKamoku::MoveReady(int, int bmnMode, int, const StFINDINFO* conditions,
                             const StBUMONINFO* department, int) {
    m_records.clear();
    m_pos = 0;
    m_ready = false;
    Session& session = Session::Get();
    if (!session.IsOpen() || m_dataNo == 0) return m_unbound;
    sqlite3* db = session.Db();

    std::int64_t taxPaidCode = 0, taxReceivedCode = 0;
    int form = 0;
    bool taxInclusive = false;
    {
        Stmt q(db,
               "SELECT tax_paid_code, tax_received_code, form, tax_inclusive FROM data_sets WHERE "
               "data_no = ?1");
        q.Bind(1, m_dataNo).Rows("data_no " + std::to_string(m_dataNo));
        const int rc = q.Step();
        if (rc == SQLITE_DONE) return BKR_ERR_NO_OBJECT;
        if (rc != SQLITE_ROW) return BKR_ERR_IO;
        taxPaidCode = q.Get<std::int32_t>(0);
        taxReceivedCode = q.Get<std::int32_t>(1);
        form = q.Get<BYTE>(2);
        taxInclusive = q.Get<BYTE>(3) != 0;
        if (q.Mismatch()) return BKR_ERR_IO;
    }

    // The sums are kept by month position: a line dated in another month would be counted there.
    if (!books::JournalDatesKeepMonths(db, m_dataNo)) return BKR_ERR_IO;

    const bool byDepartment = department != nullptr;
    // A department of mode 4 takes in the departments below it; mode 0 its own lines alone.
    static constexpr const char* kTree =
        "WITH RECURSIVE tree(code) AS (SELECT ?2 UNION SELECT d.code FROM departments d "
        "JOIN tree t ON d.parent_code = t.code WHERE d.data_no = ?1) ";
    static constexpr const char* kOwn = "WITH tree(code) AS (SELECT ?2) ";
    const std::string tree = byDepartment ? (bmnMode != 0 ? kTree : kOwn) : "";
    // A department's sums of one side (`side` names its columns); the whole data set's come from
    // the journal's one read. Each side's tax is summed before its amount: the index's last
    // column first, which SQLite reads fastest.
    const auto departmentSql = [&](const std::string& side) {
        return tree + "SELECT " + side + "_code, month_pos, SUM(" + side + "_tax), SUM(" + side +
               "_amount) FROM journal_lines WHERE data_no = ?1 AND " + side + "_code <> 0 AND " +
               side + "_dept IN tree GROUP BY " + side + "_code, month_pos";
    };
    const std::string openingSql =
        tree +
        "SELECT code, SUM(debit_amount), SUM(credit_amount) FROM opening_balances "
        "WHERE data_no = ?1" +
        (byDepartment ? " AND dept_code IN tree" : "") + " GROUP BY code";

    std::unordered_map<std::int32_t, Sums> byCode;
    // Whether a side bore a tax that no provisional tax account takes out of its amount.
    bool taxStays = false;
    auto addSide = [&](int side, std::int64_t code, std::int64_t monthPos, std::int64_t amount,
                       std::int64_t tax) {
        const int slot = SlotOf(monthPos);
        // A line at no month position or under a code no record can carry is no line to leave
        // out quietly.
        if (slot < 0 || code < INT32_MIN || code > INT32_MAX) throw OutOfRange{};
        Sums& s = byCode[static_cast<std::int32_t>(code)];
        const std::int64_t taxCode = side == 0 ? taxPaidCode : taxReceivedCode;
        // Tax-exclusive amounts leave the tax with the provisional tax account.
        std::int64_t excl = amount;
        if (taxCode == 0 && tax != 0) taxStays = true;
        if (taxCode != 0 && tax != 0) {
            if (__builtin_sub_overflow(amount, tax, &excl)) throw Overflow{};
            Sums& t = byCode[static_cast<std::int32_t>(taxCode)];
            Add((side == 0 ? t.debitExcl : t.creditExcl)[slot], tax);
        }
        Add((side == 0 ? s.debitIncl : s.creditIncl)[slot], amount);
        Add((side == 0 ? s.debitExcl : s.creditExcl)[slot], excl);
    };
    // The sums are those of the journal's one read, which holds every line to the rules of the
    // lines as it passes: a book is refused by every program that sums it, for the same reason,
    // never written by one and refused by another. A department's sums are summed apart.
    const books::JournalDigest* read = session.Journal(m_dataNo);
    if (read == nullptr) return BKR_ERR_IO;
    const books::JournalDigest* journal = byDepartment ? nullptr : read;
    try {
        if (journal != nullptr) {
            constexpr std::uint32_t kReads =
                books::kColMonth |
                books::BothSides(books::kColCode | books::kColAmount | books::kColTax);
            // Every line at fault is named, so that the journal is put right in one pass.
            if ((journal->badColumns & kReads) != 0) {
                if ((journal->badColumns & books::kColMonth) != 0) {
                    books::StateMonthOutOfRange(db, m_dataNo);
                }
                books::StateWrongTypedLines(db, m_dataNo);
                return BKR_ERR_IO;
            }
            for (const books::JournalAccountGroup& g : journal->accounts) {
                if (g.overflow) return BKR_ERR_IO;
                addSide(g.side - 1, g.code, g.month, g.amount, g.tax);
            }
        }
        for (int side = 0; byDepartment && side < 2; ++side) {
            Stmt q(db, departmentSql(side == 0 ? "debit" : "credit").c_str());
            q.Bind(1, m_dataNo).Rows("data_no " + std::to_string(m_dataNo), {0, 1});
            q.Bind(2, department->code);
            int rc;
            while ((rc = q.Step()) == SQLITE_ROW) {
                // A sum met a value of another type: every line that holds one is named.
                if (OtherThanInteger(q, 4) >= 0) {
                    books::StateWrongTypedLines(db, m_dataNo);
                    return BKR_ERR_IO;
                }
                const std::int32_t code = q.Get<std::int32_t>(0);
                const std::int64_t month = q.Get<std::int16_t>(1);
                const std::int64_t amount = q.Get<std::int64_t>(3);
                const std::int64_t tax = q.Get<std::int64_t>(2);
                if (q.Mismatch()) return BKR_ERR_IO;
                // A sum at no month position: every line at none is named.
                if (SlotOf(month) < 0) {
                    books::StateMonthOutOfRange(db, m_dataNo);
                    return BKR_ERR_IO;
                }
                addSide(side, code, month, amount, tax);
            }
            if (rc != SQLITE_DONE) return BKR_ERR_IO;
        }
        Stmt q(db, openingSql.c_str());
        q.Bind(1, m_dataNo).Rows("data_no " + std::to_string(m_dataNo), {0});
        if (byDepartment) q.Bind(2, department->code);
        int rc;
        while ((rc = q.Step()) == SQLITE_ROW) {
            if (OtherThanInteger(q, 3) >= 0) {
                books::StateWrongTypedOpenings(db, m_dataNo);
                return BKR_ERR_IO;
            }
            const std::int32_t code = q.Get<std::int32_t>(0);
            const std::int64_t debit = q.Get<std::int64_t>(1);
            const std::int64_t credit = q.Get<std::int64_t>(2);
            if (q.Mismatch()) return BKR_ERR_IO;
            Sums& s = byCode[code];
            Add(s.debitExcl[0], debit);
            Add(s.debitIncl[0], debit);
            Add(s.creditExcl[0], credit);
            Add(s.creditIncl[0], credit);
        }
        if (rc != SQLITE_DONE) return BKR_ERR_IO;
    } catch (const Overflow&) {
        return BKR_ERR_FAILED;
    } catch (const OutOfRange&) {
        return BKR_ERR_IO;
    }

    // The amounts without tax leave each line's tax with the provisional tax accounts; a tax of
    // another type was named by the sums.
    if (!books::LineTaxesKeepRules(db, m_dataNo)) return BKR_ERR_IO;
    // The statements and the refund statement take the amounts without tax as books kept
    // tax-exclusive have them; a side's tax with no account to go to would stay in them.
    if (taxStays && !taxInclusive &&
        !books::RuleKept(db, m_dataNo,
                         books::RuleOf("journal_lines", "debit_tax, credit_tax, tax_inclusive"))) {
        return BKR_ERR_IO;
    }
    const std::vector<StKAMOKUINFO>* master = session.Accounts(m_dataNo);
    if (master == nullptr) return BKR_ERR_IO;
    const std::vector<StKAMOKUINFO>& accounts = *master;
    {
        // Every code summed is an account of the chart with a classification: an amount is
        // never left out of the statements quietly.
        std::vector<std::int64_t> codes;
        codes.reserve(byCode.size());
        for (const auto& entry : byCode) codes.push_back(entry.first);
        std::sort(codes.begin(), codes.end());
        if (!books::CodesKeepChart(db, m_dataNo, accounts, codes) ||
            !books::TotalLinesKeepChart(m_dataNo, accounts)) {
            return BKR_ERR_IO;
        }
    }
    if (!byDepartment && !OpeningBalancesKeepRules(db, m_dataNo, byCode)) return BKR_ERR_IO;
    if (byDepartment &&
        !books::RuleKept(db, m_dataNo, books::RuleOf("journal_lines", "debit_dept, credit_dept"))) {
        return BKR_ERR_IO;
    }
    try {
        // An account's whole amounts: its own code and every sub-account code under it.
        std::unordered_map<std::int32_t, Sums> whole;
        for (const StKAMOKUINFO& a : accounts) {
            if (a.kind == 0) whole.emplace(std::int32_t{a.code}, Sums{});
        }
        for (const auto& [code, sums] : byCode) {
            auto it = whole.find(code / 10000 * 10000);
            if (it != whole.end()) AddSums(it->second, sums, false);
        }
        // A corporation's statement writes a line's total only where the chart holds the line.
        const auto holdsAmounts = [&](std::int64_t code, bool openingOnly) {
            const Sums& s = whole[static_cast<std::int32_t>(code)];
            const int slots = openingOnly ? 1 : kSlots;
            for (const auto* side : {&s.debitExcl, &s.debitIncl, &s.creditExcl, &s.creditIncl}) {
                if (std::any_of(side->begin(), side->begin() + slots,
                                [](std::int64_t v) { return v != 0; })) {
                    return true;
                }
            }
            return false;
        };
        if (!books::LinesOverAmountsKeepChart(m_dataNo, form, accounts, holdsAmounts)) {
            return BKR_ERR_IO;
        }

        for (std::size_t i = 0; i < accounts.size(); ++i) {
            const StKAMOKUINFO& a = accounts[i];
            if (a.kind == 1) continue;  // delivered under its account
            bool any = false;
            auto slots = SlotsFor(conditions, a.code, &any);
            if (!slots) return BKR_ERR_ARGUMENT;

            if (a.kind == 2) {
                Sums line;
                const books::TotalLineDef* def = books::FindTotalLine(a.classCode);
                const books::LineMember own[] = {{a.classCode, false}};
                std::span<const books::LineMember> members =
                    def != nullptr ? def->members : std::span<const books::LineMember>(own);
                for (const StKAMOKUINFO& m : accounts) {
                    if (m.kind != 0) continue;
                    for (const books::LineMember& member : members) {
                        if (Contains(m.classCode, member.mask)) {
                            AddSums(line, whole[std::int32_t{m.code}], member.openingOnly);
                            break;
                        }
                    }
                }
                if (any) {
                    StKAMOKUSUMINFO r = RecordOf(a);
                    FillAmounts(r, line, *slots);
                    m_records.push_back(r);
                }
                continue;
            }

            std::size_t subEnd = i + 1;
            while (subEnd < accounts.size() && accounts[subEnd].code / 10000 == a.code / 10000) {
                ++subEnd;
            }
            const bool hasSub = subEnd > i + 1;
            const Sums& total = whole[std::int32_t{a.code}];
            StKAMOKUSUMINFO head = RecordOf(a);
            head.hasSub = hasSub ? 1 : 0;
            FillAmounts(head, total, *slots);
            if (any) m_records.push_back(head);
            if (!hasSub) continue;
            for (std::size_t j = i + 1; j < subEnd; ++j) {
                bool subAny = false;
                auto subSlots = SlotsFor(conditions, accounts[j].code, &subAny);
                if (!subSlots) return BKR_ERR_ARGUMENT;
                if (!subAny) continue;
                StKAMOKUSUMINFO sub = RecordOf(accounts[j]);
                auto it = byCode.find(std::int32_t{accounts[j].code});
                if (it != byCode.end()) FillAmounts(sub, it->second, *subSlots);
                m_records.push_back(sub);
            }
            // The account's total record closes its sub-accounts.
            if (any) {
                head.kind = 1;
                m_records.push_back(head);
            }
        }
    } catch (const Overflow&) {
        m_records.clear();
        return BKR_ERR_FAILED;
    }
    m_ready = true;
    return BKR_OK;
}

long ClRuleKamoku::GetSumCount(DWORD* count) const {
    if (count == nullptr) return BKR_ERR_ARGUMENT;
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    *count = static_cast<DWORD>(m_records.size());
    return BKR_OK;
}

long ClRuleKamoku::SetMovePos(long pos) {
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    if (pos < 0 || static_cast<std::size_t>(pos) > m_records.size()) return BKR_ERR_ARGUMENT;
    m_pos = static_cast<std::size_t>(pos);
    return BKR_OK;
}

long ClRuleKamoku::MoveNext(StKAMOKUSUMINFO* out) {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    if (m_pos >= m_records.size()) return BKR_NO_RECORD;
    *out = m_records[m_pos++];
    return BKR_OK;
}

long ClRuleKamoku::MoveFinish() {
    m_records.clear();
    m_records.shrink_to_fit();
    m_pos = 0;
    m_ready = false;
    return BKR_OK;
}
