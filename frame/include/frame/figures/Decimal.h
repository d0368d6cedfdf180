// The signed fixed-point amount of the link programs: a whole part and four decimal places, kept
// as sign and magnitude. Overflow raises frame::AmountOverflow (frame::RaiseOverflow).
#pragma once

#include <cstdint>

#include "win/types.h"

namespace frame {

class _CDecimal {
public:
    _CDecimal();
    _CDecimal(long long scaled);
    _CDecimal(int whole, unsigned fraction);
    _CDecimal(double value);
    _CDecimal(const char* text);
    _CDecimal(const _CDecimal&) = default;
    _CDecimal& operator=(const _CDecimal&) = default;
    virtual ~_CDecimal();

    _CDecimal& operator=(int value);
    // Only an int may be assigned directly; a wider value would be cut silently.
    _CDecimal& operator=(long long) = delete;
    _CDecimal& operator=(double) = delete;

    long long ToScaled() const;
    long long* ToScaled(long long* out) const;
    double ToDouble() const;
    const char* ToString(int decimals, int mode);

    BOOL Round(int mode, int position);

    _CDecimal& operator+=(const _CDecimal& other);
    _CDecimal& operator+=(long long scaled);

    // TRUE when a * b does not fit in 64 bits; otherwise the product is stored through out.
    static BOOL MulOverflow(std::uint64_t a, std::uint64_t b, std::uint64_t* out);

    long long Whole() const { return whole; }
    unsigned Fraction() const { return fraction; }
    short Sign() const { return sign; }

private:
    friend _CDecimal operator+(const _CDecimal& a, const _CDecimal& b);
    friend _CDecimal operator*(const _CDecimal& a, const _CDecimal& b);
    friend _CDecimal operator/(const _CDecimal& a, const _CDecimal& b);
    friend BOOL operator<(const _CDecimal& a, const _CDecimal& b);
    friend BOOL operator>(const _CDecimal& a, const _CDecimal& b);
    friend BOOL operator!=(long long tenThousandths, const _CDecimal& b);

    std::uint64_t Magnitude() const;
    __int128 Exact() const;
    void Set(std::uint64_t wholePart, std::uint64_t tenThousandths, bool negative);

    std::int64_t whole;
    std::uint32_t fraction;
    std::int16_t sign;
    char text[30];
};

_CDecimal operator+(const _CDecimal& a, const _CDecimal& b);
_CDecimal operator+(long long a, const _CDecimal& b);
_CDecimal operator-(const _CDecimal& a, const _CDecimal& b);
_CDecimal operator-(long long a, const _CDecimal& b);
_CDecimal operator*(const _CDecimal& a, const _CDecimal& b);
_CDecimal operator/(const _CDecimal& a, const _CDecimal& b);
_CDecimal operator/(const _CDecimal& a, double b);
BOOL operator<(const _CDecimal& a, const _CDecimal& b);
BOOL operator>(const _CDecimal& a, const _CDecimal& b);
// An amount in ten-thousandths against a fixed-point value, whatever the value's whole part.
BOOL operator!=(long long tenThousandths, const _CDecimal& b);

}  // namespace frame
