/*
 * Works out which period slots a month window covers and returns an account record's debit minus
 * credit over those slots. MovementOf reads the first and last positions from the window and notes
 * whether it takes the year-end closing, and whether the interim closing applies: the data's
 * interim flag is 1 and the window ends at position 6. AccountMovement then sums slots 1..12
 * inside the range, plus slot 13 for year-end and slot 14 for interim.
 */
#include "frame/figures/AccountMovement.h"

#include <cstring>

#include "frame/figures/Amounts.h"
#include "frame/figures/FiscalMonths.h"
#include "frame/run/Fault.h"

namespace frame {

MovementWindow MovementOf(const StFINDINFO* window, const StDATAINFO& data) {
    MovementWindow m;
    m.fromPos = WindowFirstPosition(window);
    m.toPos = WindowLastPosition(window);
    m.yearEnd = WindowTakesClosing(window, kYearEndClosingMonth);
    m.interim = data.interimClosing == 1 && m.toPos == 6;
    return m;
}

long long AccountMovement(const StKAMOKUSUMINFO& record, const MovementWindow& window,
                          bool taxInclusive) {
    // The arrays are not aligned inside the packed record: copy them out.
    long long debit[15];
    long long credit[15];
    std::memcpy(debit, taxInclusive ? record.debitIncl : record.debitExcl, sizeof debit);
    std::memcpy(credit, taxInclusive ? record.creditIncl : record.creditExcl, sizeof credit);
    long long d = 0;
    long long c = 0;
    auto take = [&](int slot) {
        if (!AddAmount(d, debit[slot]) || !AddAmount(c, credit[slot])) frame::RaiseOverflow();
    };
    for (int slot = window.fromPos; slot <= window.toPos; ++slot) {
        // Positions outside 1..12 are skipped, so slot 0 is never read and slots 13 and 14 come in
        // only through the closing flags.
        if (slot >= 1 && slot <= 12) take(slot);
    }
    if (window.yearEnd) take(13);
    if (window.interim) take(14);
    // Debit 500 and credit 200 over the window give 300; a credit-heavy account comes out
    // negative.
    long long movement = d;
    if (!AddAmount(movement, -c)) frame::RaiseOverflow();
    return movement;
}

}  // namespace frame
