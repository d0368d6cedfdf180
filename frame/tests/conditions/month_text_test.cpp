// A month text as the dialogs read it: the number its leading digits make, odd text included,
// since the month checks that follow judge what this gives.
#include <gtest/gtest.h>

#include "frame/conditions/MonthChecks.h"

namespace {

TEST(MonthOfText, ReadsTheLeadingDecimalNumber) {
    const struct {
        const char* text;
        short month;
    } cases[] = {
        {"1", 1},   {"12", 12},   {"09", 9},  {" 7", 7},        {"+3", 3},         {"-4", -4},
        {"13", 13}, {"0", 0},     {"", 0},    {"x", 0},         {"5x", 5},         {"1 2", 1},
        {"６", 0},  {"65537", 1}, {"-1", -1}, {"32767", 32767}, {"32768", -32768},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frame::MonthOfText(c.text), c.month) << '"' << c.text << '"';
    }
}

}  // namespace
