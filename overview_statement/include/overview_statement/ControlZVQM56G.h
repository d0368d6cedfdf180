// The application object of the overview-statement link: one whole run inside InitInstance (link
// connection, caller's command line, program level, data set, the conditions sheet, the
// aggregation and the exchange file under the progress dialog) and the result reported to the
// caller in ExitInstance.
#pragma once

#include "books/records.h"
#include "classlib/classlib.h"
#include "frame/LinkRun.h"
#include "frame/RunSteps.h"
#include "overview_statement/Records.h"

class ClSetData;

namespace overview_statement {

constexpr short kDefaultFunctionId = 2;

using frame::kOutputFailedMessage;
using frame::kPastResultsMessage;
extern const char* const kOutputDoneMessage;

class ClControlZVQM56G : public CWinApp {
public:
    ClControlZVQM56G();
    ~ClControlZVQM56G() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    int GetResult() const { return m_run.result; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    BOOL RunLink();

    frame::LinkRunState m_run;
    AssignmentList m_assignments;
    ItemList m_items;
    ClSetData* m_pSetData = nullptr;
};

}  // namespace overview_statement
