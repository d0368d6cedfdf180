// The application object of the breakdown-statement link: one whole run inside InitInstance (link
// connection, caller's command line, program level, data set, conditions dialog, the balances
// collected under the progress dialog, exchange file), and the result reported to the caller in
// ExitInstance.
#pragma once

#include "books/records.h"
#include "breakdown_statement/Records.h"
#include "classlib/classlib.h"
#include "frame/LinkRun.h"
#include "frame/RunSteps.h"

class ClSetData;

namespace breakdown_statement {

class ClConditionEntry;

constexpr short kDefaultFunctionId = 1;

using frame::kOutputFailedMessage;
extern const char* const kOutputDoneMessage;

class ClControlZVQM56U : public CWinApp {
public:
    ClControlZVQM56U();
    ~ClControlZVQM56U() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    int GetResult() const { return m_run.result; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    // From the data set to the written file; FALSE after every stop, with the result set.
    BOOL RunLink();
    void FillConditions(ClConditionEntry& dialog, const StDATAINFO& data);

    frame::LinkRunState m_run;
    ItemList m_items;
    ClSetData* m_pSetData = nullptr;
};

}  // namespace breakdown_statement
