#include "DemoBreakdown.h"

#include "books/Vocabulary.h"

namespace tools {

namespace {

constexpr int D = 1;

}  // namespace

void DemoBreakdown(BookWriter& w, int dataNo) {
    // After the chart's own rows, so that their sequence values stay as they were.
    w.Account(dataNo, {1180000, 901, U(u8"前渡金"), "", 0, D, 0x80888090});
    w.Hide(dataNo, 1180000);
    w.Account(dataNo, {1120003, 902, U(u8"旧みなと銀行"), "", 1, D, 0});
    w.Hide(dataNo, 1120003);
    w.Account(dataNo, {9990000, 903, U(u8"諸口"), "", 0, D, books::cls::kSpecial});
}

}  // namespace tools
