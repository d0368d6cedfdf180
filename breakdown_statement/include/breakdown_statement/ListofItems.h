// The balance collector: walks the account totals of the month window, works out each record's
// balance at the end of the window and keeps the accounts and sub-accounts the statement shows.
#pragma once

#include "books/records.h"
#include "breakdown_statement/Indicator.h"
#include "breakdown_statement/Records.h"
#include "frame/run/Collector.h"
#include "frame/run/Fault.h"

namespace breakdown_statement {

class ClaListofItems : public frame::ListCollector<ItemList> {
public:
    ClaListofItems();
    virtual ~ClaListofItems();

    // Appends every total's item; a walk that fails raises the books fault and a balance that
    // reaches the amount limit raises the overflow, each naming where. The items appended so far
    // stay in the list.
    void SumKamoku(int taxInclusive, const StFINDINFO* window, const StDATAINFO* data);

    // One delivered record: its balance (always, so that the limit holds for every record), then
    // the filters; a kept record is appended. 1 kept, 0 dropped; a balance at the limit or an
    // account master that cannot be read raises as SumKamoku does.
    int AddRecord(const StKAMOKUSUMINFO& total, int taxInclusive, const StFINDINFO* window,
                  const StDATAINFO& data);

    // The balance at the end of the window on the record's own side; false when an intermediate
    // sum reaches the amount limit.
    static bool BalanceOf(const StKAMOKUSUMINFO& total, int taxInclusive, const StFINDINFO* window,
                          const StDATAINFO& data, long long* balance);
    // The kind of the master entry with this code; -1 when there is none; -2 when the master
    // cannot be read.
    static short GetKamokuKind(long code);

    // Whether a kept balance holds a part of a yen, which the file shows truncated: an account's
    // balance may then part by a yen from the sum of its sub-accounts'.
    bool ShowsPartsOfYen() const;

private:
};

}  // namespace breakdown_statement
