// The warnings after a written file: which boxes, in which order, with which lines, by income
// kind, form and flags; each owned by the progress window.
#include <gtest/gtest.h>

#include "income_tax/Warnings.h"
#include "link_test/AppSupport.h"
#include "win/window.h"

namespace {

using namespace income_tax;
using link_test::Cp;

// Sets slot 1 for each listed index and leaves every other slot 0; Flags({0, 2, 10}) marks exactly
// three warnings.
WarningFlags Flags(std::initializer_list<int> set) {
    WarningFlags flags{};
    for (int f : set) flags[f] = 1;
    return flags;
}

// Every box text begins with one of these two heads, the limit head or the unusable-character
// head, each already ending in a blank line.
const std::string kLimitHead =
    Cp(u8"以下について、「所得税のMerrow」の制限を超えるデータが登録されています。\n\n");
const std::string kCharHead =
    Cp(u8"以下について、「所得税のMerrow」にてインポート不可能な文字が利用されています。\n\n");
// The special-circumstances entry of the limit box; which of the two appears depends on kind and
// form, as the flag-12 cases below trace.
const std::string kTenLines = Cp(u8"・本年中における特殊事情　※最大10行\n");
const std::string kThirteenLines = Cp(u8"・本年中における特殊事情　※最大13行\n");

// rfind anchored at position 0 can only match at the start, so this is true exactly when text
// begins with head.
bool Starts(const std::string& text, const std::string& head) {
    return text.rfind(head, 0) == 0;
}

TEST(IncomeTaxWarnings, BoxesByKindFormAndFlags) {
    WarningFlags all{};
    all.fill(1);
    // With every flag set, kind 3 with form 3 yields no box, and kind 1 with form 3 yields none
    // for flags 0, 2 and 10.
    EXPECT_TRUE(WarningTexts(3, 3, all).empty());
    EXPECT_TRUE(WarningTexts(1, 3, Flags({0, 2, 10})).empty());

    // Flag 12 alone: kind 1 form 3 and kind 4 form 4 name the ten-line limit, kind 2 form 4 the
    // thirteen-line one, each followed by a blank line.
    auto blue = WarningTexts(1, 3, Flags({12}));
    ASSERT_EQ(blue.size(), 1u);
    EXPECT_TRUE(Starts(blue[0], kLimitHead + kTenLines + "\n"));
    auto white = WarningTexts(2, 4, Flags({12}));
    ASSERT_EQ(white.size(), 1u);
    EXPECT_TRUE(Starts(white[0], kLimitHead + kThirteenLines + "\n"));
    auto agriculture = WarningTexts(4, 4, Flags({12}));
    ASSERT_EQ(agriculture.size(), 1u);
    EXPECT_TRUE(Starts(agriculture[0], kLimitHead + kTenLines + "\n"));

    // Flags 4 and 3: one character box, the flag-4 line first.
    auto characters = WarningTexts(4, 3, Flags({4, 3}));
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(
        characters[0],
        kCharHead + Cp(u8"・収入金額の内訳-田畑・果樹・特殊施設「期首棚卸高 数量」　※半角数字のみ\n"
                       u8"・収入金額の内訳-畜産物その他「生産頭羽数」　※半角数字のみ\n"
                       u8"\nインポート不可能な文字が利用されたデータは出力されません。\n"
                       u8"インポート完了後、「所得税のMerrow」にて該当の項目を見直してください。"));

    // Every flag: the limit box (0, 1, 6, 8, 10, 11, 12) before the character box (2, 4, 5, 3,
    // 7, 9).
    auto both = WarningTexts(4, 3, all);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_TRUE(Starts(
        both[0],
        kLimitHead +
            Cp(u8"・収入金額の内訳-田畑・果樹・特殊施設「本年収穫量」　※最大7桁\n・収入金額の内訳-"
               u8"畜産物その他「生産頭羽数」　※最大7桁\n・農産物以外の棚卸高の内訳「期首棚卸高 "
               u8"数量」　※最大7桁\n")));
    EXPECT_NE(both[0].find(Cp(u8"※最大2件\n") + kTenLines + "\n"), std::string::npos);
    EXPECT_TRUE(
        Starts(both[1], kCharHead + Cp(u8"・収入金額の内訳-"
                                       u8"田畑・果樹・特殊施設「本年収穫量」　※半角数字のみ\n・収入"
                                       u8"金額の内訳-田畑・果樹・特殊施設「期首棚卸高 数量」")));
}

TEST(IncomeTaxWarnings, ShownOwnedByTheGivenWindow) {
    struct Box {
        HWND owner;
        std::string caption;
        UINT type;
    };
    std::vector<Box> boxes;
    win::SetMessageBoxHandler([&](HWND owner, LPCSTR, LPCSTR caption, UINT type) {
        boxes.push_back({owner, caption, type});
        return IDOK;
    });
    // A handle the box owners are compared against; no real window is needed because the handler
    // above takes the place of the box.
    const HWND progress = HwndFromId(4242);
    ShowWarnings(progress, 4, 3, Flags({0, 2}));
    // Cleared before any ASSERT can return early, since the handler captures the local vector by
    // reference.
    win::SetMessageBoxHandler(nullptr);
    ASSERT_EQ(boxes.size(), 2u);
    for (const Box& box : boxes) {
        EXPECT_EQ(box.owner, progress);
        EXPECT_EQ(box.caption, Cp(u8"所得税"));
        EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONWARNING));
    }
}

}  // namespace
