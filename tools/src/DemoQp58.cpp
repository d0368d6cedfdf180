#include "DemoQp58.h"

namespace tools {

namespace {

constexpr int C = 2;
constexpr int kRetainedEarnings = 3020000;

}  // namespace

void DemoEquity(BookWriter& w, int dataNo) {
    struct Reserve {
        int code;
        const char8_t* name;
        std::uint32_t classCode;
        std::int64_t appropriated;  // yen
        const char8_t* text;
    };
    const Reserve reserves[] = {
        {3030000, u8"利益準備金", 0x80281080, 200000, u8"利益準備金の積立"},
        {3040000, u8"別途積立金", 0x80281040, 1000000, u8"別途積立金の積立"},
        {3050000, u8"配当平均積立金", 0x80281040, 300000, u8"配当平均積立金の積立"},
    };
    // After the chart's own rows and the other demos' accounts, so that their sequence values
    // stay as they were; the transactions after every other entry of the year.
    int seq = 910;
    int txn = 9000;
    for (const Reserve& r : reserves) {
        w.Account(dataNo, {r.code, ++seq, U(r.name), "", 0, C, r.classCode});
        JournalSide debit{.code = kRetainedEarnings, .amount = Yen(r.appropriated)};
        JournalSide credit{.code = r.code, .amount = Yen(r.appropriated)};
        w.Journal(dataNo, ++txn, 1, 20250331, 18, debit, credit, U(r.text));
    }
}

}  // namespace tools
