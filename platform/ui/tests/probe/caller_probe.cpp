// A program started by the tests as a caller starts a link program: "hwnd,msg,funcid,rest" on the
// command line; it shows its command line, disables the caller, asks a question and reports the
// answer to the caller at exit, as the link programs do.
#include <cstdlib>
#include <string>

#include "classlib/classlib.h"
#include "win/winsys.h"

namespace {

class ProbeApp : public CWinApp {
public:
    BOOL InitInstance() override {
        std::string line = m_lpCmdLine;
        MessageBoxA(nullptr, m_lpCmdLine, "コマンド行", MB_OK);
        std::size_t c1 = line.find(',');
        std::size_t c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
        std::size_t c3 = c2 == std::string::npos ? c2 : line.find(',', c2 + 1);
        if (c3 != std::string::npos) {
            m_started = true;
            m_caller = HwndFromId(static_cast<std::uint32_t>(std::atol(line.c_str())));
            m_message = static_cast<UINT>(std::atol(line.c_str() + c1 + 1));
            m_functionId = static_cast<short>(std::atoi(line.c_str() + c2 + 1));
            m_rest = line.substr(c3 + 1);
            CWnd::FromHandle(m_caller)->EnableWindow(FALSE);
        }
        if (m_rest == "viewer") win::OpenInTextViewer("Z:\\tmp\\一覧.txt");
        int answer =
            MessageBoxA(nullptr, "出力を続けますか？", "プローブ", MB_YESNO | MB_ICONQUESTION);
        m_result = answer == IDYES ? 0 : 1;
        return FALSE;
    }

    int ExitInstance() override {
        if (m_started) {
            ::SetForegroundWindow(m_caller);
            ::EnableWindow(m_caller, TRUE);
            ::PostMessageA(m_caller, m_message,
                           static_cast<WPARAM>(static_cast<LONG>(m_functionId)), m_result);
        }
        m_nExitCode = m_result;
        return CWinApp::ExitInstance();
    }

private:
    bool m_started = false;
    HWND m_caller = nullptr;
    UINT m_message = 0;
    short m_functionId = 3;
    std::string m_rest;
    int m_result = 0;
};

ProbeApp theApp;

}  // namespace
