/*
 * Turns fixed-asset register entries into records of text fields with byte-width limits, ready for
 * the XML writer. ConvertToSisanRecords checks the rounding mode, reads the fiscal period, copies
 * each entry into a flat Asset, and lets one Filler fill a record per asset. Every small-amount
 * asset is folded into a single summary record appended last. Figures use the fixed-point decimal,
 * with range checks done first in 128-bit arithmetic. A text too wide or a figure that overflows
 * throws, and the converter reports it naming the asset and the field the Filler last marked. The
 * Calc and Set functions expose the same figures and field writing to other callers.
 */
#include "depreciation_link/Sisan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "BkrUty/CmnProcHpr.h"
#include "books/BkrMsgMgr.h"
#include "books/Vocabulary.h"
#include "depreciation_link/ListofItems.h"
#include "depreciation_link/RateTables.h"
#include "frame/run/Fault.h"
#include "win/mbcs.h"

namespace depreciation_link {

using frame::_CDecimal;

// Gives each field's element name and width in bytes. Put rejects a text whose length reaches the
// width, so a width of 33 admits at most 32 bytes. The table is indexed by SisanField, so its
// order must follow that enumeration, and OutputData writes elements in this order.
const std::array<SisanFieldDef, kSisanFieldCount> kSisanFields = {{
    {"SISANMEI", 33},
    {"SUURYO", 12},
    {"SUURYOTANI", 5},
    {"SYUTOKUNENGETU_GENGO", 7},
    {"SYUTOKUNENGETU_NEN", 3},
    {"SYUTOKUNENGETU_TUKI", 3},
    {"SYUTOKUKINGAKU", 13},
    {"SYOUKYAKUHOSYOUGAKU", 13},
    {"KISYUTYOUBOKAKAKU", 13},
    {"SYOUKYAKUKISOKINGAKU", 13},
    {"SYOUKYAKUHOUHOU", 2},
    {"SYOUKYAKUMEI", 7},
    {"KEIKASOTI", 2},
    {"TAIYOUNENSU", 4},
    {"SYOUKYAKURITU", 6},
    {"KAITEISYOUKYAKURITU", 6},
    {"KAITEISYUTOKUKAGAKU", 13},
    {"SYOUKYAKUKIKAN", 3},
    {"CHOUSEIMAESYOUKYAKUGAKU", 13},
    {"FUTUUSYOUKYAKUHI", 13},
    {"WARIMASISYOUKYAKUHI", 13},
    {"JIGYOUSENYUWARIAI", 6},
    {"HITUYOUKEIHISANNYUUGAKU", 13},
    {"MISYOUKYAKUZANDAKA", 13},
    {"TEKIYOU_JYOUDAN", 21},
    {"TEKIYOU_GEDAN", 22},
}};

namespace {

// Raw amounts are ten-thousandths, the scale ToScaled returns. So kYen is one whole unit, a value
// above it exceeds one unit, and kUniformBaseCap is 100,000 whole units.
constexpr long long kYen = 10000;
// The name limit is one below the SISANMEI width and the upper-remark limit one below the
// TEKIYOU_JYOUDAN width, so a text cut to them always passes Put.
constexpr std::size_t kNameBytes = 32;
constexpr std::size_t kUpperRemarkBytes = 20;
// Only an asset of this kind code with method 2 or 6 takes the limit-based base in UniformBase.
constexpr int kUniformKind = 10;
constexpr long long kUniformBaseCap = 100000 * kYen;
// Assets acquired from 1 April to 31 December 2012 fall under the transitional measure.
constexpr long kTransitionalFrom = 20120401;
// Dates are yyyymmdd integers, so the span is a plain difference. 20121231 - 20120401 = 830 still
// qualifies, while 20130101 gives 9700 and does not.
constexpr long kTransitionalSpan = 830;

// The target's method code for each method code of the register (index 0 unused).
constexpr const char* kTargetMethods[] = {"6", "1", "2", "4", "3", "1", "2", "6", "1"};

// Any method code outside 1 to 8 gets the same code as the unused index 0.
const char* TargetMethod(int method) {
    if (method < 1 || method > 8) return "6";
    return kTargetMethods[method];
}

// A value that cannot be written as it is; the conversion stops with it.
struct FieldFault {
    SisanFault::Kind kind;
    std::string value;
};

// The fields the figures read, copied out of the packed records.
struct Asset {
    int kind;
    std::string name, quantity, memo;
    int retirementKind;
    long acquisitionDate, serviceDate, retirementDate;
    long long cost, compression, opening, base, closing, revisedCost, inheritedValue;
    int method, life, ratio, months;
    long rate;
    bool limitEntered;
    long long limitValue;
    bool uniform;
    int inherited;
    long long depreciation, special, increased, expense;
};

template <std::size_t N>
std::string TextOf(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Copies the master and year entries field by field into one flat value. Each figure reads a fresh
// copy, and nothing is written back to the entry.
Asset Read(const FixedAssetEntry& e) {
    const StKOTEISHISANINFO& m = e.asset;
    const StKOTEINENINFO& y = e.year;
    Asset a;
    a.kind = m.kindCode;
    a.name = TextOf(m.name);
    a.quantity = TextOf(m.quantity);
    a.memo = TextOf(m.memo);
    a.retirementKind = m.retirementKind;
    a.acquisitionDate = m.acquisitionDate;
    a.serviceDate = m.serviceDate;
    a.retirementDate = m.retirementDate;
    a.cost = m.acquisitionCost;
    a.compression = m.compressionAmount;
    a.opening = m.openingBookValue;
    a.base = m.baseAmount;
    a.closing = m.closingBookValue;
    a.revisedCost = m.revisedCost;
    a.inheritedValue = m.inheritedBookValue;
    a.method = m.method;
    a.life = m.usefulLife;
    a.ratio = m.businessRatio;
    a.months = m.months;
    a.rate = m.rate;
    a.limitEntered = m.limitEntered != 0;
    a.limitValue = m.limitValue;
    a.uniform = m.uniform != 0;
    a.inherited = m.inherited;
    a.depreciation = y.depreciation;
    a.special = y.specialDepreciation;
    a.increased = y.increasedDepreciation;
    a.expense = y.expenseAmount;
    return a;
}

// Kinds 4 and 5 are the only ones treated as retired. Unadjusted uses this to zero the base of an
// asset retired before the period start.
bool IsRetired(int retirementKind) {
    return retirementKind == 4 || retirementKind == 5;
}

// Only the two declining-balance methods have a guarantee amount. Fill computes the guarantee and
// the unadjusted figure for these alone.
bool HasGuarantee(int method) {
    return method == kMethodDecliningBalance250 || method == kMethodDecliningBalance200;
}

// Cost less the compression entry; the fixed-point subtraction would wrap silently.
_CDecimal CostLessCompression(long long cost, long long compression) {
    long long difference;
    if (__builtin_sub_overflow(cost, compression, &difference)) frame::RaiseOverflow();
    return _CDecimal(difference);
}

// Beyond 64 bits of ten-thousandths the fixed-point product and quotient wrap silently, so a
// product that leaves that range counts as an overflow before it is formed.
_CDecimal Times(const _CDecimal& a, const _CDecimal& b) {
    // The scaled values multiply exactly as 128-bit integers and are brought back to
    // ten-thousandths by dividing by 10,000, which is what the fixed-point product would hold. The
    // bound is symmetric, so INT64_MIN itself also counts as an overflow.
    const __int128 exact = static_cast<__int128>(a.ToScaled()) * b.ToScaled() / 10000;
    if (exact > INT64_MAX || exact < -INT64_MAX) frame::RaiseOverflow();
    return a * b;
}

// A product that is only divided: the fixed-point class keeps a product's magnitude in 64
// unsigned bits and divides that magnitude, so a product up to 2^64 ten-thousandths divides
// exactly; only a quotient that leaves the signed range is an overflow.
_CDecimal TimesOver(const _CDecimal& a, const _CDecimal& b, const _CDecimal& divisor) {
    const __int128 exact = static_cast<__int128>(a.ToScaled()) * b.ToScaled() / 10000;
    const unsigned __int128 magnitude = static_cast<unsigned __int128>(exact < 0 ? -exact : exact);
    if (magnitude > UINT64_MAX) frame::RaiseOverflow();
    const _CDecimal quotient = (a * b) / divisor;
    // The quotient is rebuilt from its whole and fractional parts in 128 bits to see whether it
    // left the signed range.
    const __int128 result = static_cast<__int128>(quotient.Whole()) * 10000 + quotient.Fraction();
    if (result > INT64_MAX) frame::RaiseOverflow();
    return quotient;
}

// `product` ten-thousandths divided by 1000 as the fixed-point division does it: five decimals,
// the fifth rounded half up.
_CDecimal ThousandthOf(__int128 product) {
    const unsigned __int128 magnitude =
        static_cast<unsigned __int128>(product < 0 ? -product : product);
    if (magnitude > UINT64_MAX) frame::RaiseOverflow();
    // Example: a base of 1,000,000 units, held as 10,000,000,000 ten-thousandths, times a rate of
    // 125 gives 1,250,000,000,000. Divided by 100 that is 12,500,000,000 hundred-thousandths.
    // Adding 5 and dividing by 10 yields 1,250,000,000, which is 125,000 units. Digits below the
    // fifth decimal are dropped before the half-up step.
    const unsigned __int128 quotient = (magnitude / 100 + 5) / 10;
    // The rounded magnitude must also fit a signed 64-bit value before the sign is put back.
    if (quotient > static_cast<unsigned __int128>(INT64_MAX)) frame::RaiseOverflow();
    const long long value = static_cast<long long>(quotient);
    return _CDecimal(product < 0 ? -value : value);
}

void RoundOrThrow(_CDecimal& value, int mode, int position) {
    // A failed Round is raised as the same overflow the arithmetic raises, so FigureOf and the
    // converter handle both alike.
    if (!value.Round(mode, position)) frame::RaiseOverflow();
}

std::optional<_CDecimal> Guarantee(const Asset& a, int mode) {
    // A life of zero yields a zero guarantee without a table lookup. A life outside the tables
    // yields no value, which Fill reports as kLifeOutOfTable and CalcGuaranteeAmount as FALSE. Any
    // method other than kMethodDecliningBalance200 reads the 250 table.
    if (a.life == 0) return _CDecimal(0LL);
    const std::optional<_CDecimal> rate =
        GuaranteeRate(a.method == kMethodDecliningBalance200 ? GuaranteeTable::kDecliningBalance200
                                                             : GuaranteeTable::kDecliningBalance250,
                      a.life);
    if (!rate) return std::nullopt;
    // Stored rates are scaled by 10,000, hence the divisor. For example, cost less compression of
    // 1,000,000 with a stored 1080 gives 108,000, which is then rounded at position 0 in the data
    // set's mode.
    _CDecimal result =
        TimesOver(CostLessCompression(a.cost, a.compression), *rate, _CDecimal(10000, 0));
    RoundOrThrow(result, mode, 0);
    return result;
}

_CDecimal Unadjusted(const Asset& a, long periodStart, int mode) {
    long long base = a.opening;
    // A nonzero opening book value is the base as it stands. At zero, the base is the inherited
    // value when inherited is 1, else cost less compression, and it is zeroed for an asset retired
    // before the period start.
    if (base == 0) {
        base = a.inherited == 1 ? a.inheritedValue
                                : CostLessCompression(a.cost, a.compression).ToScaled();
        if (IsRetired(a.retirementKind) && a.retirementDate < periodStart) base = 0;
    }
    // A zero rate gives zero for any base. The base is formed before this test, so an overflowing
    // cost less compression still raises here.
    if (a.rate == 0) return _CDecimal(0LL);
    // The integer rate is applied exactly; only a figure beyond the fixed-point range overflows.
    _CDecimal result = ThousandthOf(static_cast<__int128>(base) * a.rate);
    RoundOrThrow(result, mode, 0);
    return result;
}

_CDecimal UniformBase(const Asset& a) {
    _CDecimal base;
    // Method 2 or 6 on an asset of kUniformKind takes its base from limitValue. With no limit
    // entered, limitValue / 100 acts as a rate: it is rounded at position 3 in mode 2, applied to
    // cost less compression, and rounded at position 1. With a limit entered, limitValue is the
    // base itself. Either way the base is capped at kUniformBaseCap. Every other asset takes 5% of
    // cost less compression, so 200,000 gives 10,000 before rounding.
    if ((a.method == 2 || a.method == 6) && a.kind == kUniformKind) {
        if (!a.limitEntered) {
            _CDecimal rate = _CDecimal(a.limitValue) / 100.0;
            RoundOrThrow(rate, 2, 3);
            base = Times(CostLessCompression(a.cost, a.compression), rate);
            RoundOrThrow(base, 2, 1);
        } else {
            base = _CDecimal(a.limitValue);
        }
        if (base > _CDecimal(kUniformBaseCap)) base = _CDecimal(kUniformBaseCap);
    } else {
        base = Times(CostLessCompression(a.cost, a.compression), _CDecimal(0.05));
        RoundOrThrow(base, 2, 1);
    }
    return base;
}

std::string DecimalText(_CDecimal value) {
    // Amounts are written with no decimal places, whereas SplitQuantity uses ToString(2, 0) for
    // two.
    return value.ToString(0, 0);
}

template <class... Args>
std::string Printf(const char* format, Args... args) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    // snprintf returns the length it would have written, so a longer text is cut to the 63 bytes
    // the buffer holds, and an encoding error gives an empty string.
    return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(n, sizeof buffer - 1));
}

void Put(SisanRecord& record, SisanField field, std::string text) {
    // A text as long as the width or longer throws FieldFault carrying the text, which the
    // converter reports as kTooWide for the current field. A shorter text replaces whatever the
    // field held.
    if (text.size() >= kSisanFields[field].width) {
        throw FieldFault{SisanFault::kTooWide, std::move(text)};
    }
    record[field] = std::move(text);
}

// Fills the records one asset at a time; `field` names what it is working on when a figure
// overflows or a value does not fit.
class Filler {
public:
    // m_mode is the data set's rounding mode, 0 to 2. The period bounds are yyyymmdd dates from
    // the books, inclusive at both ends as InPeriod tests them.
    Filler(int mode, long periodStart, long periodEnd)
        : m_mode(mode), m_start(periodStart), m_end(periodEnd) {}

