/*
 * Checks a fixed-point amount that keeps a sign, a whole part and a fraction in ten-thousandths,
 * and converts to and from a long long counting ten-thousandths. Values come from scaled integers,
 * whole-and-fraction pairs, ints, text and doubles; text and doubles are rounded at the fifth
 * decimal, where a 5 rounds up. Adding two amounts is checked against 10^18 ten-thousandths and
 * throws AmountOverflow, while +=, amount minus amount and a long long on the left wrap.
 * Multiplication, division, Round and ToString round to ten-thousandths or to a chosen position.
 * They throw AmountOverflow when the whole part would reach 10^18 or the divisor is zero.
 */
#include "frame/figures/Decimal.h"
#include "frame/run/Fault.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>

using frame::_CDecimal;

namespace {

// Expected Whole, Fraction and Sign; a zero amount carries sign 1.
struct Parts {
    long long whole;
    unsigned fraction;
    short sign;
};

void ExpectParts(const _CDecimal& d, Parts p, const std::string& what) {
    EXPECT_EQ(d.Whole(), p.whole) << what;
    EXPECT_EQ(d.Fraction(), p.fraction) << what;
    EXPECT_EQ(d.Sign(), p.sign) << what;
}

// A value far beyond the range of a count of ten-thousandths: whole part 10^18 - 1.
_CDecimal HugeWhole() {
    // 999999999 × 1000000001 = 999999999999999999 exactly, so the product has no fraction; counted
    // in ten-thousandths it is about 10^22.
    return _CDecimal(999999999, 0) * _CDecimal(1000000001, 0);
}

}  // namespace

TEST(Decimal, FromScaledAndParts) {
    // A long long counts ten-thousandths: 12345 is whole 1, fraction 2345.
    ExpectParts(_CDecimal(12345LL), {1, 2345, 1}, "12345");
    ExpectParts(_CDecimal(-12345LL), {1, 2345, -1}, "-12345");
    ExpectParts(_CDecimal(0LL), {0, 0, 1}, "0");
    // The magnitude is held apart from the sign, so LLONG_MIN splits into 922337203685477.5808 and
    // converts back exactly.
    ExpectParts(_CDecimal(LLONG_MIN), {922337203685477LL, 5808, -1}, "min");
    EXPECT_EQ(_CDecimal(LLONG_MIN).ToScaled(), LLONG_MIN);

    // A fraction of 10000 or more carries into the whole, so 3 and 12345 become 4.2345.
    ExpectParts(_CDecimal(3, 12345u), {4, 2345, 1}, "carry");
    // The sign comes from the whole part alone and the fraction is a magnitude: -2 with 5000 is
    // -2.5, while 0 with 5000 is +0.5.
    ExpectParts(_CDecimal(-2, 5000u), {2, 5000, -1}, "negative whole");
    ExpectParts(_CDecimal(0, 5000u), {0, 5000, 1}, "sign from whole alone");
    ExpectParts(_CDecimal(0, 0u), {0, 0, 1}, "zero");
    // INT_MIN's magnitude 2147483648 is held without overflow.
    ExpectParts(_CDecimal(INT_MIN, 0u), {2147483648LL, 0, -1}, "int min");

    _CDecimal d(5LL);
    // Assigning an int sets the whole part, unlike the long long constructor: -7 becomes whole 7,
    // sign -1, not -0.0007.
    d = -7;
    ExpectParts(d, {7, 0, -1}, "assign -7");
    d = 0;
    ExpectParts(d, {0, 0, 1}, "assign 0");

    long long out = 0;
    const _CDecimal e(-1.25);
    // The pointer form writes the scaled value into out and returns that same pointer.
    EXPECT_EQ(e.ToScaled(&out), &out);
    EXPECT_EQ(out, -12500);
    EXPECT_EQ(e.ToDouble(), -1.25);
}

TEST(Decimal, FromText) {
    // Leading blanks and commas are skipped and parsing stops at the first other character.
    // "0.99995" carries to 1, while "12.345649" rounds on its fifth decimal 4 alone to 12.3456. A
    // bare "-", or one followed by nothing numeric, gives 0.
    struct Case {
        const char* text;
        long long scaled;
    } cases[] = {
        {" 1,234.5", 12345000},
        {"12.34567", 123457},
        {"0.99995", 10000},
        {"-3", -30000},
        {"-.5", -5000},
        {"-0.25", -2500},
        {"-", 0},
        {"-x5", 0},
        {"-.x", 0},
        {"12a3", 120000},
        {"", 0},
        {"1.2", 12000},
        {"1.2x9", 12000},
        {"12.345649", 123456},
        {"  -1,000", -10000000},
    };
    for (const auto& c : cases) {
        const _CDecimal d(c.text);
        EXPECT_EQ(d.ToScaled(), c.scaled) << '"' << c.text << '"';
        EXPECT_EQ(d.Sign(), c.scaled < 0 ? -1 : 1) << '"' << c.text << '"';
    }
    // A negative zero reads back with sign 1.
    EXPECT_EQ(_CDecimal("-0").Sign(), 1);
    // A null pointer is read as zero.
    EXPECT_EQ(_CDecimal(static_cast<const char*>(nullptr)).ToScaled(), 0);
}

