// Where a box breaks its lines, measured in characters: an ASCII character is one pixel wide, a
// wide (Japanese) one two, as on screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LineBreaks.h"

namespace {

int Width(const std::wstring& line) {
    int width = 0;
    for (wchar_t c : line) width += c < 0x2E80 ? 1 : 2;
    return width;
}

TEST(BoxText, LineBreaksAtASpaceOrBetweenWideCharacters) {
    const struct {
        const char* what;
        std::wstring text;
        int width;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"a line that fits stays whole", L"規則：日付", 10, {L"規則：日付"}},
        {"one character more breaks", L"規則：日付です", 12, {L"規則：日付で", L"す"}},
        {"Japanese without spaces breaks between characters",
         L"勘定科目表にある勘定科目か補助科目です",
         16,
         {L"勘定科目表にある", L"勘定科目か補助科", L"目です"}},
        {"words break at the last space", L"its date is no date", 12, {L"its date is", L"no date"}},
        {"a closing mark never starts a line",
         L"科目表（勘定）です",
         12,
         {L"科目表（勘", L"定）です"}},
        {"an opening mark never ends a line",
         L"勘定科（0x20200000）",
         14,
         {L"勘定科", L"（0x20200000）"}},
        {"a name without a place to break is broken at the width",
         L"journal_lines_debit",
         8,
         {L"journal_", L"lines_de", L"bit"}},
        {"the text's own lines are kept, empty ones too",
         L"失敗しました。\n\n終了します。",
         20,
         {L"失敗しました。", L"", L"終了します。"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::gui::BreakLines(c.text, c.width, Width), c.lines) << c.what;
    }
}

// However narrow the box, every line but one of a single character keeps within it and nothing
// but the spaces at the breaks is lost.
TEST(BoxText, LineBreaksKeepEveryLineWithinTheWidth) {
    const std::wstring rule =
        L"規則：貸借対照表の区分は、勘定科目ごとに一つです。次の区分に同じ勘定科目があります："
        L"流動資産（0x10100000）・固定負債（0x20200000）・製造経費（0x20200000）・"
        L"its date 20240230 is no calendar date";
    for (int width : {1, 2, 3, 7, 40, 120}) {
        std::wstring joined;
        for (const std::wstring& line : ui::gui::BreakLines(rule, width, Width)) {
            if (line.size() > 1) {
                EXPECT_LE(Width(line), width) << "width " << width;
            }
            joined += line;
        }
        std::wstring spaceless = rule;
        std::erase(spaceless, L' ');
        std::erase(joined, L' ');
        EXPECT_EQ(joined, spaceless) << "width " << width;
    }
}

}  // namespace
