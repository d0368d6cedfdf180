// The journal of a data set read once into small sums (the open books keep the last one), with
// the rules its lines' sides and tax marks are held to as they are read.
#include "journal_digest.h"

#include "books/BookRules.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "rules.h"

namespace books {

namespace {

struct LineKey {
    std::int64_t month, debitClass, creditClass, debitType, creditType;
    bool debitCoded, creditCoded;
    bool operator==(const LineKey&) const = default;
};

struct SideKey {
    int side;
    bool coded;
    std::int64_t month, taxClass, rate, reduced, noInvoice, businessType;
    bool operator==(const SideKey&) const = default;
};

struct AccountKey {
    int side;
    std::int64_t code, month;
    bool operator==(const AccountKey&) const = default;
};

struct Mix {
    std::size_t h = 0x9e3779b97f4a7c15ull;
    Mix& operator<<(std::int64_t v) {
        h = (h ^ static_cast<std::size_t>(v)) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
        return *this;
    }
};

struct KeyHash {
    std::size_t operator()(const LineKey& k) const {
        return (Mix{} << k.month << k.debitClass << k.creditClass << k.debitType << k.creditType
                      << (k.debitCoded * 2 + k.creditCoded))
            .h;
    }
    std::size_t operator()(const SideKey& k) const {
        return (Mix{} << k.side << k.coded << k.month << k.taxClass << k.rate << k.reduced
                      << k.noInvoice << k.businessType)
            .h;
    }
    std::size_t operator()(const AccountKey& k) const {
        return (Mix{} << k.side << k.code << k.month).h;
    }
};

struct Amounts {
    std::int64_t amount = 0, tax = 0;
    bool overflow = false;
    bool used = false;
    void Add(std::int64_t a, std::int64_t t) {
        used = true;
        overflow |= __builtin_add_overflow(amount, a, &amount);
        overflow |= __builtin_add_overflow(tax, t, &tax);
    }
};

// An open-addressed table of sums under packed keys: it is hit for every line, and the keys are
// few.
template <class V>
class FlatSums {
public:
    V& operator[](std::uint64_t key) {
        if (m_slots.empty()) Grow();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Spread(key) & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.used) {
                if (slot.key == key) return slot.value;
                continue;
            }
            // Only a new key can fill the table: the table stays at most half full, so a probe
            // always meets a free slot.
            if ((m_used + 1) * 2 > m_slots.size()) {
                Grow();
                return (*this)[key];
            }
            slot.used = true;
            slot.key = key;
            ++m_used;
            return slot.value;
        }
    }
    std::size_t Size() const { return m_used; }
    template <class Take>
    void ForEach(Take&& take) const {
        for (const Slot& slot : m_slots) {
            if (slot.used) take(slot.key, slot.value);
        }
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        bool used = false;
        V value{};
    };
    static std::size_t Spread(std::uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        k ^= k >> 33;
        return static_cast<std::size_t>(k);
    }
    void Grow() {
        std::vector<Slot> old(std::max<std::size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        m_used = 0;
        for (const Slot& slot : old) {
            if (slot.used) (*this)[slot.key] = slot.value;
        }
    }
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

// The month positions of the books: 1 to 12, 15 the interim and 18 the year-end closing.
constexpr int kMonthSlots = 14;
constexpr std::int64_t kSlotMonths[kMonthSlots] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 18};
int SlotOfMonth(std::int64_t month) {
    if (month >= 1 && month <= 12) return static_cast<int>(month - 1);
    if (month == 15) return 12;
    if (month == 18) return 13;
    return -1;
}

// Values of the usual ranges pack into one 64-bit key, 8 bits a field; others take the general
// tables.
bool Small(std::int64_t v) {
    return v >= 0 && v < 256;
}

// The columns the digest statement hands to the line function, in this order: the table's
// last column first, so that SQLite reads each line's header once instead of again for every
// later column asked. The function stands in the statement's condition and answers false, so the
// whole read is one step of the statement and no line leaves it as a row. The departments, which
// only an announced walk reads, are NULL without one.
constexpr const char* kDigestSql =
    "SELECT 1 FROM journal_lines {index} WHERE data_no = ?1 AND link_journal_line({compound}, "
    "credit_business_type, credit_tax_rate, credit_tax_class, credit_tax, credit_amount, "
    "{credit_dept}, credit_code, debit_business_type, debit_tax_rate, debit_tax_class, "
    "debit_tax, debit_amount, {debit_dept}, debit_code, month_pos, {entry_date}, line_no, txn_no, "
    "data_no, ?2){order}";
constexpr const char* kBuilderType = "books::JournalBuilder";
enum Arg {
    kCompound,
    kCreditSide,  // business type, rate, class, tax, amount, department, code per side
    kDebitSide = kCreditSide + 7,
    kMonth = kDebitSide + 7,
    kDate,
    kLine,
    kTxn,
    kDataNo,
    kBuilder,
    kArgs
};
enum SideField { kArgType, kArgRate, kArgClass, kArgTax, kArgAmount, kArgDept, kArgCode };
constexpr int SideArg(int side, SideField field) {
    return (side == 0 ? int{kDebitSide} : int{kCreditSide}) + int{field};
}
constexpr const char* kArgNames[] = {"compound_code",
                                     "credit_business_type",
                                     "credit_tax_rate",
                                     "credit_tax_class",
                                     "credit_tax",
                                     "credit_amount",
                                     "credit_dept",
                                     "credit_code",
                                     "debit_business_type",
                                     "debit_tax_rate",
                                     "debit_tax_class",
                                     "debit_tax",
                                     "debit_amount",
                                     "debit_dept",
                                     "debit_code",
                                     "month_pos",
                                     "entry_date",
                                     "line_no",
                                     "txn_no"};

class Builder {
    struct Sum {
        std::int64_t amount = 0, tax = 0;
    };

public:
    Builder(sqlite3* db, long dataNo, bool marks, bool keyOrder, const AnnouncedWalk* walk)
        : m_db(db), m_dataNo(dataNo), m_keyOrder(keyOrder) {
        m_digest.marks = marks;
        if (marks) m_marks = std::make_unique<TaxMarksMerge>();
        if (walk != nullptr && walk->conditions != nullptr) {
            m_digest.walk.conditions = walk->conditions;
            m_digest.walk.departments = walk->departments;
            m_walkOn = true;
        }
    }