TEST(Decimal, FromDouble) {
    // Doubles round to the nearest ten-thousandth: 0.999996 becomes 1, and -0.00001 becomes zero
    // with sign 1.
    struct Case {
        double value;
        long long scaled;
    } cases[] = {
        {2.5, 25000},
        {0.3, 3000},
        {-1.25, -12500},
        {0.999996, 10000},
        {-0.00001, 0},
        {1.23456, 12346},
        {99999999999999.0, 999999999999990000},
    };
    for (const auto& c : cases) {
        const _CDecimal d(c.value);
        EXPECT_EQ(d.ToScaled(), c.scaled) << c.value;
        EXPECT_EQ(d.Sign(), c.scaled < 0 ? -1 : 1) << c.value;
    }
    const double inf = std::numeric_limits<double>::infinity();
    // Magnitudes from 1e14 up, infinity and NaN throw; 99999999999999.0 above converts.
    for (double bad : {1e14, -1e14, inf, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(_CDecimal{bad}, frame::AmountOverflow) << bad;
    }
}

TEST(Decimal, AddAndSubtract) {
    const _CDecimal a(15000LL), b(22500LL), neg(-10000LL);
    EXPECT_EQ((a + b).ToScaled(), 37500);
    EXPECT_EQ((neg + _CDecimal(2500LL)).ToScaled(), -7500);
    EXPECT_EQ((_CDecimal(50000LL) - _CDecimal(75000LL)).ToScaled(), -25000);
    // A long long on the left of + or - is also read as ten-thousandths.
    EXPECT_EQ((10000LL + _CDecimal(5000LL)).ToScaled(), 15000);
    EXPECT_EQ((10000LL - _CDecimal(-5000LL)).ToScaled(), 15000);
    // A zero difference has sign 1.
    EXPECT_EQ((a - a).Sign(), 1);

    _CDecimal sum(0, 0u);
    sum += a;
    // 0 + 1.5 - 4.0 = -2.5, scaled -25000.
    sum += -40000LL;
    EXPECT_EQ(sum.ToScaled(), -25000);

    // The checked sum stops at 10^18 ten-thousandths, in both directions.
    const _CDecimal top(999999999999999999LL), one(1LL);
    EXPECT_EQ((top + _CDecimal(0LL)).ToScaled(), 999999999999999999LL);
    EXPECT_THROW(top + one, frame::AmountOverflow);
    EXPECT_THROW(_CDecimal(-999999999999999999LL) + _CDecimal(-1LL), frame::AmountOverflow);
    // HugeWhole already lies past the limit, so even adding zero throws.
    EXPECT_THROW(HugeWhole() + _CDecimal(0LL), frame::AmountOverflow);

    // The unchecked forms wrap around without fault.
    _CDecimal wrap(LLONG_MAX);
    // LLONG_MAX plus 1 wraps to LLONG_MIN through +=; amount minus amount and long long plus
    // amount wrap the same way.
    wrap += 1LL;
    EXPECT_EQ(wrap.ToScaled(), LLONG_MIN);
    EXPECT_EQ((_CDecimal(LLONG_MIN) - _CDecimal(1LL)).ToScaled(), LLONG_MAX);
    EXPECT_EQ((LLONG_MAX + _CDecimal(1LL)).ToScaled(), LLONG_MIN);
}

TEST(Decimal, Multiply) {
    // Products round to ten-thousandths with halves rounding up: 1.2345 × 2.5 = 3.08625 gives
    // 3.0863. 0.0001 × 0.4999 falls below half and gives 0, and × 0.5 is exactly half and gives
    // 0.0001. -0.0001 × 0.0001 rounds to zero with sign 1.
    struct Case {
        long long a, b, product;
    } cases[] = {
        {15000, 15000, 22500}, {-1, 1, 0},           {-20000, 30000, -60000},
        {12345, 25000, 30863}, {-5000, -5000, 2500}, {1, 4999, 0},
        {1, 5000, 1},
    };
    for (const auto& c : cases) {
        const _CDecimal p = _CDecimal(c.a) * _CDecimal(c.b);
        EXPECT_EQ(p.ToScaled(), c.product) << c.a << " * " << c.b;
        EXPECT_EQ(p.Sign(), c.product < 0 ? -1 : 1) << c.a << " * " << c.b;
    }

    // Only the whole part has to stay under 10^18, so this product is representable.
    ExpectParts(HugeWhole(), {999999999999999999LL, 0, 1}, "whole product near the limit");
    // 42949672960000 ten-thousandths is 2^32, so its square of 2^64 is past the limit.
    const _CDecimal twoTo32(42949672960000LL);
    EXPECT_THROW(twoTo32 * twoTo32, frame::AmountOverflow);

    std::uint64_t product = 0;
    // MulOverflow returns FALSE and stores the product when it fits in 64 bits; 2^32 × 2^32 = 2^64
    // does not fit, so it returns TRUE.
    EXPECT_EQ(_CDecimal::MulOverflow(1ULL << 32, (1ULL << 32) - 1, &product), FALSE);
    EXPECT_EQ(product, (1ULL << 32) * ((1ULL << 32) - 1));
    EXPECT_EQ(_CDecimal::MulOverflow(1ULL << 32, 1ULL << 32, &product), TRUE);
}

TEST(Decimal, Divide) {
    // Quotients round to ten-thousandths with halves up: 1/3 gives 0.3333 and 2/3 gives 0.6667.
    // 1.9999/2 = 0.99995 gives 1.0000, and -0.0001/3 rounds to zero.
    struct Case {
        long long a, b, quotient;
    } cases[] = {
        {10000, 30000, 3333},    {20000, 30000, 6667},  {-10000, 30000, -3333},
        {100000, 40000, 25000},  {19999, 20000, 10000}, {-1, 30000, 0},
        {-60000, -20000, 30000},
    };
    for (const auto& c : cases) {
        const _CDecimal q = _CDecimal(c.a) / _CDecimal(c.b);
        EXPECT_EQ(q.ToScaled(), c.quotient) << c.a << " / " << c.b;
        EXPECT_EQ(q.Sign(), c.quotient < 0 ? -1 : 1) << c.a << " / " << c.b;
    }
    EXPECT_EQ((_CDecimal(-60000LL) / 2.0).ToScaled(), -30000);
    // LLONG_MAX ten-thousandths divided by 0.0003 gives whole 3074457345618258602 and fraction
    // 3333, more than a scaled long long could hold.
    ExpectParts(_CDecimal(LLONG_MAX) / _CDecimal(3LL), {3074457345618258602LL, 3333, 1}, "max / 3");
    // A divisor near the top of the range makes the long division step past 64 bits.
    EXPECT_EQ((_CDecimal(LLONG_MAX - 1) / _CDecimal(LLONG_MAX)).ToScaled(), 10000);

    // A zero divisor, or a double one that converts to zero, is reported as overflow.
    const _CDecimal a(10000LL);
    EXPECT_THROW(a / _CDecimal(0LL), frame::AmountOverflow);
    // -0.00001 converts to zero, so this is a division by zero; 1e14 below throws while the
    // divisor is being converted.
    EXPECT_THROW(a / _CDecimal(-0.00001), frame::AmountOverflow);
    EXPECT_THROW(a / 0.0, frame::AmountOverflow);
    EXPECT_THROW(a / 0.00001, frame::AmountOverflow);
    EXPECT_THROW(a / 1e14, frame::AmountOverflow);
}

TEST(Decimal, Compare) {
    const _CDecimal minusOne(-10000LL), half(5000LL);
    EXPECT_TRUE(minusOne < half);
    EXPECT_FALSE(half < minusOne);
    EXPECT_TRUE(half > minusOne);
    EXPECT_FALSE(half > half);
    EXPECT_FALSE(half < half);
    // Comparison uses the full whole part, so HugeWhole ranks above LLONG_MAX ten-thousandths.
    EXPECT_TRUE(_CDecimal(LLONG_MAX) < HugeWhole());

    // An amount in ten-thousandths against a value.
    EXPECT_FALSE(0LL != _CDecimal(0.0));
    EXPECT_TRUE(1LL != _CDecimal(0.0));
    EXPECT_TRUE(-1LL != _CDecimal(0.0));
    EXPECT_FALSE(5000LL != half);
    EXPECT_FALSE(-10000LL != minusOne);
    EXPECT_TRUE(10000LL != minusOne);
    EXPECT_FALSE(LLONG_MIN != _CDecimal(LLONG_MIN));
    // A whole part beyond 64 bits of ten-thousandths never equals a wrapped amount.
    EXPECT_TRUE(static_cast<long long>(HugeWhole().ToScaled()) != HugeWhole());
}

TEST(Decimal, Round) {
    // Mode 0 rounds half away from zero, mode 1 rounds any remainder away from zero, and mode 2
    // drops it. Positions 0 and 1 keep whole units, 2 to 4 keep one to three decimals, and -k
    // rounds to 10^k: 149.9 at -2 gives 100, while 150 gives 200. 1999999999999.9999 truncated at
    // 10^12 gives 10^12.
    struct Case {
        long long value;
        int mode, position;
        long long rounded;
    } cases[] = {
        {25000, 0, 1, 30000},
        {-25000, 0, 1, -30000},
        {24999, 0, 1, 20000},
        {25000, 0, 0, 30000},
        {20001, 1, 1, 30000},
        {-20001, 1, 1, -30000},
        {20000, 1, 1, 20000},
        {29999, 2, 1, 20000},
        {-4000, 0, 1, 0},
        {12500, 0, 2, 13000},
        {12310, 1, 3, 12400},
        {12349, 2, 4, 12340},
        {99995, 0, 4, 100000},
        {99999, 1, 2, 100000},
        {1499000, 0, -2, 1000000},
        {1500000, 0, -2, 2000000},
        {-1500000, 0, -2, -2000000},
        {149000, 0, -1, 100000},
        {1010000, 1, -2, 2000000},
        {1000001, 1, -2, 2000000},
        {1000000, 1, -2, 1000000},
        {1999999, 2, -2, 1000000},
        {-1999999, 2, -2, -1000000},
        {19999999999999999LL, 2, -12, 10000000000000000LL},
        {5000000000000000LL, 0, -12, 10000000000000000LL},
    };
    for (const auto& c : cases) {
        _CDecimal d(c.value);
        EXPECT_EQ(d.Round(c.mode, c.position), TRUE) << c.value;
        EXPECT_EQ(d.ToScaled(), c.rounded)
            << c.value << " mode " << c.mode << " position " << c.position;
        EXPECT_EQ(d.Sign(), c.rounded < 0 ? -1 : 1) << c.value;
    }

    struct Refused {
        int mode, position;
    } refused[] = {{0, 5}, {0, -13}, {3, 1}, {-1, 1}};
    for (const auto& r : refused) {
        _CDecimal d(12345LL);
        EXPECT_EQ(d.Round(r.mode, r.position), FALSE) << r.mode << ", " << r.position;
        EXPECT_EQ(d.ToScaled(), 12345);
    }

    // The whole part may not reach 10^18 after rounding.
    _CDecimal huge = HugeWhole();
    // Truncating to tens keeps HugeWhole under 10^18, giving 999999999999999990.
    EXPECT_EQ(huge.Round(2, -1), TRUE);
    EXPECT_EQ(huge.Whole(), 999999999999999990LL);
    huge = HugeWhole();
    // Rounding up to tens, or to 10^12, would reach 10^18 and throws. 10^9 × 10^9 is already
    // 10^18, so even a truncation throws.
    EXPECT_THROW(huge.Round(0, -1), frame::AmountOverflow);
    huge = HugeWhole();
    EXPECT_THROW(huge.Round(1, -12), frame::AmountOverflow);
    _CDecimal over = _CDecimal(1000000000, 0u) * _CDecimal(1000000000, 0u);
    EXPECT_THROW(over.Round(2, 1), frame::AmountOverflow);
}

TEST(Decimal, ToString) {
    struct Case {
        // ToString rounds the value itself, as Round does with position decimals + 1, then formats
        // it: 1234.5678 at 2 decimals prints 1234.57 and stays 12345700. A zero result prints
        // without a minus sign. Mode 7 leaves the value unchanged and cuts the text to two
        // decimals.
        long long value;
        int decimals, mode;
        const char* text;
        long long after;
    } cases[] = {
        {12345678, 2, 0, "1234.57", 12345700},
        {12345678, 0, 0, "1235", 12350000},
        {-1, 2, 0, "0.00", 0},
        {500, 4, 2, "0.0500", 500},
        {-123000, 1, 2, "-12.3", -123000},
        {12100, 1, 1, "1.3", 13000},
        {5, 3, 0, "0.001", 10},
        {0, 0, 0, "0", 0},
        {-99999, 0, 0, "-10", -100000},
        {12345, 2, 7, "1.23", 12345},
    };
    for (const auto& c : cases) {
        _CDecimal d(c.value);
        const char* text = d.ToString(c.decimals, c.mode);
        ASSERT_NE(text, nullptr) << c.value;
        EXPECT_STREQ(text, c.text) << c.value << " decimals " << c.decimals;
        EXPECT_EQ(d.ToScaled(), c.after) << c.value;
        EXPECT_EQ(d.Sign(), c.after < 0 ? -1 : 1) << c.value;
    }

    _CDecimal d(12345LL);
    // More than four decimals return null and leave the value untouched.
    EXPECT_EQ(d.ToString(5, 0), nullptr);
    EXPECT_EQ(d.ToScaled(), 12345);
    _CDecimal huge = HugeWhole();
    // The whole part is printed in full, even past the range of a scaled long long.
    EXPECT_STREQ(huge.ToString(4, 0), "999999999999999999.0000");
}
