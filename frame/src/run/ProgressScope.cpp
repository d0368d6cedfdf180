/*
 * Shows the indicator and holds a wait state for as long as a scope of work lasts. Run turns any
 * exception from the steps into a Fail, which explains the fault, may show a box and closes the
 * indicator. Close works once, through m_open, so the destructor does nothing further after a Fail
 * or an explicit Close.
 */
#include "frame/run/ProgressScope.h"

#include "win/winsys.h"

namespace frame {

ProgressScope::ProgressScope(ClIndicator& indicator, LinkRunState& run, bool parentToCaller)
    : m_indicator(indicator), m_run(run) {
    // The dialog is created only the first time a scope uses it.
    if (!m_indicator.m_hWnd) m_indicator.Create(nullptr);
    if (parentToCaller && run.callerWnd) ::SetParent(m_indicator.m_hWnd, run.caller.window);
    m_indicator.ShowWindow(SW_SHOW);
    m_wait.emplace();
    m_indicator.InitProgress();
}

ProgressScope::~ProgressScope() {
    Close();
}

int ProgressScope::Run(const std::function<int()>& steps) {
    try {
        return steps();
    } catch (...) {
        return Fail(CaughtFault());
    }
}

int ProgressScope::Fail(const Fault& fault) {
    AnswerFault(fault, m_run, &m_indicator);
    Close();
    return kResultError;
}

void ProgressScope::Close() {
    if (!m_open) return;
    m_open = false;
    m_indicator.Close();
    // The wait state is restored before it is dropped.
    m_wait->Restore();
    m_wait.reset();
}

}  // namespace frame
