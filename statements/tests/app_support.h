// What the statement tests share: a books home made with the demo builder, the script host
// around an in-process dialog, and child runs of the programs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "books/BkrLink.h"
#include "ui/ScriptHost.h"
#include "ui/Session.h"
#include "win/mbcs.h"
#include "win/paths.h"

namespace statements_test {

namespace fs = std::filesystem;

// A UTF-8 text in a test, whatever the execution character set of the literals.
inline std::string U8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}
// CP932 bytes of a UTF-8 text.
inline std::string Cp(const char8_t* text) {
    return cp932::FromUtf8(U8(text));
}

inline fs::path BinDir() {
    if (const char* bin = std::getenv("LINK_BIN_DIR")) return bin;
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::vector<std::string> ReadLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The drive form (CP932) of a Linux path.
inline std::string Drive(const fs::path& path) {
    return win::ToDrivePath(path.string());
}

// A temporary folder holding a demo home (books.db, settings/, output/), removed at the end.
class TempHome {
public:
    TempHome() {
        char pattern[] = "/tmp/statements_test_XXXXXX";
        m_dir = mkdtemp(pattern);
        m_home = m_dir / "home";
        std::string command =
            (BinDir() / "MakeDemoHome").string() + " " + m_home.string() + " >/dev/null";
        m_ok = std::system(command.c_str()) == 0;
    }
    ~TempHome() { fs::remove_all(m_dir); }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    bool ok() const { return m_ok; }
    const fs::path& dir() const { return m_dir; }
    const fs::path& home() const { return m_home; }
    fs::path settings() const { return m_home / "settings"; }
    fs::path output() const { return m_home / "output"; }

private:
    fs::path m_dir;
    fs::path m_home;
    bool m_ok = false;
};

// Runs `body` under the script host playing `script` (UTF-8), recording into `transcript`.
inline void Play(const std::string& script, const fs::path& transcript,
                 const std::function<void()>& body) {
    ui::Transcript record(transcript.string());
    ui::ScriptHost host(script, record);
    ui::Session session(host, record);
    body();
}

// The transcript line of a message box of the statement links.
inline std::string Box(const char* icon, const char* buttons, const std::string& cp932Text,
                       const char* answer) {
    return U8(u8"msgbox caption=\"決算書\" icon=") + icon + " buttons=" + buttons +
           " text=" + ui::Transcript::Quote(cp932::ToUtf8(cp932Text)) + " answer=" + answer;
}

}  // namespace statements_test
