// The run every statement program shares: one whole run inside InitInstance (link connection,
// caller's command line, program level, conditions dialog, aggregation under the progress dialog,
// exchange file), and the result reported to the caller in ExitInstance, with a program's
// build constants as data.
#pragma once

#include "books/records.h"
#include "classlib/classlib.h"
#include "frame/CallerLine.h"
#include "frame/LinkRun.h"
#include "frame/RunSteps.h"
#include "statements/BuildConstants.h"
#include "statements/Records.h"

class ClSetData;

namespace statements {

class ClConditionEntry;

constexpr short kDefaultFunctionId = 3;

using frame::kOutputFailedMessage;
extern const char* const kOutputDoneMessage;

class ClStatementLinkApp : public CWinApp {
public:
    explicit ClStatementLinkApp(const BuildConstants& build);
    ~ClStatementLinkApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Steps from the data set to the written file; FALSE after every stop, with the result set.
    BOOL RunLink();
    // The dialog's fields from the data set, the current user and the caller.
    void FillConditions(ClConditionEntry& dialog, const StDATAINFO& data);

    const BuildConstants& m_build;
    frame::LinkRunState m_run;
    ItemList m_items;
    ClSetData* m_pSetData = nullptr;
    NoteLines m_noteLines;
    BYTE m_noteFlags[kNoteFlagCount] = {};
};

}  // namespace statements