    // Public so the converter's fault handler can read which field was in work when FieldFault or
    // an overflow escaped. At updates it before each step that can fail.
    SisanField field = SISANMEI;

    // Each field is marked with At before it is written, so a fault names the one that failed.
    // Fields a case does not write keep the record's initial text.
    void Fill(SisanRecord& r, const Asset& a) {
        At(SISANMEI);
        Put(r, SISANMEI, std::string(cp932::CutAt(a.name, kNameBytes)));
        At(SUURYO);
        SplitQuantity(r, a.quantity);
        const long date = AcquiredOn(a);
        Era(r, date);
        At(SYUTOKUNENGETU_TUKI);
        // The acquisition date, or the service date for an inherited asset, gives the era and the
        // month. The month is the middle two digits of yyyymmdd, so 20120415 gives 4, written
        // "04".
        Put(r, SYUTOKUNENGETU_TUKI, Printf("%02ld", date % 10000 / 100));

        std::optional<_CDecimal> guarantee, unadjusted;
        bool revised = false;
        if (HasGuarantee(a.method)) {
            At(SYOUKYAKUHOSYOUGAKU);
            guarantee = Guarantee(a, m_mode);
            if (!guarantee) throw FieldFault{SisanFault::kLifeOutOfTable, Printf("%d", a.life)};
            At(CHOUSEIMAESYOUKYAKUGAKU);
            unadjusted = Unadjusted(a, m_start, m_mode);
            // revised is true only when the unadjusted figure is strictly below the guarantee. For
            // methods without a guarantee both stay empty and revised stays false, so the revised
            // base, the revised cost field and the revised remark never apply. Both figures are
            // worked out before any amount is written because the base below depends on them.
            revised = *unadjusted < *guarantee;
        }
        const long long value = RemarkValue(a);

        At(SYUTOKUKINGAKU);
        Put(r, SYUTOKUKINGAKU, DecimalText(_CDecimal(a.cost)));
        if (guarantee) {
            At(SYOUKYAKUHOSYOUGAKU);
            Put(r, SYOUKYAKUHOSYOUGAKU, DecimalText(*guarantee));
        }
        At(KISYUTYOUBOKAKAKU);
        Put(r, KISYUTYOUBOKAKAKU, DecimalText(_CDecimal(a.opening)));
        At(SYOUKYAKUKISOKINGAKU);
        // The base is chosen in order: the uniform base for a uniform asset, then the revised cost
        // when revised and the remark value exceeds kYen, else the register's base amount.
        if (a.uniform) {
            Put(r, SYOUKYAKUKISOKINGAKU, DecimalText(UniformBase(a)));
        } else if (revised && value > kYen) {
            Put(r, SYOUKYAKUKISOKINGAKU, DecimalText(_CDecimal(a.revisedCost)));
        } else {
            Put(r, SYOUKYAKUKISOKINGAKU, DecimalText(_CDecimal(a.base)));
        }
        // The method code and the transitional flag are fixed one-character texts that fit their
        // two-byte fields, so they are stored without Put.
        r[SYOUKYAKUHOUHOU] = TargetMethod(a.method);
        if (a.method == kMethodDecliningBalance250 && a.acquisitionDate >= kTransitionalFrom &&
            a.acquisitionDate - kTransitionalFrom <= kTransitionalSpan) {
            r[KEIKASOTI] = "1";
        }
        // A uniform asset writes no useful life and, unless it is lump sum, no rate either.
        if (!a.uniform) {
            At(TAIYOUNENSU);
            Put(r, TAIYOUNENSU, Printf("%d", a.life));
        }
        At(SYOUKYAKURITU);
        if (a.method == kMethodLumpSum) {
            Put(r, SYOUKYAKURITU, "1/3");
        } else if (!a.uniform) {
            // The integer rate is in thousandths, so 125 becomes 0.125 and prints as "0.125", and
            // 1000 prints as "1.000".
            const _CDecimal rate = _CDecimal(static_cast<int>(a.rate), 0) / _CDecimal(1000, 0);
            Put(r, SYOUKYAKURITU, Printf("%.3f", rate.ToDouble()));
        }
        if (revised) {
            At(KAITEISYUTOKUKAGAKU);
            Put(r, KAITEISYUTOKUKAGAKU, DecimalText(_CDecimal(a.revisedCost)));
        }
        At(SYOUKYAKUKIKAN);
        Put(r, SYOUKYAKUKIKAN, Printf("%d", a.months));
        if (unadjusted) {
            At(CHOUSEIMAESYOUKYAKUGAKU);
            Put(r, CHOUSEIMAESYOUKYAKUGAKU, DecimalText(*unadjusted));
        }
        At(FUTUUSYOUKYAKUHI);
        Put(r, FUTUUSYOUKYAKUHI, DecimalText(_CDecimal(a.depreciation)));
        At(WARIMASISYOUKYAKUHI);
        Put(r, WARIMASISYOUKYAKUHI, DecimalText(_CDecimal(a.special) + _CDecimal(a.increased)));
        At(JIGYOUSENYUWARIAI);
        // The ratio is divided by 100 and printed with one decimal, so 8000 prints as "80.0" and
        // 100 as "1.0".
        const _CDecimal ratio = _CDecimal(a.ratio, 0) / _CDecimal(100, 0);
        Put(r, JIGYOUSENYUWARIAI, Printf("%.1f", ratio.ToDouble()));
        At(HITUYOUKEIHISANNYUUGAKU);
        Put(r, HITUYOUKEIHISANNYUUGAKU, DecimalText(_CDecimal(a.expense)));
        At(MISYOUKYAKUZANDAKA);
        Put(r, MISYOUKYAKUZANDAKA, DecimalText(_CDecimal(a.closing)));
        Remarks(r, a, value, revised);
    }

