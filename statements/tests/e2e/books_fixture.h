// Books made for the end-to-end runs of the statement links: a small manufacturing corporation
// (April to March, interim closing) with one account or more under every statement group, a year
// of round journal lines, closing entries, two entries of several lines and notes in input mode.
// The test computes the statement amounts from these same tables, independently of the program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "books/BookWriter.h"
#include "books/Vocabulary.h"
#include "win/mbcs.h"

namespace statements_e2e {

constexpr int kDataNo = 1;
constexpr const char* kUser = "e2e-corp";

// Books keep ten-thousandths of a yen; the fixture is written in yen.
constexpr std::int64_t kUnit = 10000;

constexpr int D = 1, C = 2;

using tools::ChartRow;

// A line's code sits below the accounts that share its exact class.
inline const std::vector<ChartRow>& Chart() {
    static const std::vector<ChartRow> chart = {
        {100, 0, nullptr, D, books::cls::kAssets},
        {110, 0, nullptr, D, books::cls::kCurrentAssets},
        {111, 0, u8"現金", D, 0x80888010},
        {112, 0, u8"普通預金", D, 0x80888020},
        {113, 0, u8"売掛金", D, 0x80884010},
        {113, 1, u8"北星商事", D, 0x80884010},
        {113, 2, u8"南風物産", D, 0x80884010},
        {117, 0, u8"仕掛品", D, 0x80881010},
        {120, 0, nullptr, D, books::cls::kNoncurrentAssets},
        {121, 0, nullptr, D, books::cls::kTangibleAssets},
        {122, 0, u8"機械装置", D, 0x80848020},
        {125, 0, u8"減価償却累計額", C, 0x80848040},
        {130, 0, nullptr, D, books::cls::kIntangibleAssets},
        {131, 0, u8"ソフトウェア", D, 0x80844010},
        {140, 0, nullptr, D, books::cls::kInvestments},
        {141, 0, u8"差入保証金", D, 0x80842010},
        {150, 0, nullptr, D, books::cls::kDeferredAssets},
        {200, 0, nullptr, C, books::cls::kLiabilities},
        {210, 0, nullptr, C, books::cls::kCurrentLiabilities},
        {211, 0, u8"買掛金", C, 0x80480010},
        {213, 0, u8"預り金", C, 0x80480030},
        {215, 0, u8"未払法人税等", C, 0x80480050},
        {220, 0, nullptr, C, books::cls::kNoncurrentLiabilities},
        {221, 0, u8"長期借入金", C, 0x80440010},
        {300, 0, nullptr, C, books::cls::kNetAssets},
        {301, 0, u8"資本金", C, 0x80288000},
        {303, 0, u8"利益準備金", C, 0x80281080},
        {304, 0, u8"別途積立金", C, 0x80281040},
        {305, 0, u8"繰越利益剰余金", C, 0x80281048},
        {390, 0, nullptr, C, books::cls::kLiabilitiesAndNetAssets},
        {400, 0, nullptr, C, books::cls::kNetSales},
        {401, 0, u8"製品売上高", C, 0x40888100},
        {410, 0, nullptr, D, books::cls::kCostOfSales},
        {412, 0, nullptr, D, books::cls::kPurchases},
        {413, 0, u8"仕入高", D, books::cls::kPurchases},
        {414, 0, nullptr, D, books::cls::kCostFinishedGoods},
        {420, 0, nullptr, C, books::cls::kGrossProfit},
        {430, 0, nullptr, D, books::cls::kSellingAdmin},
        {435, 0, u8"支払手数料", D, books::cls::kSellingAdmin},
        {436, 0, u8"地代家賃", D, 0x40882004},
        {490, 0, nullptr, C, books::cls::kOperatingIncome},
        {500, 0, nullptr, C, books::cls::kNonOperatingIncome},
        {501, 0, u8"受取利息", C, 0x40848010},
        {510, 0, nullptr, D, books::cls::kNonOperatingExpenses},
        {511, 0, u8"支払利息", D, books::cls::kNonOperatingExpenses},
        {590, 0, nullptr, C, books::cls::kOrdinaryIncome},
        {600, 0, nullptr, C, books::cls::kExtraordinaryIncome},
        {601, 0, u8"固定資産売却益", C, 0x40480010},
        {610, 0, nullptr, D, books::cls::kExtraordinaryLoss},
        {690, 0, nullptr, C, books::cls::kIncomeBeforeTaxes},
        {700, 0, u8"法人税、住民税及び事業税", D, 0x40200100},
        {790, 0, nullptr, C, books::cls::kNetIncome},
        {792, 0, nullptr, C, books::cls::kUnappropriatedProfit},
        {800, 0, nullptr, D, books::cls::kMaterialCost},
        {801, 0, u8"材料仕入高", D, 0x20804000},
        {810, 0, nullptr, D, books::cls::kLaborCost},
        {811, 0, u8"賃金", D, 0x20400008},
        {820, 0, nullptr, D, books::cls::kSubcontractCost},
        {821, 0, u8"外注加工費", D, books::cls::kSubcontractCost},
        {830, 0, nullptr, D, books::cls::kOverheadExpenses},
        {832, 0, u8"減価償却費(製)", D, books::cls::kOverheadExpenses},
        {840, 0, nullptr, D, books::cls::kProductionCostUtilized},
        {850, 0, nullptr, D, books::cls::kWorkInProcessBeginning},
        {851, 0, u8"期首仕掛品棚卸高", D, 0x20108010},
        {860, 0, nullptr, D, books::cls::kManufacturingSubtotal},
        {870, 0, nullptr, C, books::cls::kWorkInProcessClosing},
        {871, 0, u8"期末仕掛品棚卸高", C, 0x20102010},
    };
    return chart;
}

struct Opening {
    int code;  // account * 10000 + sub-account
    std::int64_t debit, credit;
};

inline const std::vector<Opening>& Openings() {
    static const std::vector<Opening> openings = {
        {1110000, 1000000, 0}, {1120000, 5000000, 0}, {1130001, 2000000, 0}, {1170000, 300000, 0},
        {1220000, 6000000, 0}, {1250000, 0, 1200000}, {1310000, 400000, 0},  {1410000, 500000, 0},
        {2110000, 0, 900000},  {2210000, 0, 3000000}, {3010000, 0, 5000000}, {3030000, 0, 500000},
        {3040000, 0, 1000000}, {3050000, 0, 3600000},
    };
    return openings;
}

// One journal line; a side with code 0 is empty. Position 15 is the interim closing, 18 the
// year-end closing.
struct Line {
    int txn, line, date, pos;
    int debit;
    std::int64_t debitYen;
    int credit;
    std::int64_t creditYen;
    const char8_t* text;
    int compound;  // 0 one line on each side, 0x12 several credit lines, 0x21 several debit lines
};

inline const std::vector<Line>& Journal() {
    static const std::vector<Line> journal = {
        {1, 1, 20240410, 1, 1130001, 3000000, 4010000, 3000000, u8"製品売上", 0},
        {2, 1, 20240420, 1, 8010000, 800000, 2110000, 800000, u8"材料仕入", 0},
        {3, 1, 20240425, 1, 8110000, 600000, 1120000, 540000, u8"4月分賃金", 0x12},
        {3, 2, 20240425, 1, 0, 0, 2130000, 60000, u8"源泉所得税", 0x12},
        {4, 1, 20240705, 4, 1120000, 3000000, 1130001, 3000000, u8"売掛金回収", 0},
        {5, 1, 20240710, 4, 1130002, 2000000, 4010000, 2000000, u8"製品売上", 0},
        {6, 1, 20240715, 4, 8210000, 400000, 2110000, 400000, u8"外注加工", 0},
        {7, 1, 20240930, 15, 8320000, 300000, 1250000, 300000, u8"中間減価償却", 0},
        {8, 1, 20241210, 9, 1120000, 1990000, 1130002, 2000000, u8"売掛金回収（振込）", 0x21},
        {8, 2, 20241210, 9, 4350000, 10000, 0, 0, u8"振込手数料", 0x21},
        {9, 1, 20241220, 9, 4360000, 200000, 1110000, 200000, u8"事務所家賃", 0},
        {10, 1, 20250115, 10, 1120000, 5000, 5010000, 5000, u8"預金利息", 0},
        {11, 1, 20250120, 10, 1110000, 100000, 6010000, 100000, u8"備品売却益", 0},
        {12, 1, 20250310, 12, 4130000, 150000, 1110000, 150000, u8"商品仕入", 0},
        {13, 1, 20250320, 12, 5110000, 30000, 1120000, 30000, u8"借入金利息", 0},
        {14, 1, 20250331, 18, 8320000, 300000, 1250000, 300000, u8"期末減価償却", 0},
        {15, 1, 20250331, 18, 8510000, 300000, 1170000, 300000, u8"期首仕掛品振替", 0},
        {16, 1, 20250331, 18, 1170000, 250000, 8710000, 250000, u8"期末仕掛品棚卸", 0},
        {17, 1, 20250331, 18, 7000000, 500000, 2150000, 500000, u8"法人税等", 0},
    };
    return journal;
}

// The saved statements: notes in input mode, groups 1 and 2 displayed, group 3 hidden.
inline std::string GeneralSettings() {
    return reinterpret_cast<const char*>(u8"Title=決算報告書\r\nNote=1\r\n");
}

inline std::string NoteSettings() {
    std::string text = "[General]\r\nInputMode=1\r\n";
    for (int group = 0; group <= 10; ++group) {
        char block[48];
        std::snprintf(block, sizeof block, "[Note_%03d]\r\nDisp=%d\r\n", group,
                      group == 1 || group == 2 ? 1 : 0);
        text += block;
    }
    return text;
}

inline std::string NoteText() {
    struct Note {
        int id;
        int disp;
        std::vector<const char8_t*> lines;
    };
    // A parent with its own line, a displayed child without lines holding a displayed child, a
    // hidden note in a displayed group, a note whose group parent is absent, an escaped
    // ampersand, and a displayed note of a hidden group.
    const Note notes[] = {
        {1010010, 1, {u8"重要な会計方針に係る事項に関する注記"}},
        {1010020, 1, {}},
        {1010040, 1, {u8"製品・仕掛品：総平均法による原価法"}},
        {1010050, 0, {u8"機械装置：定率法"}},
        {1060020, 1, {u8"機械装置 6,000,000円（長期借入金 3,000,000円の担保）"}},
        {1060060, 1, {u8"減価償却累計額 1,800,000円", u8"R&amp;D設備を含む"}},
        {1070120, 1, {u8"表示されない注記"}},
    };
    std::string text;
    for (const Note& n : notes) {
        text += "<ID>" + std::to_string(n.id) + "</ID>\r\n<Name></Name>\r\n<Kind>0</Kind>\r\n";
        text += "<Disp>" + std::to_string(n.disp) + "</Disp>\r\n<Value>\r\n";
        for (const char8_t* line : n.lines) {
            text += std::string("<Line>") + reinterpret_cast<const char*>(line) + "</Line>\r\n";
        }
        text += "</Value>\r\n";
    }
    return text;
}

// Writes home/books.db (and the home's settings and output folders). Empty on success, else
// the reason.
inline std::string MakeBooks(const std::filesystem::path& home) {
    tools::BookWriter w;
    std::string error;
    if (!w.Create(home.string(), &error)) return error;
    tools::DataSetRow data{.dataNo = kDataNo,
                           .companyName = tools::U(u8"株式会社しおかぜ製作所"),
                           .periodStart = 20240401,
                           .periodEnd = 20250331};
    data.manufacturingCost = 1;
    data.interimClosing = 1;
    data.companiesAct = 1;
    w.DataSet(data);
    w.User(kUser, "", kDataNo, kDataNo);
    w.Chart(kDataNo, Chart());
    for (const Opening& o : Openings()) {
        w.Opening(kDataNo, o.code, o.debit * kUnit, o.credit * kUnit);
    }
    for (const Line& l : Journal()) {
        tools::JournalSide debit{.code = l.debit, .amount = l.debitYen * kUnit};
        tools::JournalSide credit{.code = l.credit, .amount = l.creditYen * kUnit};
        w.Journal(kDataNo, l.txn, l.line, l.date, l.pos, debit, credit, tools::U(l.text));
        if (l.compound != 0) w.Compound(kDataNo, l.txn, l.compound);
    }
    w.SavedStatement(kDataNo, 0, GeneralSettings());
    w.SavedStatement(kDataNo, 100, NoteSettings());
    w.SavedStatement(kDataNo, 1000, NoteText());
    if (!w.Commit(&error)) return error.empty() ? "cannot write the books" : error;
    return "";
}

}  // namespace statements_e2e
