// The script host on any script: played against a small dialog, a run either ends normally or
// ends with status 2 after a script error; it never crashes, never hangs, never ends another way.
// Each script runs in a child process, since a script error ends its process at once.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzCheck.h"
#include "classlib/classlib.h"
#include "ui/ScriptHost.h"
#include "ui/Session.h"

namespace {

constexpr UINT kDialogId = 700;
constexpr int kEdit = 1001;
constexpr int kCheck = 1002;
constexpr int kRadioA = 1003;
constexpr int kRadioB = 1004;
constexpr int kBrowse = 1005;

class FuzzDialog : public CDialog {
public:
    FuzzDialog() : CDialog(kDialogId) {}

protected:
    void OnOK() override {
        CString text;
        GetDlgItemText(kEdit, text);
        if (text.IsEmpty()) {
            MessageBox("empty", "fuzz", MB_ICONEXCLAMATION);
            return;
        }
        if (MessageBox("go?", "fuzz", MB_YESNO | MB_ICONQUESTION) == IDYES) EndDialog(IDOK);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == kBrowse) {
            CFileDialog chooser(FALSE, "XML", "a.xml", OFN_HIDEREADONLY,
                                "Xml Files (*.xml)|*.xml||", this);
            if (chooser.DoModal() == IDOK) SetDlgItemText(kEdit, chooser.GetPathName());
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
};

// The child's standard error: the host's complaints about a script are expected; they are shown
// only when the run breaks the property.
std::string g_log;

void Register() {
    classlib::DialogTemplate t{
        kDialogId, "Fuzz", 200, 120, "Font", 9, WS_POPUP | WS_CAPTION | WS_SYSMENU, {}};
    t.items = {
        {kEdit, WC_EDIT, "", 10, 10, 120, 14, ES_AUTOHSCROLL | WS_TABSTOP},
        {kCheck, WC_BUTTON, "&Check", 10, 30, 80, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
        {kRadioA, WC_BUTTON, "&A", 10, 45, 40, 12, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
        {kRadioB, WC_BUTTON, "&B", 60, 45, 40, 12, BS_AUTORADIOBUTTON},
        {kBrowse, WC_BUTTON, "&Browse", 140, 10, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
        {IDOK, WC_BUTTON, "OK", 40, 90, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDCANCEL, WC_BUTTON, "Cancel", 100, 90, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    };
    classlib::RegisterDialog(t);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Register();
    g_log = "/tmp/link-script-fuzz-" + std::to_string(getpid()) + ".log";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    pid_t pid = fork();
    if (pid < 0) return 0;
    if (pid == 0) {
        int fd = open(g_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) dup2(fd, 2);
        alarm(10);
        {
            ui::Transcript transcript("");
            ui::ScriptHost host(script, transcript);
            ui::Session session(host, transcript);
            FuzzDialog dialog;
            INT_PTR result = dialog.DoModal();
            if (result != IDOK && result != IDCANCEL) _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    bool ended = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2);
    if (!ended) {
        if (FILE* log = std::fopen(g_log.c_str(), "r")) {
            char chunk[4096];
            std::size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, log)) > 0)
                std::fwrite(chunk, 1, n, stderr);
            std::fclose(log);
        }
    }
    std::remove(g_log.c_str());
    FUZZ_CHECK(WIFEXITED(status));
    FUZZ_CHECK(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2);
    return 0;
}
