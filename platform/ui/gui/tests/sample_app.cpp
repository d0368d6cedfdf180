// The sample dialogs as a program of their own, for the GUI tests: the command line names the
// dialog ("conditions", "sheet", "progress" or "pulses", or "notice FILE" for a box alone); what
// the dialog ended with and every handler's log entry are printed on standard output, one per line,
// in UTF-8.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "SampleDialogs.h"
#include "win/mbcs.h"

#include <unistd.h>

namespace {

void Print(const std::string& cp932Line) {
    std::printf("%s\n", cp932::ToUtf8(cp932Line).c_str());
}

class SampleApp : public CWinApp {
public:
    BOOL InitInstance() override {
        sample::RegisterTemplates();
        std::string which = m_lpCmdLine;
        sample::Log log;
        if (which == "conditions") {
            sample::ConditionsDialog dialog(log);
            INT_PTR result = dialog.DoModal();
            Print("result " + std::to_string(result));
            Print("start " + dialog.m_start.str());
            Print("end " + dialog.m_end.str());
            Print("path " + dialog.m_path.str());
        } else if (which == "sheet") {
            sample::Sheet sheet(log);
            INT_PTR result = sheet.DoModal();
            Print("result " + std::to_string(result));
            std::string checks;
            for (bool c : sheet.m_checks) checks += c ? '1' : '0';
            Print("checks " + checks);
        } else if (which == "progress") {
            sample::Progress progress;
            progress.Create(sample::kProgressId);
            progress.ShowWindow(SW_SHOW);
            progress.InitProgress();
            progress.Advance(0, 1000);
            Print("position " + std::to_string(progress.m_main.GetPos()));
            progress.DestroyWindow();
        } else if (which == "pulses") {
            // Work in steps: each one advances the main bar, sweeps the activity bar from empty
            // to full at once, then rests on a position of its own while the step's work goes on.
            sample::Progress progress;
            progress.Create(sample::kProgressId);
            progress.ShowWindow(SW_SHOW);
            progress.InitProgress();
            progress.m_activity.SetRange(0, 5);
            for (int rest : {5, 2, 4, 1, 3}) {
                progress.m_main.OffsetPos(100);
                progress.m_activity.SetPos(0);
                progress.UpdateWindow();
                for (int i = 0; i < 5; ++i) {
                    progress.m_activity.OffsetPos(1);
                    progress.UpdateWindow();
                }
                progress.m_activity.SetPos(rest);
                progress.UpdateWindow();
                usleep(80 * 1000);
            }
            // Then two steps that only move the activity bar forward.
            for (int pos : {4, 5}) {
                progress.m_activity.SetPos(pos);
                progress.UpdateWindow();
                usleep(80 * 1000);
            }
            progress.DestroyWindow();
        } else if (which.rfind("notice ", 0) == 0) {
            // A box with no window under it, saying what the file names holds (UTF-8).
            std::ifstream in(which.substr(7));
            std::stringstream text;
            text << in.rdbuf();
            const int answer = ::MessageBoxA(nullptr, cp932::FromUtf8(text.str()).c_str(),
                                             "サンプル", MB_ICONEXCLAMATION);
            Print("answer " + std::to_string(answer));
        }
        for (const std::string& entry : log) Print("log " + entry);
        std::fflush(stdout);
        return FALSE;
    }
};

SampleApp theApp;

}  // namespace
