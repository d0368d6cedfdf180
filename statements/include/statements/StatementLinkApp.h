// The run every statement program shares (data set, conditions dialog, aggregation under the
// progress dialog, exchange file), with a program's build constants as data.
#pragma once

#include "books/records.h"
#include "classlib/classlib.h"
#include "frame/run/CallerLine.h"
#include "frame/run/LinkApp.h"
#include "frame/run/RunTexts.h"
#include "statements/BuildConstants.h"
#include "statements/Records.h"

class ClSetData;

namespace statements {

class ClConditionEntry;

constexpr short kDefaultFunctionId = 3;

using frame::kOutputFailedMessage;
extern const char* const kOutputDoneMessage;

class ClStatementLinkApp : public frame::LinkApp {
public:
    explicit ClStatementLinkApp(const BuildConstants& build);

private:
    int RunLink() override;
    void ReleaseRun() override { m_items.clear(); }
    // The dialog's fields from the data set, the current user and the caller.
    void FillConditions(ClConditionEntry& dialog, const StDATAINFO& data);

    const BuildConstants& m_build;
    ItemList m_items;
    ClSetData* m_pSetData = nullptr;
    NoteLines m_noteLines;
    BYTE m_noteFlags[kNoteFlagCount] = {};
};

}  // namespace statements
