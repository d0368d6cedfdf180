// The work a books walk does, counted instead of timed: the virtual-machine steps SQLite takes
// for every statement of each connection opened while a SqlSteps lives, as SQLite itself counts
// them (sqlite3_stmt_status). A statement's steps count once it is reset or finalized, so read
// the count after the connection is closed.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>

namespace link_test {

class SqlSteps {
public:
    SqlSteps() {
        s_steps = 0;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Attach));
    }
    ~SqlSteps() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Attach)); }
    SqlSteps(const SqlSteps&) = delete;
    SqlSteps& operator=(const SqlSteps&) = delete;

    std::uint64_t Taken() const { return s_steps; }

private:
    static int Attach(sqlite3* db, char**, const sqlite3_api_routines*) {
        sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &Ended, nullptr);
        return SQLITE_OK;
    }
    static int Ended(unsigned, void*, void* statement, void*) {
        s_steps += static_cast<std::uint64_t>(sqlite3_stmt_status(
            static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1));
        return 0;
    }

    static inline std::atomic<std::uint64_t> s_steps{0};
};

}  // namespace link_test