    // False when the books cannot be read, or when the lines turn out not to be stored in key
    // order while the marks are merged (`OutOfOrder`).
    bool Run() {
        if (m_marks && !m_marks->Start(m_db, m_dataNo)) return false;
        if (!RegisterFunction(m_db, "link_journal_line", kArgs, &Line)) return false;
        // Storage order reads the table's pages once, front to back; only marks that cannot be
        // merged that way need the key order.
        std::string sql = kDigestSql;
        sql.replace(sql.find("{index}"), 7, m_keyOrder ? "" : "NOT INDEXED");
        sql.replace(sql.find("{order}"), 7, m_keyOrder ? " ORDER BY txn_no, line_no" : "");
        sql.replace(sql.find("{compound}"), 10, "compound_code");
        sql.replace(sql.find("{entry_date}"), 12, "entry_date");
        for (const char* column : {"credit_dept", "debit_dept"}) {
            const std::string name = std::string("{") + column + "}";
            sql.replace(sql.find(name), name.size(), m_walkOn ? column : "NULL");
        }
        int rc = SQLITE_ERROR;
        {
            Stmt q(m_db, sql.c_str());
            if (q.Ok()) {
                q.Bind(1, m_dataNo).BindPointer(2, this, kBuilderType);
                while ((rc = q.Step()) == SQLITE_ROW) {
                }
            }
        }
        if (rc != SQLITE_DONE || m_failed || m_outOfOrder) return false;
        EndEntry(INT64_MIN);
        if (!m_openEntries.empty()) m_broken |= kUnbalanced;
        m_entries.Finish();
        if (m_entries.Apart()) m_broken |= kEntryApart;
        if (m_entries.Disowned()) m_broken |= kEntryCodes;
        m_digest.brokenRules = m_broken;
        if (m_marks) {
            const std::uint32_t before = m_digest.badColumns;
            if (!m_marks->Finish(&m_digest.badColumns)) return false;
            if (m_marks->PassedBy()) m_digest.brokenRules |= kMarkOfNoLine;
            // The marks that fail are named by the first mark the merge met that does not fit.
            if (m_digest.badColumns != before && !m_marks->Why().empty()) {
                m_digest.reasons.emplace_back(m_digest.badColumns & ~before, m_marks->Why());
            }
        }
        // Whatever the walk would tell of the books, it tells itself: the read stands for it
        // only on books where it would find nothing to tell.
        // A rule the read found broken fails the journal itself, before any walk.
        m_digest.walk.taken =
            m_walkOn && m_digest.badColumns == 0 && !m_entries.Apart() && !m_entries.Disowned();
        return true;
    }

    bool OutOfOrder() const { return m_outOfOrder; }

