// What the depreciation link's tests share beyond the statement tests' helpers (a demo home, the
// script host around an in-process dialog): its message boxes as the transcript shows them, and
// a child run of the program as a caller starts it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>

#include "../../statements/tests/app_support.h"

namespace depreciation_test {

using namespace statements_test;

inline std::string DepBox(const char* icon, const char* buttons, const std::string& cp932Text,
                          const char* answer) {
    return U8(u8"msgbox caption=\"所得税(減価償却)\" icon=") + icon + " buttons=" + buttons +
           " text=" + ui::Transcript::Quote(cp932::ToUtf8(cp932Text)) + " answer=" + answer;
}

struct ChildOutcome {
    int status = -1;
    std::vector<std::string> transcript;  // without the progress captions
    std::vector<std::string> captions;    // the progress captions, UTF-8
    std::string stderrText;
};

struct ChildOptions {
    std::vector<std::string> env;  // NAME=VALUE, replacing the defaults of that name
    rlim_t fileSizeLimit = RLIM_INFINITY;
    fs::path exe;  // default: the program in the build
    fs::path cwd;  // default: the test's own
};

// Runs the program with `args`, playing `script` (UTF-8); the files of the run go to `work`.
inline ChildOutcome RunProgram(const fs::path& home, const fs::path& work,
                               const std::vector<std::string>& args, const std::string& script,
                               const ChildOptions& options = {}) {
    fs::path scriptPath = work / "script.txt";
    fs::path transcriptPath = work / "transcript.txt";
    fs::path errPath = work / "stderr.txt";
    fs::remove(transcriptPath);
    std::ofstream(scriptPath) << script;
    std::vector<std::string> env = {"QUORVIN_HOME=" + home.string(), "LINK_USER=demo-blue",
                                    "LINK_UI=script:" + scriptPath.string(),
                                    "LINK_TRANSCRIPT=" + transcriptPath.string()};
    for (const std::string& e : options.env) {
        std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(env, [&](const std::string& x) { return x.rfind(name, 0) == 0; });
        env.push_back(e);
    }
    for (const char* keep : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "HOME"}) {
        if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    }
    fs::path exe = options.exe.empty() ? BinDir() / "Quorvin24ToQb52_G" : options.exe;
    std::vector<std::string> argv{exe.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    ChildOutcome out;
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        if (chdir((options.cwd.empty() ? work : options.cwd).c_str()) != 0) _exit(126);
        if (options.fileSizeLimit != RLIM_INFINITY) {
            // A write past the limit then fails with EFBIG instead of killing the program.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execve(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    out.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    for (const std::string& line : ReadLines(transcriptPath)) {
        if (line.rfind("progress caption=", 0) == 0) {
            out.captions.push_back(line.substr(17));
        } else {
            out.transcript.push_back(line);
        }
    }
    out.stderrText = ReadFile(errPath);
    return out;
}

// Parses an exchange file with the project's check (CP932 to UTF-8, xmllint).
inline std::string XmlCheck(const fs::path& file) {
    fs::path script = fs::path(__FILE__).parent_path().parent_path().parent_path() / "tools" /
                      "sh" / "xmlcheck.sh";
    return std::system((script.string() + " '" + file.string() + "' >/dev/null 2>&1").c_str()) == 0
               ? "parsed"
               : "not parsed";
}

}  // namespace depreciation_test