    // Every small-amount asset adds to one shared record. Each call rewrites the name, era and
    // fixed texts, then adds the asset's share to the running totals. The share is cost times
    // ratio over 10,000, rounded at position 1 in mode 1. The record therefore ends with the last
    // asset's era and the totals of all of them.
    void AddSmall(SisanRecord& r, const Asset& a) {
        r[SISANMEI] = "少額減価償却資産";
        Era(r, AcquiredOn(a));
        At(SYUTOKUKINGAKU);
        _CDecimal share = TimesOver(_CDecimal(a.cost), _CDecimal(a.ratio, 0), _CDecimal(10000, 0));
        RoundOrThrow(share, 1, 1);
        // The checked sum: a running total must never wrap into a wrong figure.
        m_smallCost = m_smallCost + share;
        Put(r, SYUTOKUKINGAKU, DecimalText(m_smallCost));
        At(HITUYOUKEIHISANNYUUGAKU);
        m_smallExpense = m_smallExpense + share;
        Put(r, HITUYOUKEIHISANNYUUGAKU, DecimalText(m_smallExpense));
        r[SYOUKYAKUHOUHOU] = TargetMethod(kMethodSmallAmount);
        r[SYOUKYAKUMEI] = "少額";
        r[TEKIYOU_JYOUDAN] = "措法28の2";
        r[TEKIYOU_GEDAN] = "(明細は別途保管)";
    }

private:
    void At(SisanField f) { field = f; }