    JournalDigest Take() {
        m_flatLines.ForEach(
            [&](std::uint64_t p, std::int64_t count) { m_lines[UnpackLine(p)] += count; });
        m_flatSides.ForEach([&](std::uint64_t p, const Amounts& a) { m_sides[UnpackSide(p)] = a; });
        m_codeIndex.ForEach([&](std::uint64_t code, std::uint32_t index) {
            for (int side = 0; side < 2; ++side) {
                for (int slot = 0; slot < kMonthSlots; ++slot) {
                    const int at = side * kMonthSlots + slot;
                    const CodeMarks& marks = m_codeMarks[index - 1];
                    if ((marks.used >> at & 1) == 0) continue;
                    Amounts& a =
                        m_accounts[{side + 1, static_cast<std::int64_t>(code), kSlotMonths[slot]}];
                    a.amount = m_byCode[index - 1][at].amount;
                    a.tax = m_byCode[index - 1][at].tax;
                    a.overflow = (marks.overflow >> at & 1) != 0;
                    a.used = true;
                }
            }
        });
        for (const auto& [k, count] : m_lines) {
            m_digest.lines.push_back({k.month, k.debitClass, k.creditClass, k.debitType,
                                      k.creditType, k.debitCoded, k.creditCoded, count});
        }
        for (const auto& [k, a] : m_sides) {
            m_digest.sides.push_back({k.side, k.coded, k.month, k.taxClass, k.rate, k.reduced,
                                      k.noInvoice, k.businessType, a.amount, a.tax, a.overflow});
        }
        for (const auto& [k, a] : m_accounts) {
            m_digest.accounts.push_back({k.side, k.code, k.month, a.amount, a.tax, a.overflow});
        }
        std::sort(m_digest.lines.begin(), m_digest.lines.end(), [](const auto& a, const auto& b) {
            return std::tie(a.month, a.debitClass, a.creditClass, a.debitType, a.creditType,
                            a.debitCoded, a.creditCoded) <
                   std::tie(b.month, b.debitClass, b.creditClass, b.debitType, b.creditType,
                            b.debitCoded, b.creditCoded);
        });
        std::sort(m_digest.sides.begin(), m_digest.sides.end(), [](const auto& a, const auto& b) {
            return std::tie(a.side, a.coded, a.month, a.taxClass, a.rate, a.reduced, a.noInvoice,
                            a.businessType) < std::tie(b.side, b.coded, b.month, b.taxClass, b.rate,
                                                       b.reduced, b.noInvoice, b.businessType);
        });
        std::sort(m_digest.accounts.begin(), m_digest.accounts.end(),
                  [](const auto& a, const auto& b) {
                      return std::tie(a.side, a.code, a.month) < std::tie(b.side, b.code, b.month);
                  });
        m_digest.storedInKeyOrder = !m_keyOrder;
        if (m_digest.walk.taken) {
            std::vector<JournalWalkSum>& sums = m_digest.walk.sums;
            // Held while the run lasts, so no larger than its sums.
            std::size_t cells = 0;
            for (const auto& account : m_walkByCode) {
                for (const WalkCell& cell : account) cells += cell.cls >= 0;
            }
            sums.reserve(cells + m_flatWalk.Size() + m_walkSums.size());
            const auto add = [&](int side, std::int64_t code, std::int64_t dept, std::int64_t cls,
                                 std::int64_t month, const Sum& sum) {
                sums.push_back({sum.amount, sum.tax, static_cast<std::int32_t>(code),
                                static_cast<std::int32_t>(dept), static_cast<std::int16_t>(month),
                                static_cast<std::uint8_t>(side), static_cast<std::uint8_t>(cls)});
            };
            m_codeIndex.ForEach([&](std::uint64_t code, std::uint32_t index) {
                for (int at = 0; at < 2 * kMonthSlots * 2; ++at) {
                    const WalkCell& cell = m_walkByCode[index - 1][at];
                    if (cell.cls < 0) continue;
                    add(at / (2 * kMonthSlots) + 1, static_cast<std::int64_t>(code), cell.dept,
                        cell.cls, kSlotMonths[at / 2 % kMonthSlots], cell.sum);
                }
            });
            m_flatWalk.ForEach([&](std::uint64_t p, const Sum& sum) {
                add(static_cast<int>(p >> 44 & 1) + 1, static_cast<std::int32_t>(p & 0xffffffffu),
                    static_cast<std::int64_t>(p >> 45), Field(p, 32), kSlotMonths[p >> 40 & 0xf],
                    sum);
            });
            for (const auto& [k, sum] : m_walkSums) {
                add(k.side, k.code, k.dept, k.taxClass, k.month, sum);
            }
        }
        return std::move(m_digest);
    }

private:
    static void Line(sqlite3_context* context, int, sqlite3_value** args) {
        auto* builder = static_cast<Builder*>(BoundState(context, args, kBuilder, kBuilderType));
        if (builder == nullptr) {
            sqlite3_result_error(context, "no journal read", -1);
            return;
        }
        builder->Add(args);
        // Stops the statement: the digest is read again in key order, or not at all.
        if (builder->m_failed || builder->m_outOfOrder) {
            sqlite3_result_error(context, "journal read stopped", -1);
        } else {
            sqlite3_result_int(context, 0);
        }
    }

    // A value of another type than integer, or out of lo..hi, is never summed: its column is
    // marked, the first such value of the column kept as the reason of every question that
    // reads the column and fails.
    [[gnu::always_inline]] std::int64_t Value(sqlite3_value** args, int arg, std::uint32_t column,
                                              std::int64_t lo = INT64_MIN,
                                              std::int64_t hi = INT64_MAX) {
        std::int64_t v = 0;
        if (FitInt(args[arg], lo, hi, &v)) [[likely]]
            return v;
        return Misfit(args, arg, column, lo, hi);
    }
    // The rare path of Value, out of line so that the read of every value stays small.
    [[gnu::cold, gnu::noinline]] std::int64_t Misfit(sqlite3_value** args, int arg,
                                                     std::uint32_t column, std::int64_t lo,
                                                     std::int64_t hi) {
        Mark(args, arg, column, lo, hi, nullptr);
        return sqlite3_value_type(args[arg]) == SQLITE_INTEGER ? sqlite3_value_int64(args[arg]) : 0;
    }
    // The same for a column whose values fit a byte of the product's records.
    [[gnu::always_inline]] std::int64_t ByteValue(sqlite3_value** args, int arg,
                                                  std::uint32_t column) {
        return Value(args, arg, column, 0, 255);
    }
    [[gnu::cold, gnu::noinline]] void Mark(sqlite3_value** args, int arg, std::uint32_t column,
                                           std::int64_t lo, std::int64_t hi, const char* range) {
        if ((m_digest.badColumns & column) == 0) {
            m_digest.reasons.emplace_back(
                column, MisfitReason("journal_lines", kArgNames[arg],
                                     JournalLineKey(m_dataNo, args[kTxn], args[kLine]), args[arg],
                                     lo, hi, range));
        }
        m_digest.badColumns |= column;
    }

