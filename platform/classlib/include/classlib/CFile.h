// The class library's file object over Windows paths. A file opened to create and write is
// written to a temporary file beside the target and only replaces it on an explicit Commit;
// closing or destroying an uncommitted file removes the temporary file and leaves the target as
// it was. The temporary file has no name until the commit where the file system allows, so a
// killed run leaves nothing behind; a rewrite keeps the target's mode, writes through a symbolic
// link to an existing file and fails on a read-only target. Every target, a link's included,
// passes the write guard registered with the class library (`classlib/WriteGuard.h`), as does
// every rename and removal, and the commit is made in the folder opened when the write began. A
// write puts right a set a killed run left torn in its folder (CFileSet) when it opens its file
// and before its rename, taking the folder's lock when nobody holds it (a holder has done so). A
// temporary file stays locked until it has been renamed into place; hidden temporary files that
// a killed run left in that folder (named for their own inode, so never a user's file, or the
// names of passage of a file system without unnamed files) are removed.
#pragma once

#include <string>

#include "classlib/CString.h"
#include "win/types.h"

class CFileException {
public:
    enum Cause {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };
    CFileException() = default;
    CFileException(int cause, LONG osError, CString fileName, std::string reason = {})
        : m_cause(cause),
          m_lOsError(osError),
          m_strFileName(std::move(fileName)),
          m_reason(std::move(reason)) {}

    int m_cause = none;
    LONG m_lOsError = 0;
    CString m_strFileName;
    // Why, as composed where the failure was found, when the system's error alone would not tell
    // (another run holding the folder); empty otherwise.
    std::string m_reason;
};

struct CFileStatus {
    unsigned long long m_size = 0;
    BYTE m_attribute = 0;  // 0x10: a directory
    char m_szFullName[MAX_PATH] = {};
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    static constexpr BYTE directory = 0x10;

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    // FALSE when the file cannot be opened; the reason goes into `error` when given.
    virtual BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr);
    // Both throw CFileException on failure.
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    // Closes the file; an uncommitted new file is discarded.
    virtual void Close();
    // Makes a file opened to create and write replace its target, then closes it. Throws
    // CFileException when the data cannot be made durable or the rename fails (nothing replaced).
    void Commit();
    unsigned long long GetLength() const;
    CString GetFilePath() const { return m_path; }
    bool IsOpen() const { return m_fd >= 0; }

    static BOOL GetStatus(LPCSTR fileName, CFileStatus& status);
    // Throws CFileException when the file cannot be removed or the write guard refuses it.
    static void Remove(LPCSTR fileName);
    // Removes the temporary file of every uncommitted write; for a run that must end at once.
    static void DiscardPendingFiles();
    // Makes SIGTERM, SIGINT and SIGHUP remove those temporary files before the process ends.
    static void DiscardPendingFilesOnSignals();

private:
    friend class CFileSet;
    void Discard();
    // A commit in two steps, so that a set can make all its files durable before the first
    // rename: the data made durable and the temporary file named (still locked), then the
    // rename and the close. Each answers 0 or why it failed; a failure leaves the file open.
    int PrepareCommit();
    int LandCommit();

    int m_fd = -1;
    CString m_path;           // Windows path as given
    std::string m_linuxPath;  // the target on Linux

    int m_folder = -1;         // the folder an atomic write replaces its target in
    std::string m_name;        // the target's name in that folder (a link followed)
    std::string m_tempName;    // the named temporary file of a pending atomic write, in it
    std::string m_targetPath;  // where the target stood when the write began
    bool m_atomic = false;     // an atomic write is pending
};
