// The modeless progress dialog every link program shows while it works: a main bar counting the
// run (0..10000 in hundredths of a percent, or 0..1000 in tenths) with the percentage in the
// caption, and an activity bar that runs full at every step. The run keeps the thread busy, so
// the dialog repaints itself at every step; it takes no input and cannot stop the run.
//
// Each program describes its resource in an IndicatorLayout (template, control ids, scale, look),
// registers the template with RegisterResource and creates the window with Create().
#pragma once

#include "classlib/classlib.h"

namespace frame {

struct IndicatorLayout {
    UINT templateId;
    int mainBarId;
    int activityBarId;
    // Units of the main bar: 10000 shows the percentage at every hundredth unit, 1000 at every
    // tenth.
    int units;
    // The window comes to the front once per pulse; with false at each of the pulse's six moves.
    bool frontOncePerPulse;
    // The template is system-modal, its bars edged, the main bar one unit lower.
    bool edgedSystemModal;
    // Positions of one activity sweep (it makes one more move than that, from empty to full).
    int activitySteps = 5;
    // Height of the template in dialog units.
    int height = 45;
};

class ClIndicator : public CDialog {
public:
    explicit ClIndicator(const IndicatorLayout& layout, CWnd* parent = nullptr);
    ~ClIndicator() override;

    // The modeless window from the layout's template.
    BOOL Create(CWnd* parent = nullptr);
    using CDialog::Create;

    // Main bar 0..units, step 1, position 0.
    void InitProgress();
    // Passes the units from..to (both included): the caption shows the percentage at every
    // hundredth of the scale, the main bar moves one position per unit (relative to where it
    // stands, so ranges sharing an end count it twice) and the activity bar pulses.
    void Advance(short from, short to);
    // One run of the activity bar from empty to full, the window brought to the front.
    void Pulse();
    // Ends the modeless dialog; the window goes with the object.
    void Close();

    // The record pulse of a walk: ResetActivity empties the activity bar, each StepActivity moves
    // it by one position and wraps it after a full bar, bringing the window to the front at each
    // wrap; FillActivity shows it full when the walk is done.
    void ResetActivity();
    void StepActivity();
    void FillActivity();

    const IndicatorLayout& Layout() const { return m_layout; }
    int Units() const { return m_layout.units; }

    // Registers the template of `layout`: caption "集計中", 221 × 45 units, the main bar above the
    // activity bar.
    static void RegisterResource(const IndicatorLayout& layout);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    IndicatorLayout m_layout;
    CProgressCtrl m_mainBar;
    CProgressCtrl m_activityBar;
    int m_counter = 0;
};

// A stretch of a progress dialog's scale that one step of a run passes: the units From()..To()
// of a dialog that may be absent, in which case every move shows nothing. A step divides its
// range into sub-ranges for its parts; a sub-range never reaches outside the range it came from,
// and no unit beyond the bar's short range (32,767) is ever handed to the dialog.
class ProgressRange {
public:
    static constexpr int kLastUnit = 32767;

    // No dialog: nothing is shown.
    ProgressRange() = default;
    // The units from..to of `indicator` (which may be null), held to 0..32,767.
    ProgressRange(ClIndicator* indicator, int from, int to);
    // The dialog's whole scale.
    explicit ProgressRange(ClIndicator* indicator);

    ClIndicator* Indicator() const { return m_indicator; }
    int From() const { return m_from; }
    int To() const { return m_to; }
    // The dialog's own scale, 0 without a dialog.
    int Scale() const;

    // The units from..to counted from this range's start, cut to what lies inside this range
    // (a range whose start lies beyond its end passes nothing).
    ProgressRange Sub(int from, int to) const;
    // From `offset` counted from this range's start to its end.
    ProgressRange Rest(int offset) const;

    // One run of the activity bar.
    void Pulse() const;
    // Passes the whole range: the caption and the main bar move unit by unit (a unit that two
    // adjacent ranges share is passed by both).
    void Advance() const;

private:
    ClIndicator* m_indicator = nullptr;
    int m_from = 0;
    int m_to = -1;
};

}  // namespace frame