    void Add(sqlite3_value** args) {
        // Only the data set's own lines, whichever order the condition's terms are taken in.
        if (sqlite3_value_int64(args[kDataNo]) != m_dataNo) return;
        const std::int64_t txn = Value(args, kTxn, kColKey);
        if (txn != m_entryTxn) [[unlikely]]
            EndEntry(txn);
        const std::int64_t lineNo = Value(args, kLine, kColKey);
        const std::int64_t month = Value(args, kMonth, kColMonth);
        // A line at no month position of the books would fall outside every window.
        if (!IsMonthPosition(month) && (m_digest.badColumns & kColMonth) == 0) {
            Mark(args, kMonth, kColMonth, 1, 18, kMonthPositions);
        }
        // The line's account sums are far apart in memory: they are looked up first and fetched
        // while the rest of the line is read.
        std::int64_t code[2];
        std::uint32_t index[2] = {};
        const int slot = SlotOfMonth(month);
        for (int side = 0; side < 2; ++side) {
            code[side] = Value(args, SideArg(side, kArgCode), kColCode << (side * kCreditShift));
            if (slot < 0 || code[side] <= 0) continue;
            std::uint32_t& at = m_codeIndex[static_cast<std::uint64_t>(code[side])];
            if (at == 0) {
                m_byCode.emplace_back();
                if (m_walkOn) m_walkByCode.emplace_back();
                m_codeMarks.emplace_back();
                at = static_cast<std::uint32_t>(m_byCode.size());
            }
            index[side] = at;
        }
        for (int side = 0; side < 2; ++side) {
            if (index[side] != 0) {
                __builtin_prefetch(&m_byCode[index[side] - 1][side * kMonthSlots + slot], 1);
            }
        }
        std::int64_t marks[4] = {};
        // Marks merged on a key that is not a number belong to no known line.
        if (m_marks && (m_digest.badColumns & kColKey) != 0 &&
            (m_digest.badColumns & BothSides(kColMarks)) != BothSides(kColMarks)) {
            for (const auto& [column, why] : m_digest.reasons) {
                if (column == kColKey) {
                    m_digest.reasons.emplace_back(BothSides(kColMarks), why);
                    break;
                }
            }
            m_digest.badColumns |= BothSides(kColMarks);
        }
        if (m_marks) {
            const std::uint32_t before = m_digest.badColumns;
            const TaxMarksMerge::Result found =
                m_marks->Find(txn, lineNo, marks, &m_digest.badColumns);
            if (m_digest.badColumns != before && !m_marks->Why().empty()) {
                m_digest.reasons.emplace_back(m_digest.badColumns & ~before, m_marks->Why());
            }
            if (found == TaxMarksMerge::kUnreadable) {
                m_failed = true;
                return;
            }
            // Read in key order, the lines cannot come out of it; stored out of it, they are
            // read again in key order.
            if (found == TaxMarksMerge::kOutOfOrder) {
                (m_keyOrder ? m_failed : m_outOfOrder) = true;
                return;
            }
        }
        std::int64_t type[2], cls[2], amounts[2], taxes[2];
        for (int side = 0; side < 2; ++side) {
            const int shift = side * kCreditShift;
            const std::int64_t amount = amounts[side] =
                Value(args, SideArg(side, kArgAmount), kColAmount << shift);
            const std::int64_t tax = taxes[side] =
                Value(args, SideArg(side, kArgTax), kColTax << shift);
            cls[side] = ByteValue(args, SideArg(side, kArgClass), kColClass << shift);
            const std::int64_t rate = ByteValue(args, SideArg(side, kArgRate), kColRate << shift);
            type[side] = ByteValue(args, SideArg(side, kArgType), kColType << shift);
            const bool coded = code[side] != 0;
            // What the product never stores on a side: each found is named after the read.
            if (!coded && (amount | tax | cls[side] | rate | type[side]) != 0) [[unlikely]]
                m_broken |= kUncodedSide;
            if (cls[side] != 0 && (cls[side] < 10 || cls[side] > 48)) [[unlikely]]
                m_broken |= kTaxClass;
            if (rate != 0 && rate != 10 && rate != 8 && rate != 5 && rate != 3) [[unlikely]]
                m_broken |= kRate;
            if (type[side] > 6) [[unlikely]]
                m_broken |= kBusinessType;
            if (__builtin_add_overflow(m_entryBalance, side == 0 ? amount : -amount,
                                       &m_entryBalance)) [[unlikely]]
                m_broken |= kUnbalanced;
            const SideKey key{
                side + 1,  coded, month, cls[side], rate, marks[side * 2], marks[side * 2 + 1],
                type[side]};
            if (Packs(key)) {
                m_flatSides[Pack(key)].Add(amount, tax);
            } else {
                m_sides[key].Add(amount, tax);
            }
            if (!coded) continue;
            // Per account, an array of its month positions: the chart's accounts are looked up,
            // their months indexed.
            if (index[side] != 0) {
                const int at = side * kMonthSlots + slot;
                Sum& sum = m_byCode[index[side] - 1][at];
                const bool overflow = __builtin_add_overflow(sum.amount, amount, &sum.amount) |
                                      __builtin_add_overflow(sum.tax, tax, &sum.tax);
                CodeMarks& marks = m_codeMarks[index[side] - 1];
                marks.used |= 1u << at;
                marks.overflow |= static_cast<std::uint32_t>(overflow) << at;
            } else {
                m_accounts[{side + 1, code[side], month}].Add(amount, tax);
            }
        }
        const LineKey key{month,
                          cls[0],
                          cls[1],
                          code[0] != 0 ? type[0] : 0,
                          code[1] != 0 ? type[1] : 0,
                          code[0] != 0,
                          code[1] != 0};
        if (Packs(key)) {
            ++m_flatLines[Pack(key)];
        } else {
            ++m_lines[key];
        }
        m_entries.Take(txn, month, code[0] != 0, code[1] != 0, args[kDate], args[kCompound]);
        if (m_walkOn) TakeForWalk(args, txn, lineNo, month, index, code, cls, amounts, taxes);
    }

