// What the sources of ClDBProcHpr share: recording an outcome under its source name and the
// fatal-error check as the helper makes it.
#pragma once

#include <source_location>

#include "BkrUty/DBProcHpr.h"
#include "books/BkrMsgMgr.h"

namespace BkrUty::dbproc {

inline long Rec(long code, std::source_location where = std::source_location::current()) {
    return RecordResult(code, "DBProcHpr", static_cast<int>(where.line()));
}

inline bool IsFatal(long code, long mode = 0) {
    return ClMsgMgr::Inst()->CheckFatalErrorWithMsg(code, mode, 1, nullptr) != 0;
}

}  // namespace BkrUty::dbproc
