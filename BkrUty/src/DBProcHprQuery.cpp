/*
 * Query methods of ClDBProcHpr that forward to the connection's objects and pass each result
 * through Rec before returning it. The user environment calls go to the data manager's system user
 * object, and a code that IsFatal does not treat as fatal is returned as 0. GetMaxTorihikinaiJun
 * builds its ClRuleShiwake on first use and keeps it in m_pRuleShiwake for later calls.
 * GetSCRInfoCount loads m_shiwakeMoto from the SCR set whenever that cache is empty, and
 * GetSCRInfo hands out a pointer into the same cache, so the count has to be taken first.
 * GetSonotaHojo builds a new reader on each call.
 */
#include <cstring>
#include <memory>
#include <new>

#include "BkrUty/DBProcHpr.h"
#include "DBProcHprInternal.h"
#include "books/BkrCmn.h"
#include "books/BkrLink.h"

namespace BkrUty {

using dbproc::IsFatal;
using dbproc::Rec;

namespace {

// The most journal-source records whose table size fits 32 bits.
constexpr unsigned long kMaxSources = 9586980;

}  // namespace

long ClDBProcHpr::GetUserEnv(StRYKINFO* env) {
    if (env == nullptr) return Rec(BKR_ERR_ARGUMENT);
    // The struct is zeroed before the user object is looked up, so a caller still gets zeros when
    // no user object exists.
    std::memset(env, 0, sizeof *env);
    ClSysUser* user = ClDataMgr::Inst(nullptr)->GetSysUserObject();
    if (user == nullptr) return Rec(BKR_ERR_NO_OBJECT);
    long rc = user->GetUserEnv(env);
    // Only a fatal code reaches the caller, and anything else is recorded and returned as success.
    return Rec(IsFatal(rc) ? rc : 0);
}

long ClDBProcHpr::SetUserEnv(const StRYKINFO* env) {
    if (env == nullptr) return Rec(BKR_ERR_ARGUMENT);
    ClSysUser* user = ClDataMgr::Inst(nullptr)->GetSysUserObject();
    if (user == nullptr) return Rec(BKR_ERR_NO_OBJECT);
    long rc = user->SetUserEnv(env);
    return Rec(IsFatal(rc) ? rc : 0);
}

long ClDBProcHpr::CreateRuleShiwake() {
    // Once built, the rule object is reused, so it keeps the set manager and selected data set
    // that were current at its first use.
    if (m_pRuleShiwake != nullptr) return Rec(0);
    ClSetMgr* mgr = GetSetMgr();
    ClSetData* data = GetSetData();
    if (mgr == nullptr || data == nullptr) return Rec(BKR_ERR_FAILED);
    // With nothrow, a failed allocation gives null instead of an exception, and the unique_ptr
    // frees the object on every early return below.
    std::unique_ptr<ClRuleShiwake> rule(new (std::nothrow) ClRuleShiwake());
    if (rule == nullptr) return Rec(BKR_ERR_FAILED);
    rule->AttachSetMgr(mgr);
    rule->AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
    rule->SetCurDataID(data->GetSelectedInfo());
    // The member is set only after every attachment has been made, so it never holds a
    // half-prepared rule.
    m_pRuleShiwake = std::move(rule);
    return Rec(0);
}

// A failure answers its code rather than a line number that could be mistaken for the answer.
long ClDBProcHpr::GetMaxTorihikinaiJun(long txnNo) {
    long rc = CreateRuleShiwake();
    if (rc != 0) return rc;
    // If the call does not write maxLine, it keeps 1.
    long maxLine = 1;
    rc = m_pRuleShiwake->GetMaxTorihikinaiJun(txnNo, &maxLine);
    if (rc != 0) {
        IsFatal(rc);
        return Rec(rc);
    }
    Rec(0);
    // A maximum of 0 or less is raised to 1, so success always answers at least 1.
    return maxLine > 0 ? maxLine : 1;
}

long ClDBProcHpr::GetSCRInfoCount(unsigned long* count) {
    if (count == nullptr) return Rec(BKR_ERR_ARGUMENT);
    // A set that reports zero sources leaves the cache empty, and the next call asks the set
    // again.
    if (m_shiwakeMoto.empty()) {
        ClSetMgr* mgr = GetSetMgr();
        auto* set =
            mgr != nullptr ? dynamic_cast<ClSetSCR*>(mgr->GetSetObject(kSetSCR, 1)) : nullptr;
        if (set == nullptr) {
            IsFatal(BKR_ERR_FAILED, -1);
            return Rec(BKR_ERR_FAILED);
        }
        unsigned long n = 0;
        long rc = set->GetSCRInfoCount(&n);
        if (rc != 0) {
            IsFatal(rc);
            return Rec(rc);
        }
        if (n != 0) {
            std::vector<StSHIWAKEMOTOINFO> table;
            try {
                // A count above the limit takes the same path as a failed allocation.
                if (n > kMaxSources) throw std::bad_alloc();
                table.resize(n);
            } catch (const std::bad_alloc&) {
                IsFatal(BKR_ERR_FAILED, -1);
                return Rec(BKR_ERR_FAILED);
            }
            // The table is filled in a local vector and moved in only on success, so a failed read
            // leaves the cache empty for a later retry.
            rc = set->GetSCRInfo(table.data(), n);
            if (rc != 0) {
                IsFatal(rc);
                return Rec(rc);
            }
            m_shiwakeMoto = std::move(table);
        }
    }
    *count = static_cast<unsigned long>(m_shiwakeMoto.size());
    return Rec(0);
}

long ClDBProcHpr::GetSCRInfo(StSHIWAKEMOTOINFO** table) {
    if (table == nullptr) return Rec(BKR_ERR_ARGUMENT);
    // An empty cache answers BKR_ERR_NO_OBJECT, whether or not GetSCRInfoCount was called.
    if (m_shiwakeMoto.empty()) return BKR_ERR_NO_OBJECT;
    *table = m_shiwakeMoto.data();
    return Rec(0);
}

long ClDBProcHpr::GetSonotaHojo(StSHJTINFO* out) {
    std::unique_ptr<ClSaveSonotaHojo> save(new (std::nothrow) ClSaveSonotaHojo());
    ClSetMgr* mgr = GetSetMgr();
    ClSetData* data = GetSetData();
    if (save == nullptr || mgr == nullptr || data == nullptr) return Rec(BKR_ERR_FAILED);
    save->AttachSetMgr(mgr);
    save->SetCurDataID(data->GetSelectedInfo());
    // out is checked only after the reader is prepared, and a null out gives BKR_ERR_FAILED.
    if (out == nullptr) return Rec(BKR_ERR_FAILED);
    std::memset(out, 0, 28);
    long rc = save->GetData(out);
    // BKR_NO_RECORD counts as success.
    return Rec(rc == BKR_NO_RECORD ? 0 : rc);
}

}  // namespace BkrUty