    // What the announced walk does with the line: the lines it would hand out are held to the
    // widths of its record and summed as its caller sums them. Nothing is told here: what the
    // walk would tell, it tells at its own place.
    void TakeForWalk(sqlite3_value** args, std::int64_t txn, std::int64_t lineNo,
                     std::int64_t month, const std::uint32_t (&index)[2],
                     const std::int64_t (&code)[2], const std::int64_t (&cls)[2],
                     const std::int64_t (&amount)[2], const std::int64_t (&tax)[2]) {
        if (!Wanted(month, cls)) return;
        ++m_digest.walk.lines;
        std::int64_t date = 0, compound = 0, dept[2] = {}, less[2] = {};
        bool fits = Int32(txn) && Int32(lineNo) &&
                    FitInt(args[kDate], INT32_MIN, INT32_MAX, &date) &&
                    FitInt(args[kCompound], 0, 255, &compound);
        // Four sizes of at most 2^63 each pass 64 bits together.
        unsigned __int128 size = 0;
        for (int side = 0; side < 2; ++side) {
            fits = fits && Int32(code[side]) &&
                   FitInt(args[SideArg(side, kArgDept)], INT32_MIN, INT32_MAX, &dept[side]) &&
                   LessTax(amount[side], tax[side], &less[side]);
            size += Size(less[side]) + Size(tax[side]);
        }
        if (!fits || size > static_cast<std::uint64_t>(INT64_MAX) ||
            __builtin_add_overflow(m_digest.walk.magnitude, static_cast<std::uint64_t>(size),
                                   &m_digest.walk.magnitude) ||
            m_digest.walk.magnitude > static_cast<std::uint64_t>(INT64_MAX)) [[unlikely]] {
            m_walkOn = false;
            return;
        }
        const int slot = SlotOfMonth(month);
        for (int side = 0; side < 2; ++side) {
            const std::int64_t d = m_digest.walk.departments ? dept[side] : 0;
            // The magnitude bounds every sum, so none can leave 64 bits.
            Sum& sum = WalkSum(side, index[side], slot, code[side], cls[side], d, month);
            sum.amount += less[side];
            sum.tax += tax[side];
        }
    }

    // The walk's sum of a side: beside the account's own sums, two cells for each side and month
    // position hold the first two tax classes and departments met there; the rest go to tables.
    Sum& WalkSum(int side, std::uint32_t index, int slot, std::int64_t code, std::int64_t cls,
                 std::int64_t dept, std::int64_t month) {
        if (index != 0) {
            WalkCell* cell = &m_walkByCode[index - 1][(side * kMonthSlots + slot) * 2];
            for (int way = 0; way < 2; ++way, ++cell) {
                if (cell->cls == cls && cell->dept == dept) [[likely]]
                    return cell->sum;
                if (cell->cls < 0) {
                    cell->cls = static_cast<std::int16_t>(cls);
                    cell->dept = static_cast<std::int32_t>(dept);
                    return cell->sum;
                }
            }
        }
        if (slot >= 0 && dept >= 0 && dept < (1 << 19)) {
            return m_flatWalk[static_cast<std::uint32_t>(code) |
                              static_cast<std::uint64_t>(cls) << 32 |
                              static_cast<std::uint64_t>(slot) << 40 |
                              static_cast<std::uint64_t>(side) << 44 |
                              static_cast<std::uint64_t>(dept) << 45];
        }
        return m_walkSums[{side + 1, code, dept, cls, month}];
    }

