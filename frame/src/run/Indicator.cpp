/*
 * A modeless dialog shows a main bar with layout.units steps and an activity bar that pulses while
 * work goes on. RegisterResource has to run before Create, because the dialog is built from the
 * template registered under layout.templateId. ProgressRange holds a clamped span of units on an
 * indicator. Sub and Rest carve nested spans out of it, and Advance moves the main bar across its
 * span. A range without an indicator does nothing.
 */
#include "frame/run/Indicator.h"

#include <algorithm>
#include <cstdio>

namespace frame {

void ClIndicator::RegisterResource(const IndicatorLayout& layout) {
    using classlib::DialogItem;
    // The edged layout makes the dialog system-modal and gives the bars raised edges, shifting the
    // main bar down by one.
    const bool edged = layout.edgedSystemModal;
    classlib::RegisterDialog(classlib::DialogTemplate{
        layout.templateId,
        "集計中",
        221,
        layout.height,
        "ＭＳ Ｐゴシック",
        9,
        WS_POPUP | WS_CAPTION | DS_MODALFRAME | (edged ? DS_SYSMODAL : 0),
        {
            DialogItem{layout.mainBarId, PROGRESS_CLASS, "", 5, edged ? 6 : 5, 211, 22,
                       PBS_SMOOTH | WS_BORDER, edged ? WS_EX_CLIENTEDGE | WS_EX_STATICEDGE : 0},
            DialogItem{layout.activityBarId, PROGRESS_CLASS, "", 5, 29, 211, 10, WS_BORDER,
                       edged ? WS_EX_STATICEDGE : 0},
        }});
}

BEGIN_MESSAGE_MAP(ClIndicator, CDialog)
END_MESSAGE_MAP()

ClIndicator::ClIndicator(const IndicatorLayout& layout, CWnd* parent)
    : CDialog(layout.templateId, parent), m_layout(layout) {}

ClIndicator::~ClIndicator() = default;

BOOL ClIndicator::Create(CWnd* parent) {
    return CDialog::Create(m_layout.templateId, parent);
}

void ClIndicator::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, m_layout.mainBarId, m_mainBar);
    DDX_Control(dx, m_layout.activityBarId, m_activityBar);
}

void ClIndicator::InitProgress() {
    m_mainBar.SetRange(0, m_layout.units);
    m_mainBar.SetStep(1);
    m_mainBar.SetPos(0);
}

// Refills the activity bar from 0, offsetting it steps+1 times, and brings the dialog to the front
// either once or after every step.
void ClIndicator::Pulse() {
    const int kActivitySteps = m_layout.activitySteps;
    m_activityBar.SetRange(0, kActivitySteps);
    m_activityBar.SetStep(1);
    m_activityBar.SetPos(0);
    auto toFront = [this] {
        BringWindowToTop();
        SetForegroundWindow();
        UpdateWindow();
    };
    if (m_layout.frontOncePerPulse) toFront();
    for (int i = 0; i <= kActivitySteps; ++i) {
        m_activityBar.OffsetPos(1);
        if (!m_layout.frontOncePerPulse) toFront();
    }
}

// With 1000 units there are 10 units per percent, so unit 250 captions 25%; below 100 units each
// unit counts as one percent; every unit also runs a full Pulse.
void ClIndicator::Advance(short from, short to) {
    const int unitsPerPercent = m_layout.units >= 100 ? m_layout.units / 100 : 1;
    for (int unit = from; unit <= to; ++unit) {
        if (unit % unitsPerPercent == 0) {
            char caption[64] = {};
            std::snprintf(caption, sizeof caption, "集計中 %d％", unit / unitsPerPercent);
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

void ClIndicator::ResetActivity() {
    m_activityBar.SetRange(0, m_layout.activitySteps);
    m_activityBar.SetStep(1);
    m_activityBar.SetPos(0);
    m_counter = 0;
}

void ClIndicator::StepActivity() {
    // With 10 activity steps the counter goes 0..10 and then wraps to 0, which empties the bar and
    // brings the dialog forward once per cycle.
    m_counter = m_counter >= m_layout.activitySteps ? 0 : m_counter + 1;
    if (m_counter == 0) m_activityBar.SetPos(0);
    m_activityBar.OffsetPos(1);
    if (m_counter == 0) {
        BringWindowToTop();
        SetForegroundWindow();
    }
    UpdateWindow();
}

void ClIndicator::FillActivity() {
    m_activityBar.SetPos(m_layout.activitySteps);
    m_counter = m_layout.activitySteps;
}

namespace {

// Clamps to 0..kLastUnit, in 64 bits so that adding offsets cannot overflow first.
int HeldUnit(long long unit) {
    return static_cast<int>(std::clamp<long long>(unit, 0, ProgressRange::kLastUnit));
}

}  // namespace

ProgressRange::ProgressRange(ClIndicator* indicator, int from, int to)
    : m_indicator(indicator), m_from(HeldUnit(from)), m_to(HeldUnit(to)) {}

ProgressRange::ProgressRange(ClIndicator* indicator)
    : ProgressRange(indicator, 0, indicator ? indicator->Units() : 0) {}

int ProgressRange::Scale() const {
    return m_indicator ? m_indicator->Units() : 0;
}

// Offsets count from this range's start and never reach outside it: within 100..200, Sub(10, 50)
// gives 110..150 and Sub(50, 500) gives 150..200.
ProgressRange ProgressRange::Sub(int from, int to) const {
    ProgressRange part = *this;
    part.m_from = std::max(m_from, HeldUnit(static_cast<long long>(m_from) + from));
    part.m_to = std::min(m_to, HeldUnit(static_cast<long long>(m_from) + to));
    return part;
}

// Everything from offset onward, up to this range's end.
ProgressRange ProgressRange::Rest(int offset) const {
    return Sub(offset, m_to - m_from);
}

void ProgressRange::Pulse() const {
    if (m_indicator) m_indicator->Pulse();
}

void ProgressRange::Advance() const {
    if (m_indicator) m_indicator->Advance(static_cast<short>(m_from), static_cast<short>(m_to));
}

}  // namespace frame
