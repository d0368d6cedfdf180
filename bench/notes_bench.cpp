// Times the splitting of a long notes text into its lines at 256 KB and at 1 MB, the best of
// five runs each in processor time, and prints the ratio: about 4 when the split is linear, 16
// when it is quadratic. The test beside the statements counts the same work in search steps.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "statements/ListofItems.h"

namespace {

double BestSeconds(const CString& text) {
    double best = 1e9;
    statements::NoteLines lines;
    for (int run = 0; run < 5; ++run) {
        // <chrono> cannot be compiled with the CP932 execution character set.
        timespec start{}, end{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
        statements::SplitNoteLines(text, lines);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
        best = std::min(best, static_cast<double>(end.tv_sec - start.tv_sec) +
                                  static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9);
    }
    return best;
}

CString Notes(std::size_t bytes) {
    const std::string line = "重要な会計方針&amp;注記の本文です。ソ表\r\n";
    std::string out;
    while (out.size() < bytes) out += line;
    return CString(out);
}

}  // namespace

int main() {
    const double quarter = BestSeconds(Notes(256 * 1024));
    const double whole = BestSeconds(Notes(1024 * 1024));
    std::printf("notes split: 256 KB %.4f s, 1 MB %.4f s, ratio %.2f\n", quarter, whole,
                whole / quarter);
    return whole < 8 * quarter ? 0 : 1;
}