    static bool Int32(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
    static std::uint64_t Size(std::int64_t v) {
        return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    }

    // Whether the walk hands out a line of `month` and classes `cls`; a condition list the walk
    // could not evaluate leaves the walk to say so. The answer is the same for every line of the
    // same month and classes, so it is worked out once for each.
    bool Wanted(std::int64_t month, const std::int64_t (&cls)[2]) {
        const std::uint32_t key = static_cast<std::uint32_t>(month & 0xff) |
                                  static_cast<std::uint32_t>(cls[0] & 0xff) << 8 |
                                  static_cast<std::uint32_t>(cls[1] & 0xff) << 16;
        Known& known = m_known[(key ^ key >> 11) % m_known.size()];
        if (known.valid && known.key == key) [[likely]]
            return known.meets;
        const std::optional<bool> ok =
            EvalJournalFind(m_digest.walk.conditions, month,
                            [&](int item, int side) -> std::optional<std::int64_t> {
                                if (item == 3 && side == 1) return cls[0];
                                if (item == 3 && side == 2) return cls[1];
                                return std::nullopt;
                            });
        if (!ok) {
            m_walkOn = false;
            return false;
        }
        known = {key, *ok, true};
        return *ok;
    }

    static bool Packs(const LineKey& k) {
        return Small(k.month) && Small(k.debitClass) && Small(k.creditClass) &&
               Small(k.debitType) && Small(k.creditType);
    }
    static std::uint64_t Pack(const LineKey& k) {
        return static_cast<std::uint64_t>(k.month) | static_cast<std::uint64_t>(k.debitClass) << 8 |
               static_cast<std::uint64_t>(k.creditClass) << 16 |
               static_cast<std::uint64_t>(k.debitType) << 24 |
               static_cast<std::uint64_t>(k.creditType) << 32 |
               static_cast<std::uint64_t>(k.debitCoded) << 40 |
               static_cast<std::uint64_t>(k.creditCoded) << 41;
    }
    static LineKey UnpackLine(std::uint64_t p) {
        return {Field(p, 0),  Field(p, 8),        Field(p, 16),      Field(p, 24),
                Field(p, 32), (p >> 40 & 1) != 0, (p >> 41 & 1) != 0};
    }
    static bool Packs(const SideKey& k) {
        return Small(k.month) && Small(k.taxClass) && Small(k.rate) && Small(k.reduced) &&
               Small(k.noInvoice) && Small(k.businessType);
    }
    static std::uint64_t Pack(const SideKey& k) {
        return static_cast<std::uint64_t>(k.month) | static_cast<std::uint64_t>(k.taxClass) << 8 |
               static_cast<std::uint64_t>(k.rate) << 16 |
               static_cast<std::uint64_t>(k.reduced) << 24 |
               static_cast<std::uint64_t>(k.noInvoice) << 32 |
               static_cast<std::uint64_t>(k.businessType) << 40 |
               static_cast<std::uint64_t>(k.side) << 48 | static_cast<std::uint64_t>(k.coded) << 50;
    }
    static SideKey UnpackSide(std::uint64_t p) {
        return {static_cast<int>(p >> 48 & 3),
                (p >> 50 & 1) != 0,
                Field(p, 0),
                Field(p, 8),
                Field(p, 16),
                Field(p, 24),
                Field(p, 32),
                Field(p, 40)};
    }
    static std::int64_t Field(std::uint64_t p, int shift) {
        return static_cast<std::int64_t>(p >> shift & 0xff);
    }

    // The entry whose lines are being read and its debits less its credits so far; an entry
    // whose lines are not stored together keeps what it has so far in m_openEntries.
    void EndEntry(std::int64_t next) {
        if (m_entryBalance != 0) {
            std::int64_t& open = m_openEntries[m_entryTxn];
            if (__builtin_add_overflow(open, m_entryBalance, &open)) m_broken |= kUnbalanced;
            if (open == 0) m_openEntries.erase(m_entryTxn);
        }
        m_entryTxn = next;
        m_entryBalance = 0;
    }

    sqlite3* m_db;
    long m_dataNo;
    bool m_keyOrder;
    std::int64_t m_entryTxn = INT64_MIN, m_entryBalance = 0;
    std::unordered_map<std::int64_t, std::int64_t> m_openEntries;
    std::uint32_t m_broken = 0;
    JournalDigest m_digest;
    std::unique_ptr<TaxMarksMerge> m_marks;
    bool m_failed = false;
    bool m_outOfOrder = false;
    FlatSums<std::int64_t> m_flatLines;
    FlatSums<Amounts> m_flatSides;
    FlatSums<std::uint32_t> m_codeIndex;  // account code: its place in m_byCode, from 1
    // Per account, the amount and tax of each side's month positions; apart from them, which
    // of those were added to and which left 64 bits, so the sums a line adds to stay small.
    struct CodeMarks {
        std::uint32_t used = 0, overflow = 0;
    };
    std::vector<std::array<Sum, 2 * kMonthSlots>> m_byCode;
    std::vector<CodeMarks> m_codeMarks;
    std::unordered_map<LineKey, std::int64_t, KeyHash> m_lines;
    std::unordered_map<SideKey, Amounts, KeyHash> m_sides;
    std::unordered_map<AccountKey, Amounts, KeyHash> m_accounts;
    // The announced walk, while the read stands for it.
    bool m_walkOn = false;
    EntryAgreements m_entries;
    struct Known {
        std::uint32_t key;
        bool meets, valid;
    };
    std::array<Known, 512> m_known{};
    // The walk's sums under keys of 32 bits of code, 8 of class, 4 of month slot, 1 of side and
    // 19 of department; others apart.
    struct WalkCell {
        Sum sum;
        std::int32_t dept = 0;
        std::int16_t cls = -1;
    };
    std::vector<std::array<WalkCell, 2 * kMonthSlots * 2>> m_walkByCode;
    FlatSums<Sum> m_flatWalk;
    struct WalkKey {
        int side;
        std::int64_t code, dept, taxClass, month;
        bool operator<(const WalkKey& o) const {
            return std::tie(side, code, dept, taxClass, month) <
                   std::tie(o.side, o.code, o.dept, o.taxClass, o.month);
        }
    };
    std::map<WalkKey, Sum> m_walkSums;
};

}  // namespace

bool TaxMarksMerge::Start(sqlite3* db, long dataNo) {
    // The marks' other rules, which tie them to their lines' classes and dates, are held by the
    // journal read, whose sums tell where a mark may break them.
    if (!RuleKept(db, dataNo, RuleOf("journal_tax_marks", "debit_reduced, credit_reduced"))) {
        return false;
    }
    m_q = std::make_unique<Stmt>(
        db,
        "SELECT txn_no, line_no, debit_reduced, debit_no_invoice, credit_reduced, "
        "credit_no_invoice FROM journal_tax_marks WHERE data_no = ?1 ORDER BY txn_no, line_no");
    if (!m_q->Ok()) return false;
    m_q->Bind(1, dataNo);
    m_dataNo = dataNo;
    return Next();
}

bool TaxMarksMerge::Next() {
    const int rc = m_q->Step();
    if (rc == SQLITE_DONE) {
        m_left = false;
        return true;
    }
    if (rc != SQLITE_ROW) return false;
    constexpr const char* kNames[] = {"txn_no",           "line_no",        "debit_reduced",
                                      "debit_no_invoice", "credit_reduced", "credit_no_invoice"};
    auto note = [&](int col, std::int64_t lo, std::int64_t hi) {
        if (!m_why.empty()) return;
        m_why = MisfitReason("journal_tax_marks", kNames[col],
                             JournalLineKey(m_dataNo, m_q->Value(0), m_q->Value(1)),
                             m_q->Value(col), lo, hi);
    };
    const std::optional<std::int64_t> txn = FitInt(m_q->Value(0), INT64_MIN, INT64_MAX);
    const std::optional<std::int64_t> line = FitInt(m_q->Value(1), INT64_MIN, INT64_MAX);
    if (!txn || !line || m_q->Type(0) == SQLITE_NULL || m_q->Type(1) == SQLITE_NULL) {
        m_badKeys = BothSides(kColMarks);
        note(m_q->Type(0) != SQLITE_INTEGER ? 0 : 1, INT64_MIN, INT64_MAX);
    }
    m_txn = txn.value_or(0);
    m_line = line.value_or(0);
    m_wrongTyped = 0;
    for (int i = 0; i < 4; ++i) {
        const std::int64_t most = i % 2 == 0 ? 1 : 2;
        const std::optional<std::int64_t> mark = FitInt(m_q->Value(2 + i), 0, most);
        m_marks[i] = mark.value_or(0);
        if (!mark) {
            m_wrongTyped |= i < 2 ? kColMarks : kColMarks << kCreditShift;
            note(2 + i, 0, most);
        }
    }
    return true;
}

TaxMarksMerge::Result TaxMarksMerge::Find(std::int64_t txn, std::int64_t lineNo,
                                          std::int64_t marks[4], std::uint32_t* wrongTyped) {
    if (std::tie(txn, lineNo) < std::tie(m_lastTxn, m_lastLine)) return kOutOfOrder;
    m_lastTxn = txn;
    m_lastLine = lineNo;
    while (m_left && std::tie(m_txn, m_line) < std::tie(txn, lineNo)) {
        m_passedBy = true;
        if (!Next()) return kUnreadable;
    }
    const bool found = m_left && m_txn == txn && m_line == lineNo;
    for (int i = 0; i < 4; ++i) marks[i] = found ? m_marks[i] : 0;
    if (found) *wrongTyped |= m_wrongTyped;
    *wrongTyped |= m_badKeys;
    return kMerged;
}

bool TaxMarksMerge::Finish(std::uint32_t* wrongTyped) {
    if (m_left) m_passedBy = true;
    while (m_left && m_badKeys == 0) {
        if (!Next()) return false;
    }
    *wrongTyped |= m_badKeys;
    return true;
}

bool EntryAgreements::KeptBy(sqlite3* db, long dataNo,
                             const std::function<bool()>& togetherMayBeKept,
                             const std::function<bool()>& codesMayBeKept) {
    const bool dates = RuleKept(
        db, dataNo, RuleOf("journal_lines", "txn_no, entry_date, month_pos"), togetherMayBeKept);
    const bool codes =
        RuleKept(db, dataNo, RuleOf("journal_lines", "compound_code"), codesMayBeKept);
    return dates && codes;
}

std::string JournalLineKey(long dataNo, sqlite3_value* txn, sqlite3_value* line) {
    const auto text = [](sqlite3_value* v) {
        const unsigned char* t = sqlite3_value_text(v);
        return t == nullptr ? std::string("NULL") : std::string(reinterpret_cast<const char*>(t));
    };
    return "data_no " + std::to_string(dataNo) + ", txn_no " + text(txn) + ", line_no " +
           text(line);
}

bool ReadsFit(const JournalDigest& journal, std::uint32_t reads) {
    if ((journal.badColumns & reads) == 0) return true;
    for (const auto& [columns, why] : journal.reasons) {
        if ((columns & reads) != 0) StateReason(why);
    }
    return false;
}

std::optional<bool> HasTaxMarks(sqlite3* db, long dataNo) {
    const std::optional<bool> table = HasTable(db, "journal_tax_marks");
    if (!table || !*table) return table;
    Stmt any(db, "SELECT 1 FROM journal_tax_marks WHERE data_no = ?1 LIMIT 1");
    if (!any.Ok()) return std::nullopt;
    any.Bind(1, dataNo);
    const int found = any.Step();
    if (found != SQLITE_ROW && found != SQLITE_DONE) return std::nullopt;
    return found == SQLITE_ROW;
}

std::optional<bool> TaxMarkKeysOfAnotherType(sqlite3* db, long dataNo) {
    Stmt q(db,
           "SELECT 1 FROM journal_tax_marks WHERE data_no = ?1 AND (typeof(txn_no) <> 'integer' "
           "OR typeof(line_no) <> 'integer') LIMIT 1");
    if (!q.Ok()) return std::nullopt;
    q.Bind(1, dataNo);
    const int rc = q.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return std::nullopt;
    return rc == SQLITE_ROW;
}

std::optional<JournalDigest> ReadJournalDigest(sqlite3* db, long dataNo,
                                               const AnnouncedWalk* walk) {
    std::optional<bool> marks = HasTaxMarks(db, dataNo);
    if (!marks) return std::nullopt;
    {
        Builder inStorageOrder(db, dataNo, *marks, false, walk);
        if (inStorageOrder.Run()) return inStorageOrder.Take();
        if (!inStorageOrder.OutOfOrder()) return std::nullopt;
    }
    Builder inKeyOrder(db, dataNo, true, true, walk);
    if (inKeyOrder.Run()) return inKeyOrder.Take();
    return std::nullopt;
}

}  // namespace books

