/*
 * Holds a fixed-point decimal with four places as a sign, an unsigned whole part and a fraction of
 * 0..9999 ten-thousandths. Every constructor and assignment goes through Set, which carries an
 * oversized fraction into the whole part and never stores a negative zero. Values come in from
 * scaled counts, int pairs, doubles and text, where a fifth decimal is rounded half up. They go
 * out as scaled counts, exact 128-bit values, doubles or rounded text. Some operations raise
 * overflow, while others wrap at 64 bits, as their comments note.
 */
#include "frame/figures/Decimal.h"
#include "frame/run/Fault.h"

#include <cstdio>

namespace frame {

namespace {

// Ten-thousandths in one whole unit: the scale of every scaled count.
constexpr std::uint64_t kUnit = 10000;
// Round compares the whole part with this limit, and operator+ compares the scaled sum with it,
// which is 10^14 whole units.
constexpr std::uint64_t kWholeLimit = 1000000000000000000ULL;
// Doubles of this size or larger raise overflow when converted.
constexpr double kDoubleLimit = 1e14;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Rounds a count of ten-thousandths half up from a fifth decimal digit.
std::uint64_t FromFiveDigits(std::uint64_t five) {
    // 0.12345 arrives as 12345 and becomes 1235; 12344 becomes 1234.
    return (five + 5) / 10;
}

}  // namespace

_CDecimal::_CDecimal() : whole(0), fraction(0), sign(1), text{} {}

// The whole count is passed as ten-thousandths, and Set splits it: -12345 gives whole 1, fraction
// 2345 and sign -1.
_CDecimal::_CDecimal(long long scaled) : text{} {
    // Negating in unsigned arithmetic keeps the most negative count defined.
    std::uint64_t magnitude = static_cast<std::uint64_t>(scaled);
    if (scaled < 0) magnitude = 0 - magnitude;
    Set(0, magnitude, scaled < 0);
}

_CDecimal::_CDecimal(int wholePart, unsigned fractionPart) : text{} {
    const std::int64_t w = wholePart;
    // Widening to 64 bits keeps the negation of the smallest int defined; a fraction of 10000 or
    // more carries, so (1, 15000) becomes 2.5000.
    Set(static_cast<std::uint64_t>(w < 0 ? -w : w), fractionPart, wholePart < 0);
}

_CDecimal::_CDecimal(double value) : text{} {
    const bool negative = value < 0;
    if (negative) value = -value;
    // Written so that NaN fails the test too.
    if (!(value < kDoubleLimit)) frame::RaiseOverflow();
    // The whole part is truncated, and the rest scaled by 100000 gives five digits that are
    // rounded to four: 3.25 gives whole 3 and five 25000, stored as 2500.
    const std::uint64_t wholePart = static_cast<std::uint64_t>(value);
    const std::uint64_t five =
        static_cast<std::uint64_t>((value - static_cast<double>(wholePart)) * 100000);
    Set(wholePart, FromFiveDigits(five), negative);
}

// Parses text such as "1,234.56789" as whole 1234 with fraction 5679. Leading spaces are skipped,
// commas in the whole part are ignored, and anything after the first other non-digit is dropped. A
// null pointer gives zero.
_CDecimal::_CDecimal(const char* p) : text{} {
    std::uint64_t wholePart = 0;
    std::uint64_t five = 0;
    bool negative = false;
    if (p) {
        while (*p == ' ') ++p;
        if (*p == '-') {
            ++p;
            // "-.5" is minus a half: a minus before a bare fraction keeps the amount negative.
            negative = IsDigit(p[0]) || (p[0] == '.' && IsDigit(p[1]));
        }
        for (; *p && *p != '.'; ++p) {
            if (*p == ',') continue;
            if (!IsDigit(*p)) break;
            wholePart = wholePart * 10 + static_cast<std::uint64_t>(*p - '0');
        }
        if (*p == '.') {
            ++p;
            for (int i = 0; i < 5; ++i) {
                five *= 10;
                // A non-digit is never passed, so the missing digits count as zeros.
                if (IsDigit(*p)) five += static_cast<std::uint64_t>(*p++ - '0');
            }
        }
    }
    Set(wholePart, FromFiveDigits(five), negative);
}

_CDecimal::~_CDecimal() = default;

_CDecimal& _CDecimal::operator=(int value) {
    const std::int64_t v = value;
    Set(static_cast<std::uint64_t>(v < 0 ? -v : v), 0, value < 0);
    return *this;
}

// Set is the only place the three fields are written, so the fraction stays below kUnit and a zero
// value always has sign 1.
void _CDecimal::Set(std::uint64_t wholePart, std::uint64_t tenThousandths, bool negative) {
    // Beyond 64 bits the whole part wraps; the checked operations throw before that.
    wholePart += tenThousandths / kUnit;
    whole = static_cast<std::int64_t>(wholePart);
    fraction = static_cast<std::uint32_t>(tenThousandths % kUnit);
    sign = (negative && (wholePart != 0 || fraction != 0)) ? -1 : 1;
}

std::uint64_t _CDecimal::Magnitude() const {
    // Wraps in 64 bits for whole parts above about 1.8e15; Exact avoids that by working in 128
    // bits.
    return static_cast<std::uint64_t>(whole) * kUnit + fraction;
}

__int128 _CDecimal::Exact() const {
    const __int128 magnitude =
        static_cast<__int128>(static_cast<std::uint64_t>(whole)) * kUnit + fraction;
    return sign < 0 ? -magnitude : magnitude;
}

long long _CDecimal::ToScaled() const {
    const std::uint64_t magnitude = Magnitude();
    // Negated in unsigned arithmetic: -1.5 has magnitude 15000 and gives -15000.
    return static_cast<long long>(sign < 0 ? 0 - magnitude : magnitude);
}

long long* _CDecimal::ToScaled(long long* out) const {
    if (out) *out = ToScaled();
    return out;
}

double _CDecimal::ToDouble() const {
    const double value = static_cast<double>(whole) + static_cast<double>(fraction) / kUnit;
    return sign < 0 ? -value : value;
}

// Mode 0 rounds half up, mode 1 rounds any remainder up and mode 2 truncates, all on the
// magnitude. Position n from 1 to 4 keeps n-1 decimals, and position 0 acts as 1. Negative
// positions round the whole part to 10^-n: position -2 with mode 0 turns 1250 into 1300. Arguments
// out of range return FALSE and leave the value as it is.
BOOL _CDecimal::Round(int mode, int position) {
    if (position < -12 || position > 4 || mode < 0 || mode > 2) return FALSE;
    // The whole part may already hold a wrapped value, so every step runs in 128 bits.
    unsigned __int128 w = static_cast<std::uint64_t>(whole);
    unsigned __int128 f = fraction;
    if (position >= 0) {
        // 2.3456 at position 2, mode 0: u is 1000, (3456+500)/1000 gives 3, so the value becomes
        // 2.3000.
        static const unsigned kUnits[] = {10000, 10000, 1000, 100, 10};
        const unsigned u = kUnits[position];
        if (mode == 0)
            f = u * ((f + u / 2) / u);
        else if (mode == 1)
            f = u * ((f + u - 1) / u);
        else
            f = u * (f / u);
        w += f / kUnit;
        f %= kUnit;
    } else {
        unsigned __int128 u = 1;
        for (int i = position; i < 0; ++i) u *= 10;
        // Half up at a negative position ignores the fraction, so 1249.9 at position -2 gives
        // 1200; mode 1 counts the fraction as a remainder.
        if (mode == 0)
            w = ((w + u / 2) / u) * u;
        else if (mode == 1) {
            if (w % u != 0 || f != 0) w = (w / u + 1) * u;
        } else
            w = (w / u) * u;
        f = 0;
    }
    if (w >= kWholeLimit) frame::RaiseOverflow();
    Set(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(f), sign < 0);
    return TRUE;
}

// Rounds this object in place before printing, so the value changes. Position decimals+1 keeps
// exactly that many places: 1.2345 with 2 decimals and mode 0 prints "1.23". The returned pointer
// is the object's own buffer, which the next call overwrites.
const char* _CDecimal::ToString(int decimals, int mode) {
    // A position beyond the last decimal leaves the value as it is.
    if (decimals > 4) return nullptr;
    Round(mode, decimals + 1);
    if (whole == 0 && fraction == 0) sign = 1;
    int n = std::snprintf(text, sizeof text, "%s%llu", sign < 0 ? "-" : "",
                          static_cast<unsigned long long>(static_cast<std::uint64_t>(whole)));
    if (decimals > 0) {
        char digits[8];
        // The fraction is padded to four digits and then cut to the decimals asked for, so 0.0500
        // with two decimals prints ".05".
        std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(fraction));
        std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ".%.*s", decimals,
                      digits);
    }
    return text;
}

