// The application object of the overview-statement link: its own steps of the run (data set, the
// conditions sheet, the aggregation and the exchange file under the progress dialog).
#pragma once

#include "books/records.h"
#include "classlib/classlib.h"
#include "frame/run/LinkApp.h"
#include "frame/run/RunTexts.h"
#include "overview_statement/Records.h"

class ClSetData;

namespace overview_statement {

constexpr short kDefaultFunctionId = 2;

using frame::kOutputFailedMessage;
using frame::kPastResultsMessage;
extern const char* const kOutputDoneMessage;

class ClControlZVQM56G : public frame::LinkApp {
public:
    ClControlZVQM56G();

private:
    int RunLink() override;
    void ReleaseRun() override;

    AssignmentList m_assignments;
    ItemList m_items;
    ClSetData* m_pSetData = nullptr;
};

}  // namespace overview_statement