    static long AcquiredOn(const Asset& a) {
        return a.inherited != 0 ? a.serviceDate : a.acquisitionDate;
    }

    bool InPeriod(long date) const { return date >= m_start && date <= m_end; }

    // The book value the remarks and the revised base look at.
    long long RemarkValue(const Asset& a) const {
        // An inherited asset whose service date lies in the period is judged by its inherited
        // value, and every other asset by its opening book value. Fill compares this with kYen
        // before using the revised cost, and Remarks does so before the uniform and revised notes.
        if (a.inherited != 0 && InPeriod(a.serviceDate)) return a.inheritedValue;
        return a.opening;
    }

    void Era(SisanRecord& r, long date) {
        At(SYUTOKUNENGETU_GENGO);
        char name[64] = {};
        long eraYear = 0;
        BkrUty::ClCmnProcHpr helper(0);
        // GetGengoName fills the era name and the year within the era. A non-zero return is a
        // failure whose cause is read from the message manager.
        if (helper.GetGengoName(date, name, &eraYear) != 0) {
            // A date before the first era has none; eras the books cannot give end the run.
            const long why = ClMsgMgr::Inst()->GetLastError();
            if (why != BKR_NO_RECORD && why != BKR_ERR_ARGUMENT) {
                frame::Raise(frame::FaultKind::Books,
                             "the era of the acquisition date " + std::to_string(date) +
                                 " cannot be read: the books answered " + std::to_string(why));
            }
            // With no era, the name stays empty and the year is "00", while Fill still writes the
            // month.
            r[SYUTOKUNENGETU_GENGO].clear();
            r[SYUTOKUNENGETU_NEN] = "00";
            return;
        }
        Put(r, SYUTOKUNENGETU_GENGO, name);
        At(SYUTOKUNENGETU_NEN);
        // The year is zero-padded to two digits, so 5 gives "05". A year of 100 or more is too
        // wide for the field and throws FieldFault.
        Put(r, SYUTOKUNENGETU_NEN, Printf("%02ld", eraYear));
    }

