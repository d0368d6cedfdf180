/*
 * Walks every account-total record of a data set through a ClRuleKamoku and hands each one to the
 * callback, reporting progress in stages. The rule is attached to the data manager's set manager
 * and option link, readied for the window and department, asked for its record count, and set to
 * the first record. MoveNext then runs up to that many times. Any failing step raises a fault of
 * walk.kind that names the step and its answer code.
 */
#include "frame/figures/AccountTotals.h"

#include <string>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrLedger.h"

namespace frame {

void WalkAccountTotals(const AccountTotalsWalk& walk,
                       const std::function<void(const StKAMOKUSUMINFO&)>& take) {
    const auto failed = [&](const char* step, long answer) {
        Raise(walk.kind,
              std::string(walk.failure) + ": " + step + " answered " + std::to_string(answer));
    };
    int reached = walk.start;
    // Progress advances from the last bound reached to the new one and never backwards, so an end
    // below the one already reached is ignored and the bounds must come in rising order.
    const auto pass = [&](int end) {
        if (end < reached) return;
        walk.progress.Sub(reached, end).Advance();
        reached = end;
    };
    ClRuleKamoku rule;
    rule.AttachSetMgr(ClDataMgr::Inst(nullptr)->GetSetMgr());
    rule.SetCurDataID(walk.data);
    rule.AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
    pass(walk.bound);
    // A rule that cannot take the window must not pass for books without accounts.
    if (const long rc = rule.MoveReady(1, walk.departmentMode, 0, walk.window, walk.department, 0);
        rc != BKR_OK) {
        failed("the walk's start", rc);
    }
    DWORD count = 0;
    if (const long rc = rule.GetSumCount(&count); rc != BKR_OK) failed("the count", rc);
    pass(walk.counted);
    if (const long rc = rule.SetMovePos(0); rc != BKR_OK) failed("the first record", rc);
    long result = BKR_OK;
    for (DWORD i = 0; i < count; ++i) {
        // The pulse, when set, runs once before each record is read.
        if (walk.pulse) walk.pulse();
        StKAMOKUSUMINFO total{};
        result = rule.MoveNext(&total);
        if (result != BKR_OK) break;
        take(total);
    }
    // BKR_NO_RECORD only ends the loop early, for example when fewer records come than counted;
    // any other failing answer raises.
    if (result != BKR_OK && result != BKR_NO_RECORD) failed("the walk", result);
    rule.MoveFinish();
    pass(walk.walked);
}

}  // namespace frame
