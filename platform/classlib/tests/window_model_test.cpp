// The window model without a host: dialog units, moving and shrinking controls as the conditions
// dialogs do, message-map routing with data exchange, progress bars, and calls on a foreign window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Messages.h"
#include "classlib/classlib.h"
#include "win/winsys.h"

namespace {

// The template id RegisterDialog files the layout under and every TestDialog is created from.
constexpr UINT kDialogId = 900;

// Registers the layout each test creates its dialog from, so every test calls it before Create.
// Item positions and sizes are in dialog units, in the order x, y, width, height, which the first
// test checks against the pixels of 1012.
void RegisterDialog() {
    classlib::DialogTemplate t{
        kDialogId, "Test", 263, 253, "Font", 9, WS_POPUP | WS_CAPTION | WS_SYSMENU, {}};
    // 1010 carries WS_GROUP, so DDX_Radio counts from it: 1010 is index 0 and 1012 is index 1.
    t.items = {
        {1009, WC_BUTTON, "Group", 7, 62, 249, 136, BS_GROUPBOX},
        {1010, WC_BUTTON, "A(&1)", 12, 75, 145, 12, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
        {1012, WC_BUTTON, "B(&2)", 12, 92, 145, 12, BS_AUTORADIOBUTTON},
        {1016, WC_EDIT, "", 12, 220, 182, 14, ES_AUTOHSCROLL | WS_TABSTOP},
        {1018, PROGRESS_CLASS, "", 5, 5, 211, 22, WS_BORDER},
    };
    classlib::RegisterDialog(t);
}

// Each handler appends its name to calls, so a test can compare both which handlers ran and their
// order.
class TestDialog : public CDialog {
public:
    TestDialog() : CDialog(kDialogId) {}
    std::vector<std::string> calls;
    CString path = "Z:\\a.xml";
    int kind = 1;
    CEdit pathEdit;

protected:
    // DDX_Control binds pathEdit to 1016 before the text goes in. DDV_MaxChars also gives the edit
    // a limit of 10, which the second test reads back. DDX_Radio with kind 1 checks 1012.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, 1016, pathEdit);
        DDX_Text(dx, 1016, path);
        DDV_MaxChars(dx, path, 10);
        DDX_Radio(dx, 1010, kind);
    }
    void OnOK() override { calls.push_back("OnOK"); }
    afx_msg void OnRadioA() { calls.push_back("A"); }
    afx_msg void OnPathChanged() { calls.push_back("changed"); }
    DECLARE_MESSAGE_MAP()
};

// Only clicks on 1010 and changes in 1016 are routed, so clicking 1012 would record nothing.
BEGIN_MESSAGE_MAP(TestDialog, CDialog)
ON_BN_CLICKED(1010, OnRadioA)
ON_EN_CHANGE(1016, OnPathChanged)
END_MESSAGE_MAP()

TEST(WindowModel, DialogUnitsMapToPixelsAndControlsMoveInClientCoordinates) {
    EXPECT_EQ(classlib::DluToPixelsX(145), 218);  // 217.5 rounds up
    EXPECT_EQ(classlib::DluToPixelsY(12), 20);    // 19.5 rounds up
    // With 12 DLU giving 19.5 pixels, one vertical unit is 1.625 pixels, so 8 gives exactly 13
    // with no rounding.
    EXPECT_EQ(classlib::DluToPixelsY(8), 13);

    RegisterDialog();
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create(kDialogId));
    CRect rect;
    // Window rects come back in screen coordinates, so each one is converted to client coordinates
    // before it is compared with template positions.
    dialog.GetDlgItem(1012)->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    EXPECT_EQ(rect.left, classlib::DluToPixelsX(12));
    EXPECT_EQ(rect.top, classlib::DluToPixelsY(92));
    EXPECT_EQ(rect.Width(), classlib::DluToPixelsX(145));

    // One radio row taken out: the group loses its height, the controls below move up, and the
    // dialog becomes shorter by the same pixels.
    CRect a;
    CRect b;
    dialog.GetDlgItem(1010)->GetWindowRect(&a);
    dialog.GetDlgItem(1012)->GetWindowRect(&b);
    dialog.ScreenToClient(&a);
    dialog.ScreenToClient(&b);
    // d is one radio row's pitch, 150 − 122 = 28 pixels if 92 and 75 DLU round to the nearest
    // pixel.
    int d = b.top - a.top;
    CRect edit;
    dialog.GetDlgItem(1016)->GetWindowRect(&edit);
    dialog.ScreenToClient(&edit);
    edit.OffsetRect(0, -d);
    dialog.GetDlgItem(1016)->MoveWindow(&edit);
    CRect window;
    dialog.GetWindowRect(&window);
    CRect clientBefore;
    dialog.GetClientRect(&clientBefore);
    // Shrinking the outer window by d must shrink the client area by exactly d, so the frame keeps
    // its size.
    dialog.MoveWindow(window.left, window.top, window.Width(), window.Height() - d);
    CRect clientAfter;
    dialog.GetClientRect(&clientAfter);
    EXPECT_EQ(clientBefore.Height() - clientAfter.Height(), d);
    CRect moved;
    dialog.GetDlgItem(1016)->GetWindowRect(&moved);
    dialog.ScreenToClient(&moved);
    EXPECT_EQ(moved.top, classlib::DluToPixelsY(220) - d);
    // Hiding must clear WS_VISIBLE in the style as well as change what IsWindowVisible answers.
    dialog.GetDlgItem(1012)->ShowWindow(SW_HIDE);
    EXPECT_FALSE(dialog.GetDlgItem(1012)->IsWindowVisible());
    EXPECT_EQ(dialog.GetDlgItem(1012)->GetStyle() & WS_VISIBLE, 0u);
}

