// The two records the overview-statement link shares between its files, its conditions sheet,
// its aggregation and its writer: an account-to-item assignment and an overview item with its
// amounts. The controller owns both lists for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace overview_statement {

// Edition flag: the newer form for periods ending on or after 2018-04-01.
constexpr int kEditionQM55 = 0;
constexpr int kEditionQM59 = 1;
constexpr long kNewerEditionAfter = 20180400;

constexpr int EditionOf(long periodEnd) {
    return periodEnd > kNewerEditionAfter ? kEditionQM59 : kEditionQM55;
}
// Items below this code are annual items, the others monthly items.
constexpr short AnnualBound(int edition) {
    return edition == kEditionQM59 ? 37 : 36;
}
// The highest item code the edition's form has.
constexpr short LastItemCode(int edition) {
    return edition == kEditionQM59 ? 44 : 43;
}

// An account key is "0x" and 32 hex digits; a special key word is at most 34 bytes.
constexpr std::size_t kKeyBytes = 34;
constexpr std::size_t kCaptionBytes = 30;
constexpr std::size_t kElementBytes = 50;
constexpr std::size_t kClassCodeCount = 10;
constexpr int kValueCount = 13;

struct AssignmentRecord {
    short itemCode = 0;
    std::string key;  // account key or special key word
};

struct ItemRecord {
    short itemCode = 0;
    short side = 0;  // equal to an account's balance side adds its amount, else subtracts
    std::string caption;
    std::array<std::uint32_t, kClassCodeCount> classCodes{};
    std::string elementName;  // a name holding "-" is not written
    // Ten-thousandths of a yen: 0 the annual amount, 1..12 the fiscal month positions.
    std::array<std::int64_t, kValueCount> values{};
};

using AssignmentList = std::vector<AssignmentRecord>;
using ItemList = std::vector<ItemRecord>;

// The special key words: entries of an assignment that name a statement total, not an account.
extern const char* const kKeyWords[12];

}  // namespace overview_statement
