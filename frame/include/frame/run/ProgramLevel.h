// The compatibility check against the target application's MerrowDef.ini: a link program runs
// only when its key in the section "ProgramLevel" holds level 1.
#pragma once

#include <functional>
#include <string>

#include "win/types.h"

namespace frame {

enum class LevelFolder { CurrentDirectory, ExecutableFolder };
enum class LevelOwner { CallerWindow, None };

// A program's row: its key in the section, the value an absent key counts as, where the file is
// read, who owns the refusal, and the caption of the refusal.
struct ProgramLevelRule {
    const char* key;
    const char* defaultValue;
    LevelFolder folder;
    LevelOwner owner;
    const char* caption;
};

// Shows a message: the link connection's DispMsg in the programs.
using MessageSink =
    std::function<void(HWND owner, const char* text, const char* caption, UINT type)>;

// The path of MerrowDef.ini in the folder the rule names.
std::string ProgramLevelIniPath(const ProgramLevelRule& rule);
// 0 level 1; -1 no file or an empty value; 1 a level below 1; 2 a level above 1. For any code
// but 0, `why` (when given) receives the reason: the file that cannot be read and the system's
// reason, or the level the file holds.
int ProgramLevelCode(const ProgramLevelRule& rule, std::string* why = nullptr);
// The refusal text of a code, or nullptr for 0.
const char* ProgramLevelText(int code);
// TRUE when the program may run. Otherwise, with `show`, the refusal goes to `sink` once, owned
// by `callerWindow` when the rule says so, and `why` receives the reason.
BOOL CheckProgramLevel(const ProgramLevelRule& rule, BOOL show, HWND callerWindow,
                       const MessageSink& sink, std::string* why = nullptr);

}  // namespace frame
