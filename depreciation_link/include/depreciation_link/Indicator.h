// The two-bar progress dialog of the depreciation link, also the one that later link programs
// show: a main bar counting the run in tenths of a percent (0..1000) with the percentage in the
// caption, and an activity bar that runs full at every step. The run keeps the thread busy, so
// the dialog repaints itself at every step; it takes no input and cannot stop the run.
//
// A later program builds the same object on a dialog resource of its own: it describes its
// template and control ids in an IndicatorLayout, registers a template (RegisterResource with its
// layout gives the depreciation link's look under its ids), and creates the window with Create().
#pragma once

#include "classlib/classlib.h"

namespace depreciation_link {

constexpr UINT IDD_INDICATOR = 131;
constexpr int IDC_MAIN_BAR = 1018;
constexpr int IDC_ACTIVITY_BAR = 1019;
constexpr int kProgressUnits = 1000;

struct IndicatorLayout {
    UINT templateId = IDD_INDICATOR;
    int mainBarId = IDC_MAIN_BAR;
    int activityBarId = IDC_ACTIVITY_BAR;
    // The window comes to the front once per pulse; with false at each of the pulse's six moves,
    // as the statement links' dialog does.
    bool frontOncePerPulse = true;
};

class ClIndicator : public CDialog {
public:
    explicit ClIndicator(CWnd* parent = nullptr);
    explicit ClIndicator(const IndicatorLayout& layout, CWnd* parent = nullptr);
    ~ClIndicator() override;

    // The modeless window from the layout's template.
    BOOL Create(CWnd* parent = nullptr);
    using CDialog::Create;

    // Main bar 0..1000, step 1, position 0.
    void InitProgress();
    // Passes the units from..to (both included): the caption shows the percentage at every
    // tenth unit, the main bar moves one position per unit (relative to where it stands, so
    // ranges sharing an end count it twice) and the activity bar pulses.
    void Advance(short from, short to);
    // One run of the activity bar from empty to full, the window brought to the front.
    void Pulse();
    // Ends the modeless dialog; the window goes with the object.
    void Close();

    const IndicatorLayout& Layout() const { return m_layout; }

    // Registers the template of `layout` in the depreciation link's look: caption "集計中",
    // 221 × 45 units, the main bar above the activity bar.
    static void RegisterResource(const IndicatorLayout& layout = {});

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    IndicatorLayout m_layout;
    CProgressCtrl m_mainBar;
    CProgressCtrl m_activityBar;
};

}  // namespace depreciation_link
