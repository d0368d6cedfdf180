/*
 * Keeps one process-wide write guard, which SetWriteGuard replaces under a mutex and MayWrite
 * copies out; MayWrite allows every path while no guard is set.
 */
#include "classlib/WriteGuard.h"

#include <mutex>
#include <utility>

namespace classlib {
namespace {

std::mutex guardMutex;
WriteGuard& Registered() {
    static WriteGuard guard;
    return guard;
}

}  // namespace

void SetWriteGuard(WriteGuard guard) {
    std::lock_guard lock(guardMutex);
    Registered() = std::move(guard);
}

bool MayWrite(const std::string& linuxPath) {
    WriteGuard guard;
    {
        std::lock_guard lock(guardMutex);
        // The guard is copied under the lock and called after it is released, so the call never
        // holds the mutex.
        guard = Registered();
    }
    return !guard || guard(linuxPath);
}

}  // namespace classlib