_CDecimal& _CDecimal::operator+=(const _CDecimal& other) {
    return *this += other.ToScaled();
}

_CDecimal& _CDecimal::operator+=(long long scaled) {
    // Unchecked: the sum wraps at 64 bits.
    const std::uint64_t sum =
        static_cast<std::uint64_t>(ToScaled()) + static_cast<std::uint64_t>(scaled);
    *this = _CDecimal(static_cast<long long>(sum));
    return *this;
}

// Returns TRUE on overflow and leaves out unwritten; it writes the product only when it fits.
BOOL _CDecimal::MulOverflow(std::uint64_t a, std::uint64_t b, std::uint64_t* out) {
    std::uint64_t product;
    if (__builtin_mul_overflow(a, b, &product)) return TRUE;
    *out = product;
    return FALSE;
}

_CDecimal operator+(const _CDecimal& a, const _CDecimal& b) {
    // The sum is exact in 128 bits, so the limit check itself cannot wrap.
    const __int128 sum = a.Exact() + b.Exact();
    const __int128 limit = static_cast<__int128>(kWholeLimit);
    if (sum >= limit || sum <= -limit) frame::RaiseOverflow();
    return _CDecimal(static_cast<long long>(sum));
}

_CDecimal operator+(long long a, const _CDecimal& b) {
    // Goes through the unchecked += and wraps like it.
    _CDecimal sum(a);
    sum += b;
    return sum;
}

