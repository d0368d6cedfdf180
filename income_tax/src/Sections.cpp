// The sections of the three kind writers: business and other income, real-estate income and
// agricultural income.
#include <cstring>
#include <string>

#include "books/Vocabulary.h"
#include "frame/document/ItemTexts.h"
#include "frame/run/Fault.h"
#include "income_tax/OutPutXML.h"
#include "income_tax/Tables.h"
#include "income_tax/TextRules.h"

namespace income_tax {

namespace {

using frame::YenText;

// A saved record or a row of one, read only within its bytes: what lies outside reads as zero.
class Rec {
public:
    Rec() = default;
    // A null pointer gives size 0, so every read from a default or null record yields zero or
    // empty text.
    Rec(const BYTE* data, std::size_t size) : m_data(data), m_size(data ? size : 0) {}

    // Sizes the record by its saved layout. An unknown part or index gives size 0, so all reads
    // come back zero even when bytes are present.
    static Rec Saved(const BYTE* record, int part, int index) {
        const books::SavedRecordLayout* layout = books::FindSavedLayout(part, index);
        return Rec(record, layout ? layout->size : 0);
    }

    // Returns a window clipped to what remains. On a 400-byte record, Sub(320, 80) gets 80 bytes,
    // Sub(360, 80) gets 40 and Sub(400, 80) is empty.
    Rec Sub(std::size_t offset, std::size_t size) const {
        if (offset >= m_size) return Rec();
        return Rec(m_data + offset, std::min(size, m_size - offset));
    }
    // The whole field must fit, so a field cut by the record's end reads as zero, not as its first
    // bytes.
    bool Has(std::size_t offset, std::size_t width) const { return offset + width <= m_size; }
    long long I64(std::size_t offset) const {
        std::int64_t v = 0;
        // memcpy reads fields at any offset, including unaligned ones such as 23 or 29 used below.
        if (Has(offset, sizeof v)) std::memcpy(&v, m_data + offset, sizeof v);
        return v;
    }
    int I32(std::size_t offset) const {
        std::int32_t v = 0;
        if (Has(offset, sizeof v)) std::memcpy(&v, m_data + offset, sizeof v);
        return v;
    }
    // BYTE is unsigned, so a byte reads as 0 to 255.
    int Byte(std::size_t offset) const { return Has(offset, 1) ? m_data[offset] : 0; }
    // The text of a field of `width` bytes, up to its NUL.
    std::string Text(std::size_t offset, std::size_t width) const {
        // The text stops at the first NUL or at the smaller of width and the bytes left. A full
        // field with no NUL yields all width bytes.
        if (offset >= m_size) return std::string();
        const std::size_t room = std::min(width, m_size - offset);
        const char* p = reinterpret_cast<const char*>(m_data + offset);
        return std::string(p, strnlen(p, room));
    }

private:
    const BYTE* m_data = nullptr;
    std::size_t m_size = 0;
};

// What the writer holds of a text it copies whole: at most 127 bytes, cut on a character.
constexpr std::size_t kHeldText = 127;
// The special-circumstances text is read over at most this many bytes.
constexpr std::size_t kSpecialTextBytes = 960;
// Rentals written at most.
constexpr std::size_t kRentalRowCap = 9999;
// Flags of the agricultural quantities.
enum Flag {
    // These are the indexes passed to Flag. The quantity lambda in OutputNougyou sets a Char flag
    // for an invalid quantity text and a Limit flag for a quantity over its limit.
    kHarvestLimit = 0,
    kLivestockLimit = 1,
    kHarvestChar = 2,
    kLivestockChar = 3,
    kOpeningChar = 4,
    kClosingChar = 5,
    kStockOpeningLimit = 6,
    kStockOpeningChar = 7,
    kStockClosingLimit = 8,
    kStockClosingChar = 9,
    kOtherStockLimit = 10,
    kFruitTreeLimit = 11,
    // OutputTokusyuJijou sets this for every caller that passes flag as true, the general
    // statement included, not only for agricultural text.
    kSpecialLines = 12,
};

// Writes elements, rows and sections; every call answers whether the write went through.
class Out {
public:
    // Keeps the writer pointer without owning it and never checks it for null, so callers check
    // the writer first.
    explicit Out(frame::ClXMLWriter* w) : m_w(w) {}
    bool El(const char* name, const std::string& value, int depth) {
        return m_w->WriteElement(name, value.c_str(), depth);
    }
    bool Open(const char* name, int depth) { return m_w->OpenTag(name, depth); }
    // Opens a row element with a COUNT attribute; the number is whatever the caller passes.
    bool OpenRow(const char* name, int count, int depth) {
        const std::string n = std::to_string(count);
        return m_w->OpenTag(name, depth, "COUNT", n.c_str());
    }
    bool Close(const char* name, int depth) { return m_w->CloseTag(name, depth); }

private:
    frame::ClXMLWriter* m_w;
};

// A list's rows: wrapped as `row` elements with COUNT at depth 4 holding items at depth 5, or,
// without a row name, one row's items directly at depth 4.
template <class Items>
bool Rows(Out& out, const char* row, int count, Items items) {
    // Stops at the first failed write. With row null, each of the count calls writes its items at
    // depth 4 with no wrapper; that is used where one row stands alone.
    for (int k = 0; k < count; ++k) {
        if (!row) {
            if (!items(k, 4)) return false;
            continue;
        }
        // Row k opens with COUNT k+1, so the first row carries COUNT 1.
        if (!out.OpenRow(row, k + 1, 4) || !items(k, 5) || !out.Close(row, 4)) return false;
    }
    return true;
}

// Salary row: 7 name, 48 age, 52 months, 56 salary, 64 bonus, 72 tax withheld.
bool SalaryItems(Out& out, const Rec& r, int d) {
    const std::string name = r.Text(7, 41);
    const int age = r.I32(48);
    const int months = r.I32(52);
    // A row counts as filled when any field is non-empty or non-zero. An unfilled row writes empty
    // amounts instead of passing its zeros to RowYenText.
    const bool data = !name.empty() || age || months || r.I64(56) || r.I64(64) || r.I64(72);
    auto yen = [&](std::size_t off) { return data ? RowYenText(r.I64(off)) : std::string(); };
    // Months are written only when there is an age: a row with 6 months and age 0 gives an empty
    // JUUJITUKISUU.
    return out.El("SIMEI", name, d) && out.El("NENREI", CountText(age), d) &&
           out.El("JUUJITUKISUU", age != 0 ? std::to_string(months) : std::string(), d) &&
           out.El("KYUURYOU", yen(56), d) && out.El("SYOUYO", yen(64), d) &&
           out.El("GENSENZEIGAKU", yen(72), d);
}

// The other employees from a salary row whose age field holds the persons, or from `persons`.
bool OtherEmployees(Out& out, const Rec& r, long long persons) {
    const int months = r.I32(52);
    // persons takes the place of the age field. When no field is filled, SONOTA_NINBUN is written
    // empty and the amounts are empty too.
    const bool data = persons || months || r.I64(56) || r.I64(64) || r.I64(72);
    auto yen = [&](std::size_t off) { return data ? RowYenText(r.I64(off)) : std::string(); };
    return out.El("SONOTA_NINBUN", data ? CountText(persons) : std::string(), 4) &&
           out.El("SONOTA_JUUJITUKISUU", CountText(months), 4) &&
           out.El("SONOTA_KYUURYOU", yen(56), 4) && out.El("SONOTA_SYOUYO", yen(64), 4) &&
           out.El("SONOTA_GENSENZEIGAKU", yen(72), 4);
}

// Family-employee row of the business and real-estate parts: 0 name, 41 relation, 48 age,
// 52 months, 56 salary, 64 bonus, 72 tax withheld.
bool FamilyItems(Out& out, const Rec& r, int d, bool blue) {
    // Blue rows go on to the three money columns; white rows stop after the months.
    const std::string name = r.Text(0, 41);
    const std::string relation = r.Text(41, 7);
    const int age = r.I32(48);
    const int months = r.I32(52);
    const bool data =
        !name.empty() || !relation.empty() || age || months || r.I64(56) || r.I64(64) || r.I64(72);
    const std::string monthText = age != 0 ? std::to_string(months) : std::string();
    // In the white form age comes before relation, while the blue form below writes relation
    // before age. The element order therefore differs by form.
    if (!blue) {
        return out.El("SIMEI", name, d) && out.El("NENREI", CountText(age), d) &&
               out.El("ZOKUGARA", relation, d) && out.El("JUUJITUKISUU", monthText, d);
    }
    auto yen = [&](std::size_t off) { return data ? RowYenText(r.I64(off)) : std::string(); };
    return out.El("SIMEI", name, d) && out.El("ZOKUGARA", relation, d) &&
           out.El("NENREI", CountText(age), d) && out.El("JUUJITUKISUU", monthText, d) &&
           out.El("KYUURYOU", yen(56), d) && out.El("SYOUYO", yen(64), d) &&
           out.El("GENSENZEIGAKU", yen(72), d);
}

// Interest row (112 bytes): 6 and 47 the payee's lines, 88 loan balance, 96 interest, 104 the
// part counted as expense.
bool InterestItems(Out& out, const Rec& r, int d) {
    return out.El("JUUSYO_SIMEI_JOUDAN", r.Text(6, 41), d) &&
           out.El("JUUSYO_SIMEI_GEDAN", r.Text(47, 41), d) &&
           out.El("KARIIREKIN_KINGAKU", YenText(r.I64(88)), d) &&
           out.El("RISIWARIBIKIRYOU", YenText(r.I64(96)), d) &&
           out.El("HITUYOUKEIHIGAKU", YenText(r.I64(104)), d);
}

// Tax-accountant row (112 bytes): 6 and 47 the lines, 88 fee, 96 expense part, 104 withheld.
bool TaxAccountantItems(Out& out, const Rec& r, int d) {
    return out.El("JUUSYO_SIMEI_JOUDAN", r.Text(6, 41), d) &&
           out.El("JUUSYO_SIMEI_GEDAN", r.Text(47, 41), d) &&
           out.El("HOUSYUU_KINGAKU", YenText(r.I64(88)), d) &&
           out.El("HITUYOUKEIHIGAKU", YenText(r.I64(96)), d) &&
           out.El("GENSENZEIGAKU", YenText(r.I64(104)), d);
}

// Land-rent row (128 bytes): 0 and 41 the lines, 82 rented property, 103 deposit kind, 104 key
// money or renewal fee, 112 rent, 120 expense part. `numbered` writes the lines as _1.._4.
bool LandRentItems(Out& out, const Rec& r, int d, bool numbered) {
    bool ok = numbered ? out.El("JUUSYO_SIMEI_1", r.Text(0, 41), d) &&
                             out.El("JUUSYO_SIMEI_2", r.Text(41, 41), d) &&
                             out.El("JUUSYO_SIMEI_3", "", d) && out.El("JUUSYO_SIMEI_4", "", d) &&
                             out.El("TINSYAKUBUKKEN_1", r.Text(82, 21), d) &&
                             out.El("TINSYAKUBUKKEN_2", "", d) &&
                             out.El("TINSYAKUBUKKEN_3", "", d) && out.El("TINSYAKUBUKKEN_4", "", d)
                       : out.El("JUUSYO_SIMEI_JOUDAN", r.Text(0, 41), d) &&
                             out.El("JUUSYO_SIMEI_GEDAN", r.Text(41, 41), d) &&
                             out.El("TINSYAKUBUKKEN_JOUDAN", r.Text(82, 21), d) &&
                             out.El("TINSYAKUBUKKEN_GEDAN", "", d);
    if (!ok) return false;
    const std::string deposit = YenText(r.I64(104));
    // Byte 103 routes the one amount at 104: 0 sends it to KENRIKIN and 1 to KOUSINRYOU, with the
    // other element written empty. Any other value writes neither element and goes straight to the
    // rent.
    switch (r.Byte(103)) {
        case 0:
            ok = out.El("KENRIKIN", deposit, d) && out.El("KOUSINRYOU", "", d);
            break;
        case 1:
            ok = out.El("KENRIKIN", "", d) && out.El("KOUSINRYOU", deposit, d);
            break;
        default:
            break;
    }
    return ok && out.El("TINSYAKURYOU", YenText(r.I64(112)), d) &&
           out.El("HITUYOUKEIHIGAKU", YenText(r.I64(120)), d);
}

// Customer row (72 bytes): 2 name, 23 address, 64 amount.
bool CustomerList(Out& out, const Rec& rec, bool sales, bool white) {
    const char* row = sales ? "URIAGE_UTIWAKE" : "SIIRE_UTIWAKE";
    // Sales rows start at byte 0 and purchase rows at 360, four rows of 72 bytes each.
    const std::size_t first = sales ? 0 : 360;
    // The registration numbers are kept apart from the rows, 21 bytes each from 738 or 843. Row k
    // reads at numbers + 21k, so purchase row 2 reads at 885.
    const std::size_t numbers = sales ? 738 : 843;
    bool ok = Rows(out, row, 4, [&](int k, int d) {
        const Rec r = rec.Sub(first + 72 * k, 72);
        return out.El(sales ? "URIAGESAKIMEI" : "SIIRESAKIMEI", r.Text(2, 21), d) &&
               out.El("SYOZAITI", r.Text(23, 41), d) &&
               out.El("TOUROKUBANGOU_HOUJINBANGOU", rec.Text(numbers + 21 * k, 21), d) &&
               out.El(sales ? "URIAGEKINGAKU" : "SIIREKINGAKU", YenText(r.I64(64)), d);
    });
    // The total outside the listed rows comes from 352 or 712 of the whole record. Only the white
    // form adds the element read at 722 or 730.
    ok = ok && out.El(sales ? "JOUKIIGAI_URIAGESAKIKEI" : "JOUKIIGAI_SIIRESAKIKEI",
                      YenText(rec.I64(sales ? 352 : 712)), 4);
    if (ok && white) ok = out.El("UKINOUTI_KEIGENZEIRITU", YenText(rec.I64(sales ? 722 : 730)), 4);
    return ok;
}

// The deduction choice: its element value and its limit in yen; an unknown choice raises the
// fault naming the stored value.
bool DeductionChoice(int choice, const char** value, long long* limitYen) {
    // Stored 1 gives element value 1 and 650000 yen, 2 gives 3 and 550000, and 0 gives 2 and
    // 100000.
    switch (choice) {
        case 1:
            *value = "1";
            *limitYen = 650000;
            return true;
        case 2:
            *value = "3";
            *limitYen = 550000;
            return true;
        case 0:
            *value = "2";
            *limitYen = 100000;
            return true;
        default:
            frame::Raise(frame::FaultKind::Books,
                         "the saved return's choice of the blue-return deduction holds " +
                             std::to_string(choice) + ", none of 0, 1 and 2");
    }
}

frame::_CDecimal Min(const frame::_CDecimal& a, const frame::_CDecimal& b) {
    // On equal values a is returned.
    return b < a ? b : a;
}

frame::_CDecimal NotNegative(const frame::_CDecimal& a) {
    // Negative values become zero; zero and positive values pass through unchanged.
    return a < frame::_CDecimal(0LL) ? frame::_CDecimal(0LL) : a;
}

}  // namespace

// Reads the text as a NUL-ended string of at most 960 bytes and lets CutSpecialLines cut it into
// count lines of width bytes. It then writes TOKUSYUJIJOU1 to TOKUSYUJIJOUcount, empty past the
// last line it got. Text that does not fit is flagged only when flag is set.
BOOL ClOutPutXML::OutputTokusyuJijou(frame::ClXMLWriter* writer, const BYTE* record,
                                     std::size_t width, std::size_t count, bool flag) {
    Out out(writer);
    // The records that hold the text are at least 961 bytes; the scan stays within 960.
    const char* p = reinterpret_cast<const char*>(record);
    const std::string_view text =
        record ? std::string_view(p, strnlen(p, kSpecialTextBytes)) : std::string_view();
    const TextLines lines = CutSpecialLines(text, width, count);
    if (lines.overflow && flag) Flag(kSpecialLines);
    for (std::size_t i = 0; i < count; ++i) {
        // Names run from 1: count 10 gives TOKUSYUJIJOU1 through TOKUSYUJIJOU10, each written even
        // when empty.
        const std::string name = "TOKUSYUJIJOU" + std::to_string(i + 1);
        if (!out.El(name.c_str(), i < lines.lines.size() ? lines.lines[i] : std::string(), 4)) {
            return FALSE;
        }
    }
    return TRUE;
}

// Writes three values in order: the real-estate income a (general record 0, byte 534, never below
// zero), the base b from the statement line, and the choice. It then writes the deduction, which
// is the limit minus the part a used, capped by b.
BOOL ClOutPutXML::OutputAoiroKoujo(frame::ClXMLWriter* writer, const StDATAINFO* data,
                                   bool agriculture) {
    using frame::_CDecimal;
    Out out(writer);
    const Rec general0 = Rec::Saved(Saved(books::kSavedGeneral, 0), books::kSavedGeneral, 0);
    const _CDecimal a = NotNegative(_CDecimal(general0.I64(534)));
    if (!out.El("FUDOUSANSYOTOKU", RoundedYenText(a), 4)) return FALSE;
    // Only business kinds 4 and 6 take the figure g from m_figures, at index 1 for agriculture and
    // 4 otherwise. Every other kind, or a missing m_figures, uses 0.
    const bool otherStatement = data->businessKind == 4 || data->businessKind == 6;
    const long long other = m_figures && otherStatement ? (*m_figures)[agriculture ? 1 : 4] : 0;
    long long base = 0;
    if (!DeductionBase(agriculture ? 46 : 43, &base)) return FALSE;
    const _CDecimal b = NotNegative(_CDecimal(base));
    if (!out.El("AOIROKOUJOMAESYOTOKU", RoundedYenText(b), 4)) return FALSE;
    const char* choiceText = nullptr;
    long long limitYen = 0;
    const int choice = general0.Byte(521);
    if (!DeductionChoice(choice, &choiceText, &limitYen)) return FALSE;
    if (!out.El("AOIROKOUJO_SENTAKU", choiceText, 4)) return FALSE;

    // The limit is scaled by 10000 before it is compared with a, which is taken straight from a
    // stored amount.
    const _CDecimal limit(limitYen * 10000);
    const _CDecimal g(other);
    // Example in yen for short: choice 1 gives limit 650000; with a 200000, d is 450000, and with
    // b 300000, d ends at 300000. For agriculture with g 100000, x is 100000, so d is 350000, then
    // 300000 after the cap by b.
    _CDecimal d = limit - Min(a, limit);
    if (agriculture) {
        // The business income takes its share of what the real-estate income left first.
        const _CDecimal x = NotNegative(Min(d, g));
        d = d - x;
    }
    d = Min(d, b);
    // After the cap by b, this test can only be true when g is negative, since only then is b + g
    // below b.
    if (d > b + g) d = b + g;
    d = NotNegative(d);
    const std::string deduction = RoundedYenText(d);
    // Choice 0 puts the amount in the second element and leaves the first empty; choices 1 and 2
    // do the reverse.
    return out.El("AOIROKOUJO_KOUJYOGAKU", choice == 0 ? std::string() : deduction, 4) &&
           out.El("JOUKIIGAI_KOUJYOGAKU", choice == 0 ? deduction : std::string(), 4);
}

// Only the blue and white individual forms are written; any other form returns TRUE with no
// sections. Compared with blue, the white form omits the monthly, bad-debt, deduction,
// balance-sheet and manufacturing sections, and it has three salary and family rows where blue has
// four.
BOOL ClOutPutXML::OutputIppan(frame::ClXMLWriter* writer, const StDATAINFO* data) {
    if (!writer || !data) return FALSE;
    const bool blue = data->form == books::form::kBlueIndividual;
    if (!blue && data->form != books::form::kWhiteIndividual) return TRUE;
    Out out(writer);
    auto rec = [this](int i) {
        return Rec::Saved(Saved(books::kSavedGeneral, i), books::kSavedGeneral, i);
    };
    // Each section opens at depth 3. Its body writes items at depth 4, or at depth 5 inside rows.
    auto section = [&out](const char* name, auto body) {
        return out.Open(name, 3) && body() && out.Close(name, 3);
    };
    auto salaries = [&] {
        const Rec r = rec(2);
        // Blue has four 80-byte salary rows, which puts the other-employees row at 400. White has
        // three, which puts it at 240.
        const int rows = blue ? 4 : 3;
        return Rows(out, "KYUURYOU_UTIWAKE", rows,
                    [&](int k, int d) { return SalaryItems(out, r.Sub(80 * k, 80), d); }) &&
               OtherEmployees(out, r.Sub(blue ? 400 : 240, 80),
                              r.Sub(blue ? 400 : 240, 80).I32(48));
    };
    auto family = [&] {
        const Rec r = rec(1);
        // Family rows start at 48 of record 1. The bytes before them are read by the bad-debt
        // section at 16 to 47.
        return Rows(out, "SENJUUSYA_UTIWAKE", blue ? 4 : 3, [&](int k, int d) {
            return FamilyItems(out, r.Sub(48 + 80 * k, 80), d, blue);
        });
    };
    auto interest = [&] {
        const Rec r = rec(3);
        // Record 3 holds the two interest rows at 0 and 112 and the two tax-accountant rows at 224
        // and 336.
        return Rows(out, "RISI_UTIWAKE", 2,
                    [&](int k, int d) { return InterestItems(out, r.Sub(112 * k, 112), d); });
    };
    auto landRent = [&] {
        const Rec r = rec(4);
        return Rows(out, "TIDAI_UTIWAKE", 2, [&](int k, int d) {
            return LandRentItems(out, r.Sub(128 * k, 128), d, false);
        });
    };
    auto taxAccountant = [&] {
        const Rec r = rec(3);
        return Rows(out, "ZEIRISI_UTIWAKE", 2, [&](int k, int d) {
            return TaxAccountantItems(out, r.Sub(224 + 112 * k, 112), d);
        });
    };
    auto special = [&] {
        // The text is in general record 5, in lines of 30 bytes: 10 lines for blue and 13 for
        // white. Text that does not fit is flagged.
        return OutputTokusyuJijou(writer, Saved(books::kSavedGeneral, 5), 30, blue ? 10 : 13,
                                  true) == TRUE;
    };
    // Sales and purchases both read record 6. Passing !blue makes only the white form write the
    // extra amount.
    auto sales = [&] { return CustomerList(out, rec(6), true, !blue); };
    auto purchases = [&] { return CustomerList(out, rec(6), false, !blue); };
    auto other = [&] {
        // The name is read from byte 349 up to 542, then cut to kHeldText bytes on a character
        // boundary.
        return out.El("KANYUUDANTAIMEI", CutDbcsText(rec(0).Text(349, 542 - 349), kHeldText), 4);
    };

    // White-form section order; the first failing section ends the whole write.
    if (!blue) {
        return section("SONEKIKEISANSYO",
                       [&] { return OutputPLItems(writer, GetPLTable(PLTable::BusinessWhite)); }) &&
               section("KYUURYOUTINGIN", salaries) && section("SENJUUSYA", family) &&
               section("RISIWARIBIKIRYOU", interest) && section("TIDAIYATIN", landRent) &&
               section("ZEIRISIHOUSYUU", taxAccountant) && section("TOKUSYUJIJOU", special) &&
               section("URIAGEMEISAI", sales) && section("SIIREMEISAI", purchases) &&
               section("OTHER", other);
    }
    auto monthly = [&] {
        const Rec r5 = rec(5);
        // 28 monthly elements come from m_monthly, except slots 14 and 27, which come from record
        // 5 at 963 and 971. Without m_monthly, every other slot is written as zero.
        for (int e = 0; e < 28; ++e) {
            long long amount = 0;
            if (e == 14) {
                amount = r5.I64(963);
            } else if (e == 27) {
                amount = r5.I64(971);
            } else if (m_monthly) {
                amount = m_monthly->amounts[e];
            }
            if (!out.El(kMonthlyNames[e], YenText(amount), 4)) return false;
        }
        return true;
    };
    auto badDebt = [&] {
        const Rec r = rec(1);
        return out.El("KOBETU_KURIIREGAKU", YenText(r.I64(16)), 4) &&
               out.El("IKKATU_KURIIREGOUKEIGAKU", YenText(r.I64(24)), 4) &&
               out.El("IKKATU_KURIIRERITU", "1", 4) &&
               out.El("IKKATU_KURIIREGENDOGAKU", YenText(r.I64(32)), 4) &&
               out.El("IKKATU_KURIIREGAKU", YenText(r.I64(40)), 4);
    };
    // Blue-form order: the deduction section follows bad debts, and the balance sheet and
    // manufacturing cost come after the special text.
    return section("SONEKIKEISANSYO",
                   [&] { return OutputPLItems(writer, GetPLTable(PLTable::BusinessBlue)); }) &&
           section("TUKIBETUURIAGESHIIRE", monthly) && section("KYUURYOUTINGIN", salaries) &&
           section("SENJUUSYA", family) && section("KASIDAOREKURIIRE", badDebt) &&
           section("AOIROKOUJO", [&] { return OutputAoiroKoujo(writer, data, false) == TRUE; }) &&
           section("RISIWARIBIKIRYOU", interest) && section("TIDAIYATIN", landRent) &&
           section("ZEIRISIHOUSYUU", taxAccountant) && section("TOKUSYUJIJOU", special) &&
           section("TAISYAKUTAISYOUHYO",
                   [&] { return OutputBSItems(writer, GetBSTable(BSTable::Business)); }) &&
           section("SEIZOUGENKA",
                   [&] { return OutputPLItems(writer, GetPLTable(PLTable::Manufacturing)); }) &&
           section("URIAGEMEISAI", sales) && section("SIIREMEISAI", purchases) &&
           section("OTHER", other);
}

// Uses the same form rule as OutputIppan. Blue writes the deduction choice in its profit and loss
// and ends with the balance sheet and the special text. White ends with the special text, repairs
// and property counts.
BOOL ClOutPutXML::OutputFudousan(frame::ClXMLWriter* writer, const StDATAINFO* data) {
    if (!writer || !data) return FALSE;
    const bool blue = data->form == books::form::kBlueIndividual;
    if (!blue && data->form != books::form::kWhiteIndividual) return TRUE;
    Out out(writer);
    auto rec = [this](int i) {
        return Rec::Saved(Saved(books::kSavedRealEstate, i), books::kSavedRealEstate, i);
    };
    auto section = [&out](const char* name, auto body) {
        return out.Open(name, 3) && body() && out.Close(name, 3);
    };
    auto profitAndLoss = [&] {
        if (!OutputPLItems(writer,
                           GetPLTable(blue ? PLTable::RealEstateBlue : PLTable::RealEstateWhite))) {
            return false;
        }
        if (blue) {
            // The choice is read from general record 0, not from a real-estate record. Only the
            // choice is written here; no deduction amount is computed in this section.
            const Rec general0 =
                Rec::Saved(Saved(books::kSavedGeneral, 0), books::kSavedGeneral, 0);
            const char* choice = nullptr;
            long long limit = 0;
            if (!DeductionChoice(general0.Byte(521), &choice, &limit) ||
                !out.El("AOIROKOUJO_SENTAKU", choice, 4)) {
                return false;
            }
        }
        return out.El("FUSAIRISIGAKU", YenText(rec(0).I64(352)), 4);
    };
    auto rentals = [&] {
        const Rec r1 = rec(1);
        const books::SavedRecordLayout* layout = books::FindSavedLayout(books::kSavedRealEstate, 1);
        // Rows are 236 bytes, and at most the smaller of the layout's row count and kRentalRowCap
        // are read.
        const std::size_t rows = std::min(kRentalRowCap, layout->list.rows);
        for (std::size_t k = 0; k < rows; ++k) {
            const Rec r = r1.Sub(236 * k, 236);
            // The list ends at the first row cut short by the record's size or holding -1 in its
            // int at 4; no row after it is read.
            if (!r.Has(0, 236) || r.I32(4) == -1) break;
            const int d = 5;
            const bool ok = out.OpenRow("FUDOUSAN_UTIWAKE", static_cast<int>(k + 1), 4) &&
                            out.El("KASIYA_KASITI", CutDbcsText(r.Text(131, 11), 10), d) &&
                            out.El("YOUTO", CutDbcsText(r.Text(142, 22), 12), d) &&
                            out.El("SYOZAITI_JOUDAN", CutDbcsText(r.Text(49, 41), 30), d) &&
                            out.El("SYOZAITI_GEDAN", "", d) &&
                            out.El("JUUSYO_SIMEI_JOUDAN", CutDbcsText(r.Text(90, 41), 30), d) &&
                            out.El("JUUSYO_SIMEI_GEDAN", CutDbcsText(r.Text(8, 41), 30), d) &&
                            out.El("SINKOKUNENKIKAN_JIDOU", "0", d) &&
                            out.El("KEIYAKUKIKAN_FROM", CountText(r.I32(164) / 100), d) &&
                            out.El("KEIYAKUKIKAN_TO", CountText(r.I32(168) / 100), d) &&
                            out.El("KASITUKEMENSEKI", AreaText(r.I64(172), 2), d) &&
                            out.El("TINTAIRYOU_TUKIGAKU", YenText(r.I64(180)), d) &&
                            out.El("TINTAIRYOU_NENGAKU", YenText(r.I64(188)), d) &&
                            out.El("REIKIN", YenText(r.I64(196)), d) &&
                            out.El("KENRIKIN", YenText(r.I64(204)), d) &&
                            out.El("KOUSINRYOU", YenText(r.I64(212)), d) &&
                            out.El("MEIGISYOKANRYOU_SONOTA", YenText(r.I64(220)), d) &&
                            out.El("HOSYOUKIN_SIKIKIN", YenText(r.I64(228)), d) &&
                            out.Close("FUDOUSAN_UTIWAKE", 4);
            if (!ok) return false;
        }
        return true;
    };
    auto salaries = [&] {
        const Rec r = rec(3);
        // Blue writes two wrapped rows. White writes one row's items directly at depth 4, then the
        // other-employees fields from the second row, with its count read at 160 of the record,
        // past that row's 80 bytes.
        if (blue) {
            return Rows(out, "KYUURYOU_UTIWAKE", 2,
                        [&](int k, int d) { return SalaryItems(out, r.Sub(80 * k, 80), d); });
        }
        return Rows(out, nullptr, 1,
                    [&](int, int d) { return SalaryItems(out, r.Sub(0, 80), d); }) &&
               OtherEmployees(out, r.Sub(80, 80), r.I32(160));
    };
    auto family = [&] {
        const Rec r = rec(3);
        // Blue has one family row, written unwrapped at depth 4, while white has two wrapped rows.
        // Both start at 168 of record 3, after the salary data.
        return Rows(out, blue ? nullptr : "SENJUUSYA_UTIWAKE", blue ? 1 : 2, [&](int k, int d) {
            return FamilyItems(out, r.Sub(168 + 80 * k, 80), d, blue);
        });
    };
    auto landRent = [&] {
        const Rec r = rec(4);
        return Rows(out, "TIDAI_UTIWAKE", 2,
                    [&](int k, int d) { return LandRentItems(out, r.Sub(128 * k, 128), d, blue); });
    };
    auto loans = [&] {
        const Rec r = rec(2);
        // Rows are 112 bytes: three for blue, two for white. Here the amount element is read from
        // 96 and the interest from 88.
        return Rows(out, "KARIIRE_UTIWAKE", blue ? 3 : 2, [&](int k, int d) {
            const Rec row = r.Sub(112 * k, 112);
            return out.El("JUUSYO_SIMEI_JOUDAN", row.Text(6, 41), d) &&
                   out.El("JUUSYO_SIMEI_GEDAN", row.Text(47, 41), d) &&
                   out.El("KARIIREKIN_KINGAKU", YenText(row.I64(96)), d) &&
                   out.El("KARIIREKINRISI", YenText(row.I64(88)), d) &&
                   out.El("HITUYOUKEIHIGAKU", YenText(row.I64(104)), d);
        });
    };
    auto taxAccountant = [&] {
        const Rec r = rec(2);
        return Rows(out, "ZEIRISI_UTIWAKE", 2, [&](int k, int d) {
            // Tax-accountant rows sit at 336 and 448 of record 2, after room for three 112-byte
            // loan rows at 0, 112 and 224.
            return TaxAccountantItems(out, r.Sub(336 + 112 * k, 112), d);
        });
    };
    auto special = [&] {
        // Real-estate text beyond its lines is dropped without a warning.
        return OutputTokusyuJijou(writer, Saved(books::kSavedRealEstate, 5), blue ? 30 : 60,
                                  blue ? 25 : 7, false) == TRUE;
    };
    if (blue) {
        return section("SONEKIKEISANSYO", profitAndLoss) && section("FUDOUSANSYUUNYUU", rentals) &&
               section("KYUURYOUTINGIN", salaries) && section("SENJUUSYA", family) &&
               section("TIDAIYATIN", landRent) && section("KARIIREKINRISI", loans) &&
               section("ZEIRISIHOUSYUU", taxAccountant) &&
               section("TAISYAKUTAISYOUHYO",
                       [&] { return OutputBSItems(writer, GetBSTable(BSTable::RealEstate)); }) &&
               section("TOKUSYUJIJOU", special);
    }
    auto repairs = [&] {
        const Rec r = rec(6);
        // Three repair rows of 128 bytes from record 6.
        return Rows(out, "SYUUZENHI_UTIWAKE", 3, [&](int k, int d) {
            const Rec row = r.Sub(128 * k, 128);
            return out.El("JUUSYO_SIMEI_JOUDAN", row.Text(5, 41), d) &&
                   out.El("JUUSYO_SIMEI_GEDAN", row.Text(46, 41), d) &&
                   out.El("KOUJIMEI_SIZAIMEI_JOUDAN", row.Text(87, 21), d) &&
                   out.El("KOUJIMEI_SIZAIMEI_GEDAN", "", d) &&
                   out.El("SIHARAINENGAPPI", CountText(row.I32(108)), d) &&
                   out.El("SIHARAIKINGAKU", YenText(row.I64(112)), d) &&
                   out.El("HITUYOUKEIHIGAKU", YenText(row.I64(120)), d);
        });
    };
    auto properties = [&] {
        const Rec r = rec(7);
        // Counts and areas are read at fixed offsets of record 7, with no rows.
        return out.El("JUUTAKU_TATEMONO_IKKODATE", CountText(r.I32(4)), 4) &&
               out.El("JUUTAKU_TATEMONO_IKKODATEIGAI", CountText(r.I32(8)), 4) &&
               out.El("JUUTAKU_TOTI_KEIYAKU", CountText(r.I32(12)), 4) &&
               out.El("JUUTAKU_TOTI_SOUMENSEKI", AreaText(r.I64(16), 2), 4) &&
               out.El("JUUTAKUIGAI_TATEMONO_IKKODATE", CountText(r.I32(28)), 4) &&
               out.El("JUUTAKUIGAI_TATEMONO_IKKODATEIGAI", CountText(r.I32(32)), 4) &&
               out.El("JUUTAKUIGAI_TOTI_KEIYAKU", CountText(r.I32(36)), 4) &&
               out.El("JUUTAKUIGAI_TOTI_SOUMENSEKI", AreaText(r.I64(40), 2), 4) &&
               out.El("CHUUSYAJOU_YANETUKI", CountText(r.I32(48)), 4) &&
               out.El("CHUUSYAJOU_AOZORA", CountText(r.I32(52)), 4);
    };
    return section("SONEKIKEISANSYO", profitAndLoss) && section("FUDOUSANSYUUNYUU", rentals) &&
           section("KYUURYOUTINGIN", salaries) && section("SENJUUSYA", family) &&
           section("TIDAIYATIN", landRent) && section("KARIIREKINRISI", loans) &&
           section("ZEIRISIHOUSYUU", taxAccountant) && section("TOKUSYUJIJOU", special) &&
           section("SYUUZENHI", repairs) && section("KASITUKEFUDOUSAN", properties);
}

// Writes the agricultural statement without checking the form, unlike the other two kinds.
BOOL ClOutPutXML::OutputNougyou(frame::ClXMLWriter* writer, const StDATAINFO* data) {
    if (!writer || !data) return FALSE;
    Out out(writer);
    auto rec = [this](int i) {
        return Rec::Saved(Saved(books::kSavedAgriculture, i), books::kSavedAgriculture, i);
    };
    auto section = [&out](const char* name, auto body) {
        return out.Open(name, 3) && body() && out.Close(name, 3);
    };
    // Turns a quantity text into its element value. It sets charFlag for an invalid text and
    // limitFlag when the quantity is over its limit; limitFlag -1 passes no over pointer, so no
    // limit flag is set.
    auto quantity = [this](const std::string& text, int charFlag, int limitFlag) {
        bool invalid = false;
        bool over = false;
        std::string value = QuantityText(text, &invalid, limitFlag >= 0 ? &over : nullptr);
        if (invalid) Flag(charFlag);
        if (over) Flag(limitFlag);
        return value;
    };
    auto profitAndLoss = [&] {
        return OutputPLItems(writer, GetPLTable(PLTable::Agriculture)) &&
               out.El("NIKUYOUGYUU_TOKUREI", YenText(rec(0).I64(346)), 4);
    };
    auto income = [&] {
        const Rec r1 = rec(1);
        struct Group {
            const char* row;
            int first;
            int rows;
            bool livestock;
        };
        // Record 1 holds 15 rows of 90 bytes, split into groups at rows 0-5, 6-8, 9-11 and 12-14.
        // Row k of a group sits at 90*(first+k), so the first livestock row is at 1080.
        const Group groups[] = {{"TAHATA_UTIWAKE", 0, 6, false},
                                {"KAJU_UTIWAKE", 6, 3, false},
                                {"TOKUSYUSISETU_UTIWAKE", 9, 3, false},
                                {"TIKUSANBUTU_UTIWAKE", 12, 3, true}};
        // An end row ends its own group and every later group, yet the ZATU rows from record 2 are
        // still written afterwards.
        bool ended = false;
        for (const Group& g : groups) {
            for (int k = 0; k < g.rows && !ended; ++k) {
                const Rec r = r1.Sub(90 * (g.first + k), 90);
                if (!r.Has(0, 90) || r.I32(4) == -1) {
                    ended = true;
                    break;
                }
                const int d = 5;
                bool ok = out.OpenRow(g.row, k + 1, 4) &&
                          out.El("KUBUN_JOUDAN", r.Text(12, 11), d) && out.El("KUBUN_GEDAN", "", d);
                if (ok && !g.livestock) {
                    ok = out.El("SAKUDUKEMENSEKI", AreaText(r.I64(23), 1), d) &&
                         out.El("SYUUKAKURYOU",
                                quantity(r.Text(31, 11), kHarvestChar, kHarvestLimit), d) &&
                         out.El("KISYU_SUURYOU", quantity(r.Text(42, 8), kOpeningChar, -1), d) &&
                         out.El("KISYU_KINGAKU", YenText(r.I64(50)), d) &&
                         out.El("HANBAIKINGAKU", YenText(r.I64(58)), d) &&
                         out.El("KAJISYOUHI", YenText(r.I64(66)), d) &&
                         out.El("KIMATU_SUURYOU", quantity(r.Text(74, 8), kClosingChar, -1), d) &&
                         out.El("KIMATU_KINGAKU", YenText(r.I64(82)), d);
                } else if (ok) {
                    // For livestock, the value at 23 is divided by 10000 into a whole count, and
                    // its unit element gets "a" only when the count is not zero. The harvest unit
                    // gets "kg" only when the harvest text is not empty.
                    const long long units = r.I64(23) / 10000;
                    const std::string harvest =
                        quantity(r.Text(31, 11), kLivestockChar, kLivestockLimit);
                    ok = out.El("SAKUDUKEMENSEKI", CountText(units), d) &&
                         out.El("SAKUDUKE_TANNI", units != 0 ? "a" : "", d) &&
                         out.El("SYUUKAKURYOU", harvest, d) &&
                         out.El("SYUUKAKU_TANNI", harvest.empty() ? "" : "kg", d) &&
                         out.El("HANBAIKINGAKU", YenText(r.I64(58)), d) &&
                         out.El("KAJISYOUHI", YenText(r.I64(66)), d);
                }
                if (!ok || !out.Close(g.row, 4)) return false;
            }
        }
        const Rec r2 = rec(2);
        return Rows(out, "ZATU_UTIWAKE", 3, [&](int k, int d) {
            const Rec row = r2.Sub(49 * k, 49);
            const std::string category = row.Text(0, 41);
            std::string amount = YenText(row.I64(41));
            // When YenText gives no text but the category is named, 0 is written, so a named row
            // always has an amount.
            if (amount.empty() && !category.empty()) amount = "0";
            return out.El("KUBUN", category, d) && out.El("KINGAKU", amount, d);
        });
    };
    auto inventory = [&] {
        const Rec r3 = rec(3);
        auto items = [&](const Rec& r, int d) {
            return out.El("KUBUN", r.Text(12, 11), d) &&
                   out.El("KISYU_SUURYOU",
                          quantity(r.Text(23, 11), kStockOpeningChar, kStockOpeningLimit), d) &&
                   out.El("KISYU_TANNI", "", d) && out.El("KISYU_KINGAKU", YenText(r.I64(34)), d) &&
                   out.El("KIMATU_SUURYOU",
                          quantity(r.Text(42, 11), kStockClosingChar, kStockClosingLimit), d) &&
                   out.El("KIMATU_TANNI", "", d) && out.El("KIMATU_KINGAKU", YenText(r.I64(53)), d);
        };
        struct Group {
            const char* row;
            int first;
            int rows;
        };
        // Rows are 61 bytes: 0-4, 5-9 and 10-16. An end row returns from the whole section, which
        // skips the other-stock rows as well.
        const Group groups[] = {{"MISYUUKAKU_UTIWAKE", 0, 5},
                                {"HANBAIDOUBUTU_UTIWAKE", 5, 5},
                                {"SYUBYOU_UTIWAKE", 10, 7}};
        for (const Group& g : groups) {
            for (int k = 0; k < g.rows; ++k) {
                const Rec r = r3.Sub(61 * (g.first + k), 61);
                if (!r.Has(0, 61) || r.I32(4) == -1) return true;
                if (!out.OpenRow(g.row, k + 1, 4) || !items(r, 5) || !out.Close(g.row, 4)) {
                    return false;
                }
            }
        }
        // Rows 17 to 20 are other stock. Empty rows are skipped without using a number, so the
        // written rows are numbered 1 to 3 without gaps; a fourth non-empty row sets
        // kOtherStockLimit and stops.
        int written = 0;
        for (int k = 0; k < 4; ++k) {
            const Rec r = r3.Sub(61 * (17 + k), 61);
            if (!r.Has(0, 61) || r.I32(4) == -1) return true;
            const bool empty = r.Text(12, 11).empty() && r.Text(23, 11).empty() &&
                               r.Text(42, 11).empty() && YenText(r.I64(34)).empty() &&
                               YenText(r.I64(53)).empty();
            if (empty) continue;
            if (written == 3) {
                Flag(kOtherStockLimit);
                return true;
            }
            ++written;
            if (!out.OpenRow("SONOTA_UTIWAKE", written, 4) || !items(r, 5) ||
                !out.Close("SONOTA_UTIWAKE", 4)) {
                return false;
            }
        }
        return true;
    };
    auto labour = [&] {
        const Rec r = rec(4);
        // The three 70-byte rows are written first, and the other-worker totals at 210 to 241
        // follow only when every row succeeded.
        auto rows = Rows(out, "YATOININHI_UTIWAKE", 3, [&](int k, int d) {
            const Rec row = r.Sub(70 * k, 70);
            const std::string line1 = row.Text(0, 21);
            const std::string line2 = row.Text(21, 21);
            const bool data = !line1.empty() || !line2.empty() || row.I32(42) || row.I64(46) ||
                              row.I64(54) || row.I64(62);
            auto yen = [&](std::size_t off) {
                return data ? RowYenText(row.I64(off)) : std::string();
            };
            return out.El("SIMEI_JUUSYO_JOUDAN", line1, d) &&
                   out.El("SIMEI_JUUSYO_GEDAN", line2, d) &&
                   out.El("NISSUU", CountText(row.I32(42)), d) && out.El("GENKIN", yen(46), d) &&
                   out.El("GENBUTU", yen(54), d) && out.El("GENSENZEIGAKU", yen(62), d);
        });
        const bool data = r.I32(210) || r.I32(214) || r.I64(218) || r.I64(226) || r.I64(234);
        auto yen = [&](std::size_t off) { return data ? RowYenText(r.I64(off)) : std::string(); };
        return rows && out.El("SONOTA_NINBUN", data ? CountText(r.I32(210)) : "", 4) &&
               out.El("SONOTA_NISSUU", CountText(r.I32(214)), 4) &&
               out.El("SONOTA_GENKIN", yen(218), 4) && out.El("SONOTA_GENBUTU", yen(226), 4) &&
               out.El("SONOTA_GENSENZEIGAKU", yen(234), 4);
    };
    auto family = [&] {
        const Rec r = rec(2);
        return Rows(out, "SENJUUSYA_UTIWAKE", 4, [&](int k, int d) {
            // Family rows start at 147 of record 2, right after the three 49-byte ZATU rows at 0
            // to 146.
            const Rec row = r.Sub(147 + 60 * k, 60);
            const std::string name = row.Text(0, 21);
            const std::string relation = row.Text(21, 7);
            const bool data = !name.empty() || !relation.empty() || row.I32(28) || row.I32(32) ||
                              row.I64(36) || row.I64(44) || row.I64(52);
            auto yen = [&](std::size_t off) {
                return data ? RowYenText(row.I64(off)) : std::string();
            };
            return out.El("SIMEI", name, d) && out.El("ZOKUGARA", relation, d) &&
                   out.El("NENREI", CountText(row.I32(28)), d) &&
                   out.El("JUUJITUKISUU", CountText(row.I32(32)), d) &&
                   out.El("KYUURYOU", yen(36), d) && out.El("SYOUYO", yen(44), d) &&
                   out.El("GENSENZEIGAKU", yen(52), d);
        });
    };
    auto fruitTrees = [&] {
        const Rec r7 = rec(7);
        const books::SavedRecordLayout* layout =
            books::FindSavedLayout(books::kSavedAgriculture, 7);
        // Rows are 73 bytes from byte 4, and the list ends on a short row or -1 at a row's start.
        // Only rows 0 and 1 are written; a third present row sets kFruitTreeLimit and stops.
        for (std::size_t k = 0; k < layout->list.rows; ++k) {
            const Rec r = r7.Sub(4 + 73 * k, 73);
            if (!r.Has(0, 73) || r.I32(0) == -1) break;
            if (k == 2) {
                Flag(kFruitTreeLimit);
                break;
            }
            const int d = 5;
            const bool ok = out.OpenRow("KAJUGYUUBA_UTIWAKE", static_cast<int>(k + 1), 4) &&
                            out.El("MEISYOU_JOUDAN", r.Text(4, 21), d) &&
                            out.El("MEISYOU_GEDAN", "", d) &&
                            out.El("SYUTOKU_NENGAPPI", CountText(r.I32(25)), d) &&
                            out.El("KURIKOSIGAKU", YenText(r.I64(29)), d) &&
                            out.El("SYUBYOUHI_TANETUKERYOU", YenText(r.I64(37)), d) &&
                            out.El("HIRYOU_TOUKAHIYOU", YenText(r.I64(45)), d) &&
                            out.El("SYUUNYUU", YenText(r.I64(53)), d) &&
                            out.El("SYUTOKUKAGAKU", YenText(r.I64(61)), d) &&
                            out.Close("KAJUGYUUBA_UTIWAKE", 4);
            if (!ok) return false;
        }
        // The four method elements are always written empty.
        return out.El("KEISANHOUHOU1", "", 4) && out.El("KEISANHOUHOU2", "", 4) &&
               out.El("KEISANHOUHOU3", "", 4) && out.El("KEISANHOUHOU4", "", 4);
    };
    auto landRent = [&] {
        const Rec r = rec(5);
        return Rows(out, "TINSYAKURYOU_UTIWAKE", 2, [&](int k, int d) {
            // Record 5 holds two land-rent rows of 105 bytes at 0 and 105; the interest rows
            // follow at 210 and 316.
            const Rec row = r.Sub(105 * k, 105);
            return out.El("JUUSYO_SIMEI_JOUDAN", row.Text(0, 41), d) &&
                   out.El("JUUSYO_SIMEI_GEDAN", row.Text(41, 41), d) &&
                   out.El("KOSAKURYOU_TINKOURYOU", row.Text(82, 11), d) &&
                   out.El("MENSEKISUURYOU", CountText(row.I32(93)), d) &&
                   out.El("SIHARAIGAKU", YenText(row.I64(97)), d);
        });
    };
    auto interest = [&] {
        const Rec r = rec(5);
        return Rows(out, "RISI_UTIWAKE", 2, [&](int k, int d) {
            const Rec row = r.Sub(210 + 106 * k, 106);
            return out.El("JUUSYO_SIMEI_JOUDAN", row.Text(0, 41), d) &&
                   out.El("JUUSYO_SIMEI_GEDAN", row.Text(41, 41), d) &&
                   out.El("KARIIREKIN_KINGAKU", YenText(row.I64(82)), d) &&
                   out.El("RISIWARIBIKIRYOU", YenText(row.I64(90)), d) &&
                   out.El("HITUYOUKEIHIGAKU", YenText(row.I64(98)), d);
        });
    };
    auto taxAccountant = [&] {
        const Rec r = rec(6);
        return Rows(out, "ZEIRISI_UTIWAKE", 2, [&](int k, int d) {
            // Record 6 holds two tax-accountant rows of 106 bytes at 0 and 106; the bad-debt
            // amounts follow from 212.
            const Rec row = r.Sub(106 * k, 106);
            return out.El("JUUSYO_SIMEI_JOUDAN", row.Text(0, 41), d) &&
                   out.El("JUUSYO_SIMEI_GEDAN", row.Text(41, 41), d) &&
                   out.El("HOUSYUU_KINGAKU", YenText(row.I64(82)), d) &&
                   out.El("HITUYOUKEIHIGAKU", YenText(row.I64(90)), d) &&
                   out.El("GENSENZEIGAKU", YenText(row.I64(98)), d);
        });
    };
    auto badDebt = [&] {
        const Rec r = rec(6);
        return out.El("KOBETU_KURIIREGAKU", YenText(r.I64(212)), 4) &&
               out.El("IKKATU_KURIIREGOUKEIGAKU", YenText(r.I64(220)), 4) &&
               out.El("IKKATU_KURIIREGAKU", YenText(r.I64(236)), 4);
    };
    return section("SONEKIKEISANSYO", profitAndLoss) && section("SYUUNYUUKINGAKU", income) &&
           section("NOUSANBUTUIGAITANAOROSI", inventory) && section("YATOININHI", labour) &&
           section("SENJUUSYA", family) && section("KAJUGYUUBAHIYOU", fruitTrees) &&
           section("TINSYAKURYOU", landRent) && section("RISIWARIBIKIRYOU", interest) &&
           section("ZEIRISIHOUSYUU", taxAccountant) && section("KASIDAOREKURIIRE", badDebt) &&
           section("AOIROKOUJO", [&] { return OutputAoiroKoujo(writer, data, true) == TRUE; }) &&
           section("TOKUSYUJIJOU",
                   [&] {
                       // The text is in agricultural record 8, cut into 10 lines of 30 bytes, with
                       // overflow flagged.
                       return OutputTokusyuJijou(writer, Saved(books::kSavedAgriculture, 8), 30, 10,
                                                 true) == TRUE;
                   }) &&
           section("TAISYAKUTAISYOUHYO",
                   [&] { return OutputBSItems(writer, GetBSTable(BSTable::Agriculture)); }) &&
           section("OTHER", [&] {
               // The name is read from byte 195 up to 354, then cut to kHeldText bytes on a
               // character boundary.
               return out.El("NOUENMEI", CutDbcsText(rec(0).Text(195, 354 - 195), kHeldText), 4);
           });
}

}  // namespace income_tax