namespace books {

namespace {

// The first day of each rate the books know (`tax_rate_days`), by the rate in percent; none for
// books without the table, whose own rule speaks for it where it is read.
std::optional<std::vector<std::pair<std::int64_t, std::int64_t>>> RateDays(sqlite3* db) {
    std::vector<std::pair<std::int64_t, std::int64_t>> days;
    const std::optional<bool> table = HasTable(db, "tax_rate_days");
    if (!table) return std::nullopt;
    if (!*table) return days;
    Stmt q(db, "SELECT rate, min(start_date) FROM tax_rate_days GROUP BY rate");
    if (!q.Ok()) return std::nullopt;
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        if (q.Type(0) == SQLITE_INTEGER && q.Type(1) == SQLITE_INTEGER) {
            days.emplace_back(sqlite3_value_int64(q.Value(0)), sqlite3_value_int64(q.Value(1)));
        }
    }
    if (rc != SQLITE_DONE) return std::nullopt;
    return days;
}

}  // namespace

// The rules of a side's class, rate and marks against each other and against the line's date,
// held over the sums of the read: each sum stands for sides of one month position, class, rate
// and marks. Where a sum may hold a side that breaks a rule (a month that begins before a rate or
// a mark it holds), the rule's statement decides, and names the rows.
bool SidesKeepRules(sqlite3* db, long dataNo, const JournalDigest& read) {
    constexpr std::uint32_t kSideColumns = kColMonth | BothSides(kColClass | kColRate | kColMarks);
    if ((read.badColumns & kSideColumns) != 0) return true;
    bool unsummedRate = false, rateEarly = false, markOffPurchase = false, markEarly = false;
    std::optional<DataSetYear> year;
    std::optional<std::vector<std::pair<std::int64_t, std::int64_t>>> rateDays;
    for (const JournalSideGroup& g : read.sides) {
        if (ReturnSumsClass(g.taxClass) && g.rate != 3 && g.rate != 5 && g.rate != 8 &&
            g.rate != 10) {
            unsummedRate = true;
        }
        if (g.noInvoice != 0 && !TaxablePurchaseClass(g.taxClass)) markOffPurchase = true;
        if (g.rate == 0 && g.reduced == 0 && g.noInvoice == 0) continue;
        // The days are read only for books that hold a rate or a mark.
        if (!year && !(year = ReadDataSetYear(db, dataNo))) return false;
        if (!rateDays && !(rateDays = RateDays(db))) return false;
        const std::int64_t first = year->days.first[g.month];
        for (const auto& [rate, day] : *rateDays) {
            if (rate == g.rate && first < day) rateEarly = true;
        }
        if ((g.reduced != 0 && first < MarkFirstDay(0)) ||
            (g.noInvoice != 0 && first < MarkFirstDay(1))) {
            markEarly = true;
        }
    }
    const struct {
        bool found;
        const char* table;
        const char* columns;
    } kSideRules[] = {
        {unsummedRate, "journal_lines",
         "debit_tax_class, debit_tax_rate, credit_tax_class, credit_tax_rate"},
        {rateEarly, "journal_lines", "entry_date, debit_tax_rate, credit_tax_rate"},
        {markOffPurchase, "journal_tax_marks", "debit_no_invoice, credit_no_invoice"},
        {markEarly, "journal_tax_marks",
         "debit_reduced, debit_no_invoice, credit_reduced, credit_no_invoice"},
        {(read.brokenRules & kMarkOfNoLine) != 0, "journal_tax_marks", "txn_no, line_no"},
    };
    bool kept = true;
    for (const auto& [found, table, columns] : kSideRules) {
        if (!RuleKept(db, dataNo, RuleOf(table, columns), [&] { return !found; })) kept = false;
    }
    return kept;
}

