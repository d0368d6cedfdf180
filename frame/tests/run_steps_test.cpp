// The reason line's text in the console's character set.
#include "frame/Fault.h"

#include <gtest/gtest.h>

#include "link_test/AppSupport.h"

namespace {

using link_test::Cp;
using link_test::U8;

TEST(ReasonText, IsWrittenInTheConsolesCharset) {
    const std::string reason = Cp(u8"決算書①: cannot be read");
    struct Case {
        const char* charset;
        std::string expected;
    } cases[] = {
        {"UTF-8", U8(u8"決算書①: cannot be read")},
        {"utf8", U8(u8"決算書①: cannot be read")},
        // A console that claims plain ASCII gets UTF-8 rather than bytes it cannot show at all.
        {"ANSI_X3.4-1968", U8(u8"決算書①: cannot be read")},
        {"", U8(u8"決算書①: cannot be read")},
        {"NO-SUCH-CHARSET", U8(u8"決算書①: cannot be read")},
        // The circled digit has no place in EUC-JP; the rest of the line survives it.
        {"EUC-JP", "\xb7\xe8\xbb\xbb\xbd\xf1?: cannot be read"},
        {"CP932", reason},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame::TextInCharset(reason, c.charset), c.expected) << c.charset;
    }
}

TEST(ReasonText, FollowsTheLocaleOfTheEnvironment) {
    ::setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(frame::ConsoleText(Cp(u8"科目内訳書")), U8(u8"科目内訳書"));
    ::unsetenv("LC_ALL");
}

}  // namespace
