// Walks the account totals of the selected data set over its whole fiscal year, as the statement
// links do, and reports the time and the process's peak memory. QUORVIN_HOME names the books.
#include <sys/resource.h>

#include <time.h>

#include <cstdio>
#include <cstring>

#include "books/BkrBCore.h"
#include "books/BkrLink.h"
#include "books/SetAccess.h"

int main() {
    // <chrono> cannot be compiled with the CP932 execution character set.
    struct timespec start {
    }, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    ClBkrConnect* link = ClBkrConnect::Inst();
    if (link->Initiate() != 0) return 2;
    auto* sets = books::GetSet<ClSetData>();
    if (sets == nullptr) return 2;

    // The whole year: (>= 1 and), (<= 12 or), (= 18).
    StFINDINFO window[4] = {};
    const std::int16_t values[] = {1, 12, 18};
    const std::int16_t comparisons[] = {4, 6, 1};
    const std::int16_t connectors[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        window[i].item = 17;
        window[i].comparison = comparisons[i];
        window[i].valueType = 2;
        window[i].value16 = values[i];
        window[i].connector = connectors[i];
    }

    ClRuleKamoku rule;
    rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
    rule.SetCurDataID(sets->GetSelectedInfo());
    rule.AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
    rule.MoveReady(1, 0, 0, window, nullptr, 0);
    DWORD count = 0;
    if (rule.GetSumCount(&count) != 0 || rule.SetMovePos(0) != 0) return 2;
    long result = 0;
    DWORD records = 0;
    std::int64_t check = 0;
    for (; records < count; ++records) {
        StKAMOKUSUMINFO r;
        std::memset(&r, 0, sizeof r);
        result = rule.MoveNext(&r);
        if (result != 0) break;
        std::int64_t amounts[15];
        std::memcpy(amounts, r.debitExcl, sizeof amounts);
        for (std::int64_t a : amounts) check += a;
    }
    if (result != 0 && result != BKR_NO_RECORD) return 2;
    rule.MoveFinish();
    link->LogOut();
    link->Terminate();
    link->Release();
    clock_gettime(CLOCK_MONOTONIC, &end);
    double seconds = static_cast<double>(end.tv_sec - start.tv_sec) +
                     static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("records %u  check %lld  seconds %.3f  peak_kb %ld\n", records,
                static_cast<long long>(check), seconds, usage.ru_maxrss);
    return 0;
}
