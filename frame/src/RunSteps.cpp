/*
 * Steps a link program's run shares. A DataSetPolicy decides whether a missing or unreadable data
 * set stops the run, and the conditions dialog's answer is read into a result. A ProgressScope
 * shows the progress indicator and, on Close or destruction, hides it and undoes its wait state
 * once.
 */
#include "frame/RunSteps.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "frame/Texts.h"
#include "win/mbcs.h"
#include "win/winsys.h"

namespace frame {

const char* const kOutputFailedMessage =
    "XMLファイルの出力に失敗しました。\n\nアプリケーションを終了します。";
const char* const kPastResultsMessage =
    "過去実績データは、連携の対象として使用できません。\n\nアプリケーションを終了します。";

bool FindSelectedDataSet(StDATAINFO& data, ClSetData*& sets, const DataSetPolicy& policy,
                         LinkRunState& run, bool* found) {
    bool walkFailed = false;
    const bool isThere = ReadSelectedDataSet(&data, sets, &walkFailed) == TRUE;
    if (found) *found = isThere;
    return ApplyDataSetPolicy(policy, walkFailed, isThere, run);
}

bool ApplyDataSetPolicy(const DataSetPolicy& policy, bool walkFailed, bool found,
                        LinkRunState& run) {
    // A walk failure is handled first; when the policy lets the run go on, the missing check still
    // applies. Example: the default policy shows the box with no owner and stops with
    // kResultError.
    if (walkFailed) {
        Explain("the data sets cannot be read");
        if (policy.unreadableBox) {
            ::MessageBoxA(policy.boxOwnedByCaller ? run.caller.window : nullptr, run.failureMessage,
                          run.formName, MB_ICONEXCLAMATION);
        }
        if (!policy.unreadableGoesOn) {
            run.result = kResultError;
            return false;
        }
    }
    if (!found && policy.missingStops) {
        run.result = kResultError;
        return false;
    }
    return true;
}

bool DialogGoesOn(INT_PTR answer, INT_PTR execute, LinkRunState& run) {
    if (answer == execute) return true;
    // DoModal answers -1 when the dialog cannot be made; every other answer but execute is a
    // cancel.
    if (answer == -1) {
        Explain("the conditions dialog cannot be created");
        run.result = kResultError;
    } else {
        run.result = kResultCancelled;
    }
    return false;
}

ProgressScope::ProgressScope(ClIndicator& indicator, LinkRunState& run, bool parentToCaller)
    : m_indicator(indicator), m_run(run) {
    if (!m_indicator.m_hWnd) m_indicator.Create(nullptr);
    // The indicator is put under the caller's window only when a caller was found on the command
    // line.
    if (parentToCaller && run.callerWnd) ::SetParent(m_indicator.m_hWnd, run.caller.window);
    m_indicator.ShowWindow(SW_SHOW);
    m_wait.emplace();
    m_indicator.InitProgress();
}

ProgressScope::~ProgressScope() {
    Close();
}

int ProgressScope::Fail(const Fault& fault) {
    Explain(fault.reason);
    m_indicator.MessageBox(FailureText(fault, m_run).c_str(), m_run.formName, MB_ICONEXCLAMATION);
    Close();
    m_run.result = kResultError;
    return kResultError;
}

void ProgressScope::Close() {
    // m_open makes Close run once, so Fail followed by the destructor closes the indicator a
    // single time.
    if (!m_open) return;
    m_open = false;
    m_indicator.Close();
    m_wait->Restore();
    m_wait.reset();
}

}  // namespace frame