void Session::AnnounceWalk(long dataNo, const AnnouncedWalk& walk) {
    if (m_journalNo == dataNo && m_journal) return;
    m_announced = walk;
    m_announcedNo = dataNo;
}

const JournalDigest* Session::Journal(long dataNo) {
    if (m_db == nullptr || dataNo == 0) return nullptr;
    if (m_journalNo == dataNo && m_journal) return m_journal.get();
    // The sums of one data set at a time: a run works on one.
    m_journal.reset();
    m_journalNo = 0;
    std::optional<JournalDigest> read =
        ReadJournalDigest(m_db, dataNo, m_announcedNo == dataNo ? &m_announced : nullptr);
    if (!read) return nullptr;
    // The questions count every line: each account a line names is one of the chart.
    std::vector<std::int64_t> codes;
    for (const JournalAccountGroup& g : read->accounts) {
        if (codes.empty() || codes.back() != g.code) codes.push_back(g.code);
    }
    std::sort(codes.begin(), codes.end());
    const std::vector<StKAMOKUINFO>* chart = Accounts(dataNo);
    if (chart == nullptr || !CodesKeepChart(m_db, dataNo, *chart, codes)) return nullptr;
    // The questions ask by month position: each line is dated in its month.
    if (!JournalDatesKeepMonths(m_db, dataNo)) return nullptr;
    // The rules the read held every line to, each looked up only where the read found it broken.
    // A rule is held only over values that fit their columns: a value that does not is named by
    // the questions that read it.
    static constexpr struct {
        std::uint32_t bit, reads;
        const char* columns;
    } kLineRules[] = {
        {kUncodedSide, BothSides(kColCode | kColAmount | kColTax | kColClass | kColRate | kColType),
         "debit_code, credit_code"},
        {kTaxClass, BothSides(kColClass), "debit_tax_class, credit_tax_class"},
        {kRate, BothSides(kColRate), "debit_tax_rate, credit_tax_rate"},
        {kBusinessType, BothSides(kColType), "debit_business_type, credit_business_type"},
        {kUnbalanced, BothSides(kColAmount) | kColKey, "debit_amount, credit_amount"},
    };
    bool kept = true;
    for (const auto& [bit, reads, columns] : kLineRules) {
        if ((read->badColumns & reads) != 0) continue;
        const bool found = (read->brokenRules & bit) != 0;
        if (!RuleKept(m_db, dataNo, RuleOf("journal_lines", columns), [&] { return !found; })) {
            kept = false;
        }
    }
    // Each entry's lines against one another, as the read met them: one date and month
    // position, and the compound code their accounts call for.
    if ((read->badColumns & (kColKey | kColMonth)) == 0 &&
        !EntryAgreements::KeptBy(
            m_db, dataNo, [&] { return (read->brokenRules & kEntryApart) == 0; },
            [&] { return (read->brokenRules & kEntryCodes) == 0; })) {
        kept = false;
    }
    // Each line's tax against its class and amount, by the seek the account totals make.
    if ((read->badColumns & BothSides(kColAmount | kColTax | kColClass)) == 0 &&
        !LineTaxesKeepRules(m_db, dataNo)) {
        kept = false;
    }
    if (!SidesKeepRules(m_db, dataNo, *read)) kept = false;
    if (!kept) return nullptr;
    m_journal = std::make_shared<const JournalDigest>(std::move(*read));
    m_journalNo = dataNo;
    return m_journal.get();
}

}  // namespace books
