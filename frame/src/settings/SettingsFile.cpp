/*
 * Finds and makes the settings folder, and reads or replaces whole files in it. ReadWholeFile
 * reads a file whole or not at all, within a byte limit, and reports whether it was too large.
 * ReplaceWholeFile writes the whole content in pieces and commits it while the settings write
 * guard is held. File errors come back as reason text rather than exceptions.
 */
#include "frame/settings/SettingsFile.h"

#include <algorithm>
#include <climits>

#include "books/BkrFileMgr.h"
#include "books/WriteGuards.h"
#include "classlib/CFile.h"
#include "frame/conditions/PathHelpers.h"
#include "frame/document/XMLWriter.h"
#include "win/paths.h"

namespace frame {

std::string SettingsFolder() {
    return ClFileMgr::Inst()->GetAppFolderPath(ClFileMgr::FolderSettings);
}

bool MakeSettingsFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::string stripped = folder;
    // The copy gets its own terminator so StripFileName can cut it in place; when what remains is
    // already a directory, nothing is created.
    stripped.push_back('\0');
    if (frame::StripFileName(stripped.data()) && PathIsDirectoryA(stripped.c_str())) return true;
    return frame::CreateFolderPath(folder.c_str()) != FALSE;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    return ReadWholeFile(path, ULLONG_MAX, nullptr);
}

std::optional<std::string> ReadWholeFile(const std::string& path, unsigned long long maxBytes,
                                         bool* tooLarge, std::string* why) {
    if (tooLarge) *tooLarge = false;
    CFile file;
    CFileException error;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::typeBinary, &error)) {
        if (why) *why = FileErrorText(error);
        return std::nullopt;
    }
    // A file already over the limit fails before anything is read.
    if (file.GetLength() > maxBytes) {
        if (tooLarge) *tooLarge = true;
        return std::nullopt;
    }
    // Read to the end in pieces a read can take, whatever the length said: a file of any size
    // is read whole or not at all.
    constexpr std::size_t kPiece = 1 << 20;
    std::string text;
    try {
        std::size_t done = 0;
        while (true) {
            text.resize(done + kPiece);
            // Reading goes on until a read returns 0, so a file that grew after GetLength is still
            // read whole: 3.5 MiB takes reads of 1, 1, 1, 0.5 and 0 MiB.
            const UINT got = file.Read(text.data() + done, static_cast<UINT>(kPiece));
            done += got;
            // The limit is checked after every piece, so growth past maxBytes fails as too large.
            if (done > maxBytes) {
                if (tooLarge) *tooLarge = true;
                return std::nullopt;
            }
            if (got == 0) break;
        }
        text.resize(done);
    } catch (const CFileException& e) {
        if (why) *why = FileErrorText(e);
        return std::nullopt;
    }
    return text;
}

BOOL ReplaceWholeFile(const std::string& path, const std::string& content, std::string* why) {
    // The settings folder is closed to every other write.
    books::SettingsWrites settings;
    try {
        CFile file;
        CFileException opened;
        if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary,
                       &opened)) {
            throw opened;
        }
        for (std::size_t done = 0; done < content.size();) {
            // Pieces of at most 1 GiB keep each length within UINT.
            const std::size_t piece = std::min<std::size_t>(content.size() - done, 1 << 30);
            file.Write(content.data() + done, static_cast<UINT>(piece));
            done += piece;
        }
        // Commit flushes the file, and its failures come back through why like open and write
        // failures.
        file.Commit();
    } catch (const CFileException& e) {
        if (why) *why = FileErrorText(e);
        return FALSE;
    }
    return TRUE;
}

}  // namespace frame