TEST(WindowModel, MessageMapsRouteClicksAndChangesAndDataExchangeBindsControls) {
    RegisterDialog();
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create(kDialogId));
    // OnInitDialog showed the members; the bound edit took the limit.
    EXPECT_EQ(dialog.pathEdit.GetLimitText(), 10u);
    EXPECT_EQ(dialog.IsDlgButtonChecked(1012), 1u);
    // Showing the path during creation fires EN_CHANGE once. Checking the radio during creation
    // calls no handler.
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"changed"}));

    // An empty answer from Click or TypeText is what passes here.
    EXPECT_EQ(classlib::Click(dialog.GetDlgItem(1010)->m_hWnd), "");
    // Thirteen characters are typed into an edit limited to 10, so it keeps "Z:\0123456" and fires
    // one more change.
    EXPECT_EQ(classlib::TypeText(dialog.pathEdit.m_hWnd, "Z:\\0123456789"), "");
    dialog.SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"changed", "A", "changed", "OnOK"}));
    // UpdateData(TRUE) reads the controls back into the members, and the click on 1010 makes kind
    // 0.
    dialog.UpdateData(TRUE);
    EXPECT_EQ(dialog.kind, 0);
    EXPECT_EQ(dialog.path, "Z:\\0123456");  // typing stops at the limit of 10

    // The bound member sees the same window as GetDlgItem.
    EXPECT_EQ(dialog.GetDlgItem(1016), &dialog.pathEdit);
}

// Posted messages are looked at by range, taken only with PM_REMOVE, and dispatched one by one.
TEST(WindowModel, PostedMessagesArePeekedByRangeAndDispatchedOneByOne) {
    RegisterDialog();
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create(kDialogId));
    // Drops the "changed" recorded at creation, so only dispatched messages count.
    dialog.calls.clear();
    ASSERT_TRUE(PostMessageA(dialog.m_hWnd, WM_COMMAND, IDOK, 0));
    ASSERT_TRUE(PostMessageA(dialog.m_hWnd, WM_PAINT, 0, 0));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    // The WM_COMMAND still queued is outside the WM_PAINT range, so this peek finds nothing.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    // A range of 0 to 0 takes any message.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_COMMAND);
    EXPECT_TRUE(dialog.calls.empty()) << "nothing is dispatched before DispatchMessageA";
    DispatchMessageA(&msg);
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"OnOK"}));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST(WindowModel, ProgressBarMovesRelativelyAndStaysInItsRange) {
    RegisterDialog();
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create(kDialogId));
    // The cast holds only because 1018 is registered with PROGRESS_CLASS.
    auto* bar = static_cast<CProgressCtrl*>(dialog.GetDlgItem(1018));
    bar->SetRange(0, 10);
    bar->SetStep(3);
    // SetPos and OffsetPos answer the position before the move: 0, then 4, and 4 + 5 = 9.
    EXPECT_EQ(bar->SetPos(4), 0);
    EXPECT_EQ(bar->OffsetPos(5), 4);
    EXPECT_EQ(bar->GetPos(), 9);
    // 9 + 3 = 12 is clamped to the range's top of 10. The later moves clamp the same way, to 0 and
    // to 10000.
    bar->StepIt();
    EXPECT_EQ(bar->GetPos(), 10);
    bar->OffsetPos(-50);
    EXPECT_EQ(bar->GetPos(), 0);
    bar->SetRange32(0, 10000);
    bar->SetPos(12000);
    EXPECT_EQ(bar->GetPos(), 10000);
}

// Writes each call on a foreign window as text with its id. WPARAM is left out, and ProcessStart
// always refuses.
struct Recorder : win::WindowObserver {
    std::vector<std::string> calls;
    void ForeignEnable(HWND w, bool e) override {
        calls.push_back((e ? "enable " : "disable ") + std::to_string(HwndToId(w)));
    }
    void ForeignForeground(HWND w) override {
        calls.push_back("front " + std::to_string(HwndToId(w)));
    }
    void ForeignPost(HWND w, UINT m, WPARAM, LPARAM l) override {
        calls.push_back("post " + std::to_string(HwndToId(w)) + " " + std::to_string(m) + " " +
                        std::to_string(l));
    }
    void ForeignSetParent(HWND, const std::string& caption, HWND p) override {
        calls.push_back("parent " + std::to_string(HwndToId(p)) + " " + caption);
    }
    bool ProcessStart(const std::vector<std::string>&) override { return false; }
};

// Window 42 was never created by the model, so FromHandle wraps it (the same CWnd both times) and
// its calls go to the observer. The dialog's own EnableWindow stays in the model and records
// nothing.
TEST(WindowModel, CallsOnAForeignWindowGoToTheObserverAndOwnWindowsStayInTheModel) {
    RegisterDialog();
    Recorder recorder;
    win::SetWindowObserver(&recorder);
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create(kDialogId));
    CWnd* caller = CWnd::FromHandle(HwndFromId(42));
    ASSERT_NE(caller, nullptr);
    EXPECT_EQ(CWnd::FromHandle(HwndFromId(42)), caller);
    caller->EnableWindow(FALSE);
    dialog.SetParent(caller);
    dialog.EnableWindow(FALSE);
    EXPECT_FALSE(dialog.IsWindowEnabled());
    ::SetForegroundWindow(HwndFromId(42));
    ::PostMessageA(HwndFromId(42), WM_APP, 3, 2);
    // Cleared before the check so no later call reaches the local recorder after it is destroyed.
    // WM_APP shows as 32768 in the expected post.
    win::SetWindowObserver(nullptr);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"disable 42", "parent 42 Test", "front 42",
                                                        "post 42 32768 2"}));
}

}  // namespace
