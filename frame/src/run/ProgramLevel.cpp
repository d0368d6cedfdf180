/*
 * Decides whether the program may run, from a ProgramLevel key in MerrowDef.ini found beside the
 * executable or in the working folder. ProgramLevelCode gives 0 for a value of exactly 1. It gives
 * -1 for an unreadable file or empty value, 1 for a value below 1 and 2 for one above.
 * CheckProgramLevel sends the text for a refusal code through the sink to the chosen owner window.
 */
#include "frame/run/ProgramLevel.h"

#include <cstdlib>
#include <cstring>

#include "frame/conditions/PathHelpers.h"
#include "win/mbcs.h"
#include "win/paths.h"
#include "win/profile.h"
#include "win/window.h"

namespace frame {

std::string ProgramLevelIniPath(const ProgramLevelRule& rule) {
    char folder[MAX_PATH + 1] = {};
    if (rule.folder == LevelFolder::ExecutableFolder) {
        if (GetModuleFileNameA(nullptr, folder, MAX_PATH + 1) == 0 || !StripFileName(folder)) {
            folder[0] = '\0';
        }
    } else if (!_getcwd(folder, MAX_PATH + 1)) {
        folder[0] = '\0';
    }
    std::string path = folder;
    if (!path.empty()) {
        // In cp932 a backslash byte can be the trail byte of a double-byte character, and such a
        // byte does not end the folder.
        bool endsInBackslash = path.back() == '\\' && !cp932::IsTrailAt(path, path.size() - 1);
        if (!endsInBackslash) path += '\\';
    }
    return path + "MerrowDef.ini";
}

int ProgramLevelCode(const ProgramLevelRule& rule, std::string* why) {
    std::string path = ProgramLevelIniPath(rule);
    auto refuse = [&](int code, const std::string& reason) {
        if (why) *why = reason;
        return code;
    };
    // A file that is there but cannot be read (a folder, a FIFO) is as good as none: its
    // default must not let the program run.
    int error = 0;
    // Checked before the profile read, which would otherwise quietly return rule.defaultValue.
    if (!IsReadableProfile(path.c_str(), &error)) {
        return refuse(-1, path + " cannot be read: " +
                              (error != 0 ? std::strerror(error) : "it is no regular file"));
    }
    char value[16] = {};
    GetPrivateProfileStringA("ProgramLevel", rule.key, rule.defaultValue, value, sizeof value,
                             path.c_str());
    const std::string named = std::string("the program level ") + rule.key + " in " + path;
    if (value[0] == '\0') return refuse(-1, named + " is empty");
    // Only the leading integer counts; one beyond the int range saturates instead of wrapping
    // round to a level that would pass.
    long long level = std::strtoll(value, nullptr, 10);
    if (level == 1) return 0;
    return refuse(level < 1 ? 1 : 2, named + " is " + value + ", not 1");
}

const char* ProgramLevelText(int code) {
    switch (code) {
        case -1:
            return "動作環境が不正です。\nES_KOVPACKAGENAMEが正しくインストールされているか確認して"
                   "ください。";
        case 1:
            return "ご利用の連動コンポーネントは、インストールされているES_KOVPACKAGENAMEでは使用で"
                   "きません。\nES_KOVPACKAGENAMEの最新版を入手してインストールしてからご利用くださ"
                   "い。";
        case 2:
            return "ご利用の連動コンポーネントは、インストールされているES_KOVPACKAGENAMEでは使用で"
                   "きません。\n連動コンポーネントの最新版を入手してインストールしてからご利用くだ"
                   "さ"
                   "い。";
        // Code 0 never reaches here from CheckProgramLevel, because a pass returns early.
        default:
            return nullptr;
    }
}

BOOL CheckProgramLevel(const ProgramLevelRule& rule, BOOL show, HWND callerWindow,
                       const MessageSink& sink, std::string* why) {
    int code = ProgramLevelCode(rule, why);
    if (code == 0) return TRUE;
    if (show && sink) {
        // The box has the caller as owner only when the rule says so; otherwise it has none.
        HWND owner = rule.owner == LevelOwner::CallerWindow ? callerWindow : nullptr;
        sink(owner, ProgramLevelText(code), rule.caption, MB_ICONEXCLAMATION);
    }
    return FALSE;
}

}  // namespace frame