    void SplitQuantity(SisanRecord& r, const std::string& keyed) {
        // A figure keyed in full width is the figure it reads as, never no figure.
        const std::string text = cp932::NarrowDigits(keyed);
        if (text.empty()) {
            r[SUURYO] = "0.00";
            return;
        }
        std::size_t unit = 0;
        // Up to four trailing bytes that are not ASCII digits form the unit, scanning back from
        // the end and stopping at the first digit. For example, "1,200個" gives a two-byte unit and
        // the number "1200", written "1200.00". Anything beyond four such bytes stays in the
        // number text.
        while (unit < 4 && unit < text.size()) {
            const char c = text[text.size() - 1 - unit];
            if (c >= '0' && c <= '9') break;
            ++unit;
        }
        std::size_t unitStart = text.size() - unit;
        // A unit never starts inside a double-byte character: that character stays a number's.
        if (unit > 0 && GetMbcsByteKind(text, unitStart) == 2) ++unitStart;
        At(SUURYOTANI);
        Put(r, SUURYOTANI, text.substr(unitStart));
        At(SUURYO);
        std::string number;
        for (std::size_t i = 0; i < unitStart; ++i) {
            if (text[i] != ',' && text[i] != ' ') number += text[i];
        }
        // A text with no number before its unit, such as a unit alone, still writes the unit and
        // gives a quantity of "0.00".
        if (unitStart == 0) {
            r[SUURYO] = "0.00";
            return;
        }
        // atof reads the leading numeric part and gives 0 when there is none. The value is rounded
        // at position 3 in mode 0 and written with two decimals.
        _CDecimal quantity(std::atof(number.c_str()));
        RoundOrThrow(quantity, 0, 3);
        Put(r, SUURYO, quantity.ToString(2, 0));
    }

