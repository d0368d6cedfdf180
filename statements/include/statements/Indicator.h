// The modeless progress dialog of the statement links: a main bar counting the run in
// hundredths of a percent (0..10000) and an activity bar that runs full at every step. The run
// keeps the thread busy, so the dialog repaints itself at every step; it takes no input and
// cannot stop the run.
#pragma once

#include "classlib/classlib.h"

namespace statements {

constexpr UINT IDD_INDICATOR = 131;
constexpr int IDC_MAIN_BAR = 1016;
constexpr int IDC_ACTIVITY_BAR = 1017;
constexpr int kProgressUnits = 10000;

class ClIndicator : public CDialog {
public:
    explicit ClIndicator(CWnd* parent = nullptr);
    ~ClIndicator() override;

    // Main bar 0..10000, step 1, position 0.
    void InitProgress();
    // Passes the units from..to (both included): the caption shows the percentage at every
    // hundredth unit, the main bar moves one position per unit, and the activity bar pulses.
    void Advance(short from, short to);
    // One run of the activity bar from empty to full.
    void Pulse();
    // Ends the modeless dialog; the window goes with the object.
    void Close();

    // Registers dialog resource 131 of the statement links.
    static void RegisterResource();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    CProgressCtrl m_activityBar;
    CProgressCtrl m_mainBar;
};

}  // namespace statements
