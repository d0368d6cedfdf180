/*
 * Locates the settings folder, makes sure it exists, and reads or replaces a whole file in one
 * piece. ReadWholeFile answers nothing for a file it cannot open or read, and an empty string for
 * an empty file. ReplaceWholeFile truncates the file, rewrites it and commits it while a
 * win::SettingsWrites object is alive.
 */
#include "frame/SettingsFile.h"

#include "books/BkrFileMgr.h"
#include "classlib/CFile.h"
#include "frame/PathHelpers.h"
#include "win/paths.h"

namespace frame {

std::string SettingsFolder() {
    return ClFileMgr::Inst()->GetAppFolderPath(ClFileMgr::FolderSettings);
}

bool MakeSettingsFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::string stripped = folder;
    stripped.push_back('\0');
    // Nothing is created when StripFileName accepts the copy and what it leaves names an existing
    // directory. The copy carries an extra terminator and leaves folder itself whole for
    // CreateFolderPath.
    if (frame::StripFileName(stripped.data()) && PathIsDirectoryA(stripped.c_str())) return true;
    return frame::CreateFolderPath(folder.c_str()) != FALSE;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::typeBinary)) return std::nullopt;
    std::string text;
    try {
        unsigned long long length = file.GetLength();
        text.resize(static_cast<std::size_t>(length));
        std::size_t done = 0;
        // Read may hand back fewer bytes than asked, so the loop goes on until the buffer is full
        // or a read returns zero. The string is then cut to the bytes actually read.
        while (done < text.size()) {
            UINT got = file.Read(text.data() + done, static_cast<UINT>(text.size() - done));
            if (got == 0) break;
            done += got;
        }
        text.resize(done);
    } catch (const CFileException&) {
        return std::nullopt;
    }
    return text;
}

BOOL ReplaceWholeFile(const std::string& path, const std::string& content) {
    // The settings folder is closed to every other write.
    win::SettingsWrites settings;
    try {
        CFile file;
        // modeCreate truncates an existing file. A failed open or a CFileException answers FALSE,
        // and Commit flushes the written bytes while the guard is still alive.
        if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
            return FALSE;
        file.Write(content.data(), static_cast<UINT>(content.size()));
        file.Commit();
    } catch (const CFileException&) {
        return FALSE;
    }
    return TRUE;
}

}  // namespace frame