    void Remarks(SisanRecord& r, const Asset& a, long long value, bool revised) {
        At(TEKIYOU_JYOUDAN);
        // A memo takes precedence over every generated remark. Its first 20 bytes fill the upper
        // line, and the following bytes, cut one below the lower width, fill the lower line.
        // Anything beyond that is dropped.
        if (!a.memo.empty()) {
            const std::string_view upper = cp932::CutAt(a.memo, kUpperRemarkBytes);
            const std::string_view rest = std::string_view(a.memo).substr(upper.size());
            Put(r, TEKIYOU_JYOUDAN, std::string(upper));
            At(TEKIYOU_GEDAN);
            // A longer memo keeps what the two lines hold, cut on a character boundary.
            Put(r, TEKIYOU_GEDAN,
                std::string(cp932::CutAt(rest, kSisanFields[TEKIYOU_GEDAN].width - 1)));
            return;
        }
        const char* upper = "";
        if (a.inherited != 0) upper = "相続により取得";
        // Without a memo, each later test overrides the earlier ones, so the revised note beats
        // the uniform note, which beats the inherited note. When none applies, the upper line is
        // set empty.
        if (a.uniform && value > kYen) upper = "均等償却";
        if (HasGuarantee(a.method) && value > kYen && revised && a.depreciation > 0) {
            upper = "改定償却";
        }
        r[TEKIYOU_JYOUDAN] = upper;
    }

