// The application object of the breakdown-statement link: its own steps of the run (data set,
// conditions dialog, the balances collected under the progress dialog, exchange file).
#pragma once

#include "books/records.h"
#include "breakdown_statement/Records.h"
#include "classlib/classlib.h"
#include "frame/run/LinkApp.h"
#include "frame/run/RunTexts.h"

class ClSetData;

namespace breakdown_statement {

class ClConditionEntry;

constexpr short kDefaultFunctionId = 1;

using frame::kOutputFailedMessage;
extern const char* const kOutputDoneMessage;

class ClControlZVQM56U : public frame::LinkApp {
public:
    ClControlZVQM56U();

private:
    int RunLink() override;
    void ReleaseRun() override { m_items.clear(); }
    void FillConditions(ClConditionEntry& dialog, const StDATAINFO& data);

    ItemList m_items;
    ClSetData* m_pSetData = nullptr;
};

}  // namespace breakdown_statement