_CDecimal operator-(const _CDecimal& a, const _CDecimal& b) {
    // Resolves to the long long form below, so it wraps at 64 bits too.
    return a.ToScaled() - b;
}

_CDecimal operator-(long long a, const _CDecimal& b) {
    const std::uint64_t difference =
        static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b.ToScaled());
    return _CDecimal(static_cast<long long>(difference));
}

_CDecimal operator*(const _CDecimal& a, const _CDecimal& b) {
    const std::uint64_t aw = static_cast<std::uint64_t>(a.whole);
    const std::uint64_t bw = static_cast<std::uint64_t>(b.whole);
    // The product of two fractions is in hundred-millionths, rounded half up to ten-thousandths.
    // For 1.5 × 2.25, part is 1250, sum is 5000·2 + 2500·1 + 1250 = 13750, and Set turns whole 2
    // plus 13750 into 3.3750.
    const std::uint64_t part = (std::uint64_t{a.fraction} * b.fraction + 5000) / kUnit;
    // Only the product of the whole parts is checked; the cross terms wrap.
    const std::uint64_t sum = a.fraction * bw + b.fraction * aw + part;
    std::uint64_t product;
    if (_CDecimal::MulOverflow(aw, bw, &product)) frame::RaiseOverflow();
    _CDecimal result;
    result.Set(product, sum, (a.sign < 0) != (b.sign < 0));
    return result;
}

_CDecimal operator/(const _CDecimal& a, const _CDecimal& b) {
    // Both magnitudes are scaled alike, so their integer quotient is the whole part. The remainder
    // is long-divided to five digits and rounded: 1/3 gives digits 33333 and then 0.3333.
    const std::uint64_t divisor = b.Magnitude();
    if (divisor == 0) frame::RaiseOverflow();
    const std::uint64_t dividend = a.Magnitude();
    // The rest is below the divisor, so ten times it can exceed 64 bits.
    unsigned __int128 rest = dividend % divisor;
    std::uint64_t digits = 0;
    if (rest != 0) {
        for (int i = 0; i < 5; ++i) {
            rest *= 10;
            digits = digits * 10 + static_cast<std::uint64_t>(rest / divisor);
            rest %= divisor;
        }
    }
    _CDecimal result;
    result.Set(dividend / divisor, FromFiveDigits(digits), (a.sign < 0) != (b.sign < 0));
    return result;
}

_CDecimal operator/(const _CDecimal& a, double b) {
    // The double is converted first, so it is rounded to four places and raises overflow at 1e14
    // or for NaN.
    return a / _CDecimal(b);
}

BOOL operator<(const _CDecimal& a, const _CDecimal& b) {
    return a.Exact() < b.Exact();
}

BOOL operator>(const _CDecimal& a, const _CDecimal& b) {
    return a.Exact() > b.Exact();
}

BOOL operator!=(long long tenThousandths, const _CDecimal& b) {
    // The left side counts ten-thousandths, so 15000 != 1.5 is FALSE.
    return static_cast<__int128>(tenThousandths) != b.Exact() ? TRUE : FALSE;
}

}  // namespace frame