    // The small-amount totals persist across AddSmall calls, so one Filler must serve exactly one
    // conversion.
    int m_mode;
    long m_start, m_end;
    _CDecimal m_smallCost, m_smallExpense;
};

}  // namespace

void ClearSisanList(SisanList& list) {
    list.clear();
    // shrink_to_fit is a non-binding request to release the capacity once the records are dropped.
    list.shrink_to_fit();
}

std::string SisanFault::Describe() const {
    // kWhat is indexed by kind, so its entries must stay in the order of SisanFault::Kind.
    static constexpr const char* kWhat[] = {
        "no failure",
        "a call of the fixed-asset register failed",
        "the data set's rounding mode is not 0, 1 or 2",
        "the fiscal period cannot be read",
        "the useful life lies outside the guarantee-rate tables",
        "a figure overflows",
        "a value does not fit its field",
    };
    std::string text = kWhat[kind];
    if (kind == kLibrary) text += " (" + std::to_string(code) + ")";
    // Kinds from kLifeOutOfTable onward belong to one asset. They add its 1-based position, name
    // and field element, plus the value when there is one, so index 0 reads "asset 1".
    if (kind >= kLifeOutOfTable) {
        text += ": asset " + std::to_string(assetIndex + 1) + " \"" + assetName + "\", " +
                kSisanFields[field].element;
        if (!value.empty()) text += " \"" + value + "\"";
    }
    return text;
}

std::string SisanFault::AssetText() const {
    // Only the asset-level kinds give the code, name and field lines. Earlier kinds give an empty
    // string.
    if (kind < kLifeOutOfTable) return std::string();
    return "資産コード：" + assetCode + "\n資産名：" + assetName + "\n項目：" +
           kSisanFields[field].element;
}

// Gives 0 for a byte outside any double-byte character, 1 for a lead byte and 2 for a trail byte.
// SplitQuantity moves a unit start that falls on a trail byte one byte forward.
int GetMbcsByteKind(std::string_view text, std::size_t pos) {
    if (!cp932::IsInDoubleByte(text, pos)) return 0;
    return cp932::IsTrailAt(text, pos) ? 2 : 1;
}

namespace {

// A figure of `entry` that left the fixed-point range, named for the run to answer once.
template <class Figure>
auto FigureOf(const FixedAssetEntry& entry, SisanField field, Figure figure) {
    // Each call reads the entry afresh. An overflow from the figure is rethrown with the asset
    // code, name and field element, while any other exception passes through unchanged.
    try {
        return figure(Read(entry));
    } catch (const frame::AmountOverflow&) {
        throw frame::AmountOverflow("a figure overflows: asset " + TextOf(entry.asset.code) +
                                    " \"" + TextOf(entry.asset.name) + "\", " +
                                    kSisanFields[field].element);
    }
}

// Accepts the same modes 0 to 2 that ConvertToSisanRecords checks and RoundingSettingText maps.
bool IsRoundingMode(int mode) {
    return mode >= 0 && mode <= 2;
}

}  // namespace

BOOL CalcGuaranteeAmount(const FixedAssetEntry& entry, _CDecimal& result, int mode) {
    // result is zeroed first, so a FALSE return leaves zero; that happens for a mode outside 0 to
    // 2 or a life outside the tables. A life of zero gives TRUE with zero. An overflow still
    // throws, named for SYOUKYAKUHOSYOUGAKU.
    result = 0;
    if (!IsRoundingMode(mode)) return FALSE;
    const std::optional<_CDecimal> amount =
        FigureOf(entry, SYOUKYAKUHOSYOUGAKU, [mode](const Asset& a) { return Guarantee(a, mode); });
    if (!amount) return FALSE;
    result = *amount;
    return TRUE;
}

