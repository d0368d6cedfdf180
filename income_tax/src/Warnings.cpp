/*
 * Builds warning texts from flags for an income kind and shows each in a warning box. Kinds 1 and
 * 2 can only raise flag 12. Kind 4 gathers over-limit flags into one text and bad-character flags
 * into a second. Any other kind shows nothing.
 */
#include "income_tax/Warnings.h"

#include <initializer_list>

#include "books/Vocabulary.h"
#include "income_tax/ConditionEntry.h"
#include "win/window.h"

namespace income_tax {

namespace {

constexpr const char* kLimitFrame =
    "以下について、「所得税のMerrow」の制限を超えるデータが登録されています。\n\n%s\n"
    "制限を超えた分のデータは取り込まれません。\n"
    "インポート完了後、「所得税のMerrow」にて該当の項目を見直してください。";
constexpr const char* kCharacterFrame =
    "以下について、「所得税のMerrow」にてインポート不可能な文字が利用されています。\n\n%s\n"
    "インポート不可能な文字が利用されたデータは出力されません。\n"
    "インポート完了後、「所得税のMerrow」にて該当の項目を見直してください。";

// Indexed by flag number; flags 0, 1, 6, 8, 10, 11 and 12 name limits, and 2, 3, 4, 5, 7 and 9
// name characters.
constexpr const char* kItemLines[kWarningFlagCount] = {
    "・収入金額の内訳-田畑・果樹・特殊施設「本年収穫量」　※最大7桁\n",
    "・収入金額の内訳-畜産物その他「生産頭羽数」　※最大7桁\n",
    "・収入金額の内訳-田畑・果樹・特殊施設「本年収穫量」　※半角数字のみ\n",
    "・収入金額の内訳-畜産物その他「生産頭羽数」　※半角数字のみ\n",
    "・収入金額の内訳-田畑・果樹・特殊施設「期首棚卸高 数量」　※半角数字のみ\n",
    "・収入金額の内訳-田畑・果樹・特殊施設「期末棚卸高 数量」　※半角数字のみ\n",
    "・農産物以外の棚卸高の内訳「期首棚卸高 数量」　※最大7桁\n",
    "・農産物以外の棚卸高の内訳「期首棚卸高 数量」　※半角数字のみ\n",
    "・農産物以外の棚卸高の内訳「期末棚卸高 数量」　※最大7桁\n",
    "・農産物以外の棚卸高の内訳「期末棚卸高 数量」　※半角数字のみ\n",
    "・農産物以外の棚卸高の内訳「その他」区分　※最大3件\n",
    "・果樹・牛馬等の育成費用の内訳　※最大2件\n",
    "・本年中における特殊事情　※最大10行\n",
};
// Used instead of flag 12's line when the form is books::form::kWhiteIndividual.
constexpr const char* kWhiteSpecialLine = "・本年中における特殊事情　※最大13行\n";

std::string Framed(const char* frame, const std::string& list) {
    std::string text(frame);
    // Only the first "%s" is replaced, and each frame here holds exactly one.
    return text.replace(text.find("%s"), 2, list);
}

// The lines of the set flags, in the order given; empty when none is set.
std::string Lines(const WarningFlags& flags, std::initializer_list<int> order) {
    std::string list;
    for (int flag : order) {
        // A flag counts only when it equals exactly 1.
        if (flags[flag] == 1) list += kItemLines[flag];
    }
    return list;
}

}  // namespace

std::vector<std::string> WarningTexts(short incomeKind, BYTE form, const WarningFlags& flags) {
    std::vector<std::string> texts;
    if (incomeKind == 1 || incomeKind == 2) {
        if (flags[12] == 1) {
            texts.push_back(Framed(kLimitFrame, form == books::form::kWhiteIndividual
                                                    ? kWhiteSpecialLine
                                                    : kItemLines[12]));
        }
    } else if (incomeKind == 4) {
        const std::string limits = Lines(flags, {0, 1, 6, 8, 10, 11, 12});
        if (!limits.empty()) texts.push_back(Framed(kLimitFrame, limits));
        // Lines follow this list's order, not flag order, so flag 3 comes after 4 and 5.
        const std::string characters = Lines(flags, {2, 4, 5, 3, 7, 9});
        if (!characters.empty()) texts.push_back(Framed(kCharacterFrame, characters));
    }
    return texts;
}

void ShowWarnings(HWND owner, short incomeKind, BYTE form, const WarningFlags& flags) {
    // The limit text, when present, is shown before the character text, each box waiting for the
    // user in turn.
    for (const std::string& text : WarningTexts(incomeKind, form, flags)) {
        ::MessageBoxA(owner, text.c_str(), kFormName, MB_ICONWARNING);
    }
}

}  // namespace income_tax
