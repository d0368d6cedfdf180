// Amounts inside a run are ten-thousandths of a yen in 64 bits; the fixed-point amount class
// holds less than 10^18 of them, so every sum a collector builds stays below that limit.
#pragma once

namespace frame {

inline constexpr long long kAmountLimit = 1000000000000000000LL;

// Adds within that limit; false, leaving `to` as it was, when the sum would leave it.
inline bool AddAmount(long long& to, long long value) {
    long long sum = 0;
    if (__builtin_add_overflow(to, value, &sum)) return false;
    if (sum >= kAmountLimit || sum <= -kAmountLimit) return false;
    to = sum;
    return true;
}

}  // namespace frame