BOOL CalcUnadjustedDepreciation(const FixedAssetEntry& entry, _CDecimal& result, long periodStart,
                                int mode) {
    // Returns FALSE only for a bad rounding mode. Otherwise it returns TRUE with the figure, and
    // an overflow throws, named for CHOUSEIMAESYOUKYAKUGAKU.
    result = 0;
    if (!IsRoundingMode(mode)) return FALSE;
    result = FigureOf(entry, CHOUSEIMAESYOUKYAKUGAKU,
                      [&](const Asset& a) { return Unadjusted(a, periodStart, mode); });
    return TRUE;
}

void CalcUniformDepreciationBase(const FixedAssetEntry& entry, _CDecimal& result) {
    // No mode is taken because UniformBase rounds in fixed modes. If the figure throws, result
    // keeps the zero set here.
    result = 0;
    result = FigureOf(entry, SYOUKYAKUKISOKINGAKU, [](const Asset& a) { return UniformBase(a); });
}

BOOL SetDecimalText(_CDecimal value, SisanRecord& record, SisanField field) {
    // The field is cleared before the attempt, so a FALSE return leaves it empty rather than
    // holding older text.
    record[field].clear();
    try {
        Put(record, field, DecimalText(value));
        return TRUE;
    } catch (const FieldFault&) {
        return FALSE;
    } catch (const frame::AmountOverflow&) {
        return FALSE;
    }
}

BOOL SetAmountText(long long amount, SisanRecord& record, SisanField field) {
    return SetDecimalText(_CDecimal(amount), record, field);
}

void ClaListofItems::ConvertToSisanRecords(const FixedAssetList& assets, SisanList& records,
                                           const StDATAINFO& data) {
    ClearSisanList(records);
    SisanFault fault;
    const int mode = data.rounding;
    // The mode is checked before the empty test, so a bad mode is reported even for an empty list.
    // The period is read only when there are assets.
    if (mode < 0 || mode > 2) {
        fault.kind = SisanFault::kRoundingMode;
        frame::Raise(frame::FaultKind::Aggregation, fault.Describe());
    }
    if (assets.empty()) return;

    long start = 0, end = 0;
    {
        BkrUty::ClCmnProcHpr helper(0);
        if (helper.GetPeriod(&start, &end) != 0) {
            fault.kind = SisanFault::kPeriod;
            frame::Raise(frame::FaultKind::Books, fault.Describe());
        }
    }

    // One Filler serves the whole list and keeps the small-amount totals and the current field.
    // Output follows input order with small-amount assets removed and their single summary placed
    // at the end.
    Filler filler(mode, start, end);
    SisanList out;
    std::optional<SisanRecord> small;
    std::size_t index = 0;
    // A user started from the accounting product never sees standard error: the box names the
    // asset whose figure could not be written.
    auto fail = [&](SisanFault::Kind kind, std::string value) {
        // When an exception is caught, index and filler.field still name the asset and field that
        // failed. Once the loop has finished, index equals the list size and no code or name is
        // copied.
        fault.kind = kind;
        fault.assetIndex = index;
        fault.field = filler.field;
        fault.value = std::move(value);
        if (index < assets.size()) {
            fault.assetCode = TextOf(assets[index].asset.code);
            fault.assetName = TextOf(assets[index].asset.name);
        }
        frame::Raise(kind == SisanFault::kOverflow ? frame::FaultKind::Overflow
                                                   : frame::FaultKind::Aggregation,
                     fault.Describe(), fault.AssetText());
    };
    try {
        for (; index < assets.size(); ++index) {
            const Asset a = Read(assets[index]);
            if (a.method == kMethodSmallAmount) {
                if (!small) small.emplace();
                filler.AddSmall(*small, a);
            } else {
                SisanRecord record;
                filler.Fill(record, a);
                out.push_back(std::move(record));
            }
        }
        if (small) out.push_back(std::move(*small));
    } catch (FieldFault& f) {
        fail(f.kind, std::move(f.value));
    } catch (const frame::AmountOverflow&) {
        fail(SisanFault::kOverflow, {});
    }
    records = std::move(out);
}

}  // namespace depreciation_link
