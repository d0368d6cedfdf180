/*
 * Writes one corporate data set for April 2017 to March 2018 through BookWriter: the header, the
 * chart passed in, balanced opening balances, eight entries in each of the twelve months and two
 * year-end entries. Each entry is a one-line transaction with a running number.
 */
#include "DemoOverview.h"

namespace tools {

namespace {

// Packs account and sub-account into one code: Code(112, 1) is 1120001 and Code(111) is 1110000.
int Code(int account, int sub = 0) {
    return account * 10000 + sub;
}

}  // namespace

void DemoOverviewOlderYear(BookWriter& w, int dataNo, const std::vector<ChartRow>& chart) {
    w.DataSet({.dataNo = dataNo,
               .companyName = U(u8"株式会社みなと精機"),
               .periodStart = 20170401,
               .periodEnd = 20180331,
               .manufacturingCost = 1,
               .interimClosing = 0,
               .form = 0,
               .companiesAct = 1,
               .taxationType = 2,
               .mainBusinessType = 3,
               .taxInclusive = 1});
    w.Chart(dataNo, chart);
    // Debits of 400000 + 6000000 + 900000 + 500000 + 10000000 and credits of 800000 + 9000000 +
    // 6000000 + 2000000 both total 17800000 yen.
    w.Opening(dataNo, Code(111), Yen(400000), 0);
    w.Opening(dataNo, Code(112, 1), Yen(6000000), 0);
    w.Opening(dataNo, Code(113, 1), Yen(900000), 0);
    w.Opening(dataNo, Code(114), Yen(500000), 0);
    w.Opening(dataNo, Code(122), Yen(10000000), 0);
    w.Opening(dataNo, Code(211, 1), 0, Yen(800000));
    w.Opening(dataNo, Code(221), 0, Yen(9000000));
    w.Opening(dataNo, Code(301), 0, Yen(6000000));
    w.Opening(dataNo, Code(302), 0, Yen(2000000));

    int txn = 0;
    auto post = [&](int date, int pos, int debit, int credit, std::int64_t yen,
                    const char8_t* text) {
        JournalSide d, c;
        d.code = debit;
        c.code = credit;
        d.amount = c.amount = Yen(yen);
        w.Journal(dataNo, ++txn, 1, date, pos, d, c, U(text));
    };
    // (pos + 2) % 12 + 1 maps pos 1 to April, pos 9 to December and pos 10 to January, and pos 10
    // to 12 fall in 2018. f grows by 2 a month, so April's sales are 48000 * 92 = 4416000 yen.
    for (int pos = 1; pos <= 12; ++pos) {
        const int month = (pos + 2) % 12 + 1;
        const int day = (pos <= 9 ? 2017 : 2018) * 10000 + month * 100;
        const std::int64_t f = 90 + pos * 2;
        post(day + 5, pos, Code(113, 1), Code(401), 48000 * f, u8"製品売上");
        post(day + 8, pos, Code(801), Code(211, 1), 10000 * f, u8"材料仕入");
        post(day + 10, pos, Code(821), Code(211, 1), 3000 * f, u8"外注加工");
        post(day + 15, pos, Code(436), Code(112, 1), 300000, u8"事務所家賃");
        post(day + 25, pos, Code(432), Code(112, 1), 800000, u8"給料");
        post(day + 25, pos, Code(811), Code(112, 1), 1000000, u8"工場賃金");
        post(day + 27, pos, Code(112, 1), Code(113, 1), 46000 * f, u8"売掛金回収");
        post(day + 28, pos, Code(211, 1), Code(112, 1), 12500 * f, u8"買掛金支払");
    }
    // Both closing entries use the period's last day and position 18, as the corporation's current
    // year-end entries do.
    post(20180331, 18, Code(437), Code(125), 700000, u8"減価償却");
    post(20180331, 18, Code(700), Code(215), 1200000, u8"法人税等");
}

}  // namespace tools
