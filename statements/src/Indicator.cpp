/*
 * Lays out and drives the progress dialog shown during aggregation. It has a main bar over
 * kProgressUnits units and an activity bar that Pulse sweeps at every step. Advance moves the main
 * bar one unit at a time, and at each unit that is a multiple of 100 it writes unit / 100 into the
 * caption.
 */
#include "statements/Indicator.h"

namespace statements {

void ClIndicator::RegisterResource() {
    using classlib::DialogItem;
    classlib::RegisterDialog(classlib::DialogTemplate{
        IDD_INDICATOR,
        "集計中",
        221,
        45,
        "ＭＳ Ｐゴシック",
        9,
        WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SYSMODAL,
        {
            DialogItem{IDC_MAIN_BAR, PROGRESS_CLASS, "", 5, 6, 211, 22, PBS_SMOOTH | WS_BORDER,
                       WS_EX_CLIENTEDGE | WS_EX_STATICEDGE},
            DialogItem{IDC_ACTIVITY_BAR, PROGRESS_CLASS, "", 5, 29, 211, 10, WS_BORDER,
                       WS_EX_STATICEDGE},
        }});
}

BEGIN_MESSAGE_MAP(ClIndicator, CDialog)
END_MESSAGE_MAP()

ClIndicator::ClIndicator(CWnd* parent) : CDialog(IDD_INDICATOR, parent) {}

ClIndicator::~ClIndicator() = default;

void ClIndicator::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ACTIVITY_BAR, m_activityBar);
    DDX_Control(dx, IDC_MAIN_BAR, m_mainBar);
}

void ClIndicator::InitProgress() {
    m_mainBar.SetRange(0, kProgressUnits);
    m_mainBar.SetStep(1);
    m_mainBar.SetPos(0);
}

void ClIndicator::Pulse() {
    m_activityBar.SetRange(0, 5);
    m_activityBar.SetStep(1);
    m_activityBar.SetPos(0);
    // Six offsets against the 0–5 range sweep the bar from empty to full, and each step raises and
    // repaints the window.
    for (int i = 0; i < 6; ++i) {
        m_activityBar.OffsetPos(1);
        BringWindowToTop();
        SetForegroundWindow();
        UpdateWindow();
    }
}

void ClIndicator::Advance(short from, short to) {
    // Both ends are included, so Advance(0, 99) moves the bar 100 units.
    for (int unit = from; unit <= to; ++unit) {
        // Unit 2500, for example, gives the caption "集計中 25％"; at other units the caption stays as
        // it was.
        if (unit % 100 == 0) {
            CString caption;
            caption.Format("集計中 %d％", unit / 100);
            SetWindowText(caption);
        }
        m_mainBar.OffsetPos(1);
        Pulse();
        UpdateWindow();
    }
}

void ClIndicator::Close() {
    EndDialog(1);
}

}  // namespace statements
