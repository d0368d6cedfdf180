// The rows the books were found at fault for in a run, apart from the rules themselves: the run
// frame asks for them when it explains a failure and shows its box, and needs nothing else of the
// books for that. A desktop user sees no standard error, so the box names the first row in the
// accountant's words and opens the list of every row named in the text viewer.
#include <mutex>
#include <string>
#include <vector>

#include "books/BookRules.h"
#include "classlib/CFile.h"
#include "win/mbcs.h"
#include "win/paths.h"
#include "win/winsys.h"

namespace books {

namespace {

std::mutex g_mutex;
std::string g_firstBroken;
// The first row at fault of either kind, in the accountant's words, and the list's entries
// (CP932), each the row's words and its line of standard error.
std::string g_firstWords;
std::vector<std::string> g_list;
long g_rows = 0;
// The open home's output folder, as the open books told it, and the folder of this run's list.
std::string g_homeOutput;
std::string g_outputFolder;
// The list, once written in the run: its path (drive form), and whether the viewer started.
bool g_listDone = false;
std::string g_listPath;
bool g_viewerStarted = false;

void Keep(const std::string& reason, const std::string& words) {
    if (g_outputFolder.empty()) g_outputFolder = g_homeOutput;
    g_list.push_back(words + "\n" + cp932::FromUtf8(reason));
}

// Writes the list into the home's output folder and commits it before the viewer opens it;
// false when it cannot be written.
bool WriteList(const std::vector<std::string>& list, const std::string& path) {
    std::string text = cp932::ToUtf8("帳簿の規則に反する行の一覧（最初の 20 行まで）\n");
    for (std::size_t i = 0; i < list.size(); ++i) {
        text += "\n" + std::to_string(i + 1) + ". " + cp932::ToUtf8(list[i]) + "\n";
    }
    try {
        CFile file;
        if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) return false;
        file.Write(text.data(), static_cast<UINT>(text.size()));
        file.Commit();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

void NoteBrokenRow(const std::string& reason, const std::string& words, bool rule) {
    std::lock_guard lock(g_mutex);
    if (rule && g_firstBroken.empty()) g_firstBroken = reason;
    if (g_firstWords.empty()) g_firstWords = words;
    ++g_rows;
    Keep(reason, words);
}

void NoteMoreRows(const std::string& reason, const std::string& words, long more) {
    std::lock_guard lock(g_mutex);
    g_rows += more;
    Keep(reason, words);
}

void NoteBrokenRowsFolder(const std::string& linuxFolder) {
    std::lock_guard lock(g_mutex);
    g_homeOutput = linuxFolder;
}

void ForgetFirstBrokenRule() {
    std::lock_guard lock(g_mutex);
    g_firstBroken.clear();
    g_firstWords.clear();
    g_list.clear();
    g_rows = 0;
    g_outputFolder.clear();
    g_listDone = false;
    g_listPath.clear();
    g_viewerStarted = false;
}

const std::string& FirstBrokenRule() {
    std::lock_guard lock(g_mutex);
    return g_firstBroken;
}

std::string BrokenRuleForBox() {
    std::lock_guard lock(g_mutex);
    if (g_firstWords.empty()) return {};
    if (!g_listDone) {
        g_listDone = true;
        const std::string path = g_outputFolder.empty()
                                     ? std::string()
                                     : win::ToDrivePath(g_outputFolder + kBrokenRowsList);
        if (!path.empty() && WriteList(g_list, path)) {
            g_listPath = cp932::FromUtf8(g_outputFolder + kBrokenRowsList);
            g_viewerStarted = win::OpenInTextViewer(path.c_str());
        }
    }
    // The list named by its path on this machine, which the user can select in the box and copy;
    // a viewer that failed is not said to have opened it.
    std::string where;
    if (g_listPath.empty()) {
        where = "規則に反する行の一覧は、標準エラー出力にあります。";
    } else if (g_viewerStarted) {
        where = "規則に反する行の一覧を、テキストビューアで開きました：\n" + g_listPath;
    } else {
        where =
            "規則に反する行の一覧は、テキストビューアで開けませんでした。次のファイルにあります："
            "\n" +
            g_listPath;
    }
    return "\n\n帳簿に、会計データの規則に反する行があります（" + std::to_string(g_rows) +
           " 行）。最初の行：\n" + g_firstWords + "\n\n" + where;
}

}  // namespace books
