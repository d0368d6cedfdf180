// The rows the books were found at fault for in a run, apart from the rules themselves: the run
// frame asks for them when it explains a failure and shows its box, and needs nothing else of the
// books for that. A desktop user sees no standard error, so the box names the first row in the
// accountant's words and opens the list of every row named in the text viewer.
#include <cstdio>
#include <cstring>
#include <functional>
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

// The list's entries, in the order the rows were named, however many: kept in a file of their
// own, which goes with the process, once they outgrow what is worth holding in memory.
class ListEntries {
public:
    ~ListEntries() { Clear(); }
    void Append(const std::string& text) {
        if (m_spill == nullptr && m_held.size() + text.size() > kHeldBytes) {
            m_spill = std::tmpfile();
            if (m_spill != nullptr &&
                std::fwrite(m_held.data(), 1, m_held.size(), m_spill) != m_held.size()) {
                m_failed = true;
            }
            if (m_spill != nullptr) std::string().swap(m_held);
        }
        if (m_spill == nullptr) {
            m_held += text;
        } else if (std::fwrite(text.data(), 1, text.size(), m_spill) != text.size()) {
            m_failed = true;
        }
    }
    // Hands every entry to `write`, in order; false when one could not be kept or read back.
    bool CopyTo(const std::function<void(const char*, std::size_t)>& write) {
        if (m_failed) return false;
        if (m_spill == nullptr) {
            write(m_held.data(), m_held.size());
            return true;
        }
        if (std::fflush(m_spill) != 0 || std::fseek(m_spill, 0, SEEK_SET) != 0) return false;
        std::vector<char> chunk(1 << 16);
        std::size_t got;
        while ((got = std::fread(chunk.data(), 1, chunk.size(), m_spill)) > 0) {
            write(chunk.data(), got);
        }
        const bool whole = std::ferror(m_spill) == 0;
        std::fseek(m_spill, 0, SEEK_END);
        return whole;
    }
    void Clear() {
        if (m_spill != nullptr) std::fclose(m_spill);
        m_spill = nullptr;
        std::string().swap(m_held);
        m_failed = false;
    }

private:
    static constexpr std::size_t kHeldBytes = 1 << 20;
    std::string m_held;
    std::FILE* m_spill = nullptr;
    bool m_failed = false;
};

std::mutex g_mutex;
std::string g_firstBroken;
// The first row at fault of either kind, in the accountant's words, and the list's entries
// (UTF-8), each the row's words and its reason.
std::string g_firstWords;
ListEntries g_list;
long g_rows = 0;
// The open home's output folder, as the open books told it, and the folder of this run's list.
std::string g_homeOutput;
std::string g_outputFolder;
// The list, once written in the run: its path (drive form), and whether the viewer started.
bool g_listDone = false;
std::string g_listPath;
std::string g_listFile;
bool g_viewerStarted = false;

std::string ListHead(long rows) {
    return cp932::ToUtf8("帳簿の規則に反する行の一覧（全 " + std::to_string(rows) + " 行）\n");
}

// Writes the list into the home's output folder and commits it before the viewer opens it;
// empty when it is written whole, else why not.
std::string WriteList(ListEntries& list, long rows, const std::string& path) {
    const std::string head = ListHead(rows);
    try {
        CFile file;
        CFileException error;
        if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite, &error)) {
            return error.m_lOsError != 0 ? std::strerror(static_cast<int>(error.m_lOsError))
                                         : "it cannot be created";
        }
        file.Write(head.data(), static_cast<UINT>(head.size()));
        if (!list.CopyTo([&file](const char* data, std::size_t size) {
                file.Write(data, static_cast<UINT>(size));
            })) {
            return "the rows kept for it could not be read back";
        }
        file.Commit();
        return {};
    } catch (const CFileException& e) {
        if (!e.m_reason.empty()) return e.m_reason;
        return e.m_lOsError != 0 ? std::strerror(static_cast<int>(e.m_lOsError))
                                 : "it could not be written";
    }
}

// Standard error names twenty rows of a rule and counts the rest: where the list cannot be
// written, the whole list follows there, so that every row is named somewhere the user can read.
void ListOnStandardError(ListEntries& list, long rows, const std::string& where,
                         const std::string& why) {
    const std::string intro = "books: the list of the " + std::to_string(rows) +
                              " rows at fault could not be written" +
                              (where.empty() ? std::string() : " to " + where) + " (" + why +
                              "); it follows\n" + ListHead(rows);
    std::fwrite(intro.data(), 1, intro.size(), stderr);
    const auto write = [](const char* data, std::size_t size) {
        std::fwrite(data, 1, size, stderr);
    };
    if (!list.CopyTo(write)) {
        const std::string lost = "books: the rows kept for the list could not be read back\n";
        write(lost.data(), lost.size());
    }
    std::fflush(stderr);
}

}  // namespace

void NoteBrokenRow(const std::string& reason, const std::string& words, bool rule) {
    std::lock_guard lock(g_mutex);
    if (rule && g_firstBroken.empty()) g_firstBroken = reason;
    if (g_firstWords.empty()) g_firstWords = words;
    ++g_rows;
    if (g_outputFolder.empty()) g_outputFolder = g_homeOutput;
    g_list.Append("\n" + std::to_string(g_rows) + ". " + cp932::ToUtf8(words) + "\n" + reason +
                  "\n");
}

void NoteBrokenRowsFolder(const std::string& linuxFolder) {
    std::lock_guard lock(g_mutex);
    g_homeOutput = linuxFolder;
}

void ForgetFirstBrokenRule() {
    std::lock_guard lock(g_mutex);
    g_firstBroken.clear();
    g_firstWords.clear();
    g_list.Clear();
    g_rows = 0;
    g_outputFolder.clear();
    g_listDone = false;
    g_listPath.clear();
    g_listFile.clear();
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
        const std::string failed =
            path.empty() ? "no home's output folder is known" : WriteList(g_list, g_rows, path);
        if (failed.empty()) {
            g_listPath = cp932::FromUtf8(g_outputFolder + kBrokenRowsList);
            g_listFile = path;
            g_viewerStarted = win::OpenInTextViewer(path.c_str());
        } else {
            ListOnStandardError(g_list, g_rows,
                                g_outputFolder.empty() ? "" : g_outputFolder + kBrokenRowsList,
                                failed);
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

std::string BrokenRowsListFile() {
    std::lock_guard lock(g_mutex);
    return g_listFile;
}

}  // namespace books
