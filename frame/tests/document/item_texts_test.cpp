// Item texts shared by the exchange files: whole yen and names without their marker tokens.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "frame/document/ItemTexts.h"

namespace {

// Amounts are held in units where 10000 make a yen, as the next test's kYen shows. YenText divides
// and truncates toward zero, so -15000 gives "-1", and a result of zero is written as an empty
// text. ToYen of the smallest long long gives its quotient, -922337203685477, with no overflow.
TEST(ItemTexts, YenTruncatesTowardZeroAndLeavesLessThanAYenEmpty) {
    EXPECT_EQ(frame::YenText(9999), "");
    EXPECT_EQ(frame::YenText(-9999), "");
    EXPECT_EQ(frame::YenText(-15000), "-1");
    EXPECT_EQ(frame::YenText(123456789), "12345");
    EXPECT_EQ(frame::ToYen(-9223372036854775807LL - 1), -922337203685477LL);
}

// AmountText adds bounds to YenText: whole yen from -99999999999 to 999999999999 are written, both
// twelve characters with the sign. One yen beyond either edge gives an empty text, as zero does.
TEST(ItemTexts, AmountTextIsWholeYenWithinTwelveDigits) {
    constexpr long long kYen = 10000;
    const std::pair<long long, const char*> cases[] = {
        {123456789, "12345"},
        {-123456789, "-12345"},
        {-5000, ""},
        {9999, ""},
        {0, ""},
        {10000, "1"},
        {999999999999LL * kYen, "999999999999"},
        {999999999999LL * kYen + 9999, "999999999999"},
        {1000000000000LL * kYen, ""},
        {-99999999999LL * kYen, "-99999999999"},
        {-99999999999LL * kYen - 9999, "-99999999999"},
        {-100000000000LL * kYen, ""},
    };
    for (const auto& [amount, text] : cases) EXPECT_EQ(frame::AmountText(amount), text) << amount;
}

TEST(ItemTexts, TokensMatchOnlyWhereACharacterBegins) {
    // "ａ" is 82 81; followed by "@" (40) its second byte and "@" spell a full-width blank.
    EXPECT_EQ(frame::RemoveNameTokens("\x82\x81@", frame::kBlankTokens), "\x82\x81@");
    // Half-width blanks and the full-width blank are removed wherever they stand, and the letters
    // between them are joined.
    EXPECT_EQ(frame::RemoveNameTokens(" a\x81\x40 b ", frame::kBlankTokens), "ab");
    const std::string_view brackets[] = {"(", ")"};
    EXPECT_EQ(frame::RemoveNameTokens("(a)b", brackets), "ab");
    // An empty name stays empty whatever tokens are given.
    EXPECT_EQ(frame::RemoveNameTokens("", brackets), "");
}

}  // namespace
