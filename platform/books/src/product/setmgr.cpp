// The product's set manager (ClSetMgr): hands out the set objects of the current data, which the
// open books read once.
#include "books/BkrBCore.h"
#include "books/BkrBCoreCards.h"
#include "books/BkrDBMgr.h"
#include "session.h"

using books::Session;
using books::Stmt;

ClSetMgr* ClSetMgr::Inst() {
    static ClSetMgr mgr;
    return &mgr;
}

ClSetMgr::ClSetMgr() = default;

ClSetMgr::~ClSetMgr() {
    Shutdown();
}

ClSetBase* ClSetMgr::GetSetObject(int kind, int /*flag*/) {
    if (this == Inst()) return Session::Get().SetObject(kind);
    auto it = m_sets.find(kind);
    return it == m_sets.end() ? nullptr : it->second.get();
}

long ClSetMgr::Setup(ClSysDB* sysDb, ClSysMngDB* mngDb, ClSysSrvDB* srvDb) {
    if (this == Inst()) return BKR_OK;
    if (sysDb == nullptr || mngDb == nullptr || srvDb == nullptr) return BKR_ERR_ARGUMENT;
    if (srvDb->Handle() == nullptr) return BKR_ERR_NO_OBJECT;
    Shutdown();
    // The product's server database is the connection itself; the sets then follow the
    // connection rather than hold its handle.
    m_db = srvDb->Handle() == Session::Get().Db() ? nullptr : srvDb->Handle();
    m_ready = true;
    return BKR_OK;
}

long ClSetMgr::AttachOptLink(ClOptLink* link) {
    m_optLink = link;
    return BKR_OK;
}

long ClSetMgr::LoadSets(int mode, int /*flag*/) {
    if (this == Inst()) return BKR_OK;
    if (!m_ready || !Session::Get().IsOpen()) return BKR_ERR_NO_OBJECT;
    if (mode == 0) {
        m_sets[5] = std::make_unique<ClSetData>(0, m_db);
        m_sets[13] = std::make_unique<ClSetGengo>(m_db);
    } else {
        if (m_dataNo == 0) return BKR_ERR_NO_OBJECT;
        m_sets[1] = std::make_unique<ClSetKamoku>(m_dataNo, m_db);
        m_sets[2] = std::make_unique<ClSetBumon>(m_dataNo, m_db);
        m_sets[4] = std::make_unique<ClSetShohizei>(m_dataNo, m_db);
    }
    long result = BKR_OK;
    for (auto& [kind, set] : m_sets) {
        set->AttachSetMgr(this);
        if (result == BKR_OK) result = set->LoadError();
    }
    // The utility library's sets answer their own read errors when they are used: books made
    // before their tables still open.
    if (mode != 0) {
        for (int kind : {6, 19, 20, 24, 27}) {
            m_sets[kind] = books::MakeUtilitySet(kind, m_dataNo, m_db);
            m_sets[kind]->AttachSetMgr(this);
        }
    }
    return result;
}

long ClSetMgr::LetSetDataID(const StDATAINFO* data) {
    if (data == nullptr) return BKR_ERR_ARGUMENT;
    if (this == Inst()) return BKR_OK;
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    const std::optional<long> dataNo =
        books::DataNoById(m_db != nullptr ? m_db : Session::Get().Db(), data->dataId);
    if (!dataNo) return BKR_ERR_IO;
    if (*dataNo == 0) return BKR_ERR_NO_OBJECT;
    m_dataNo = *dataNo;
    return BKR_OK;
}

long ClSetMgr::LetSetAttachSetMgr() {
    for (auto& [kind, set] : m_sets) set->AttachSetMgr(this);
    return BKR_OK;
}

long ClSetMgr::Shutdown() {
    m_sets.clear();
    m_ready = false;
    m_db = nullptr;
    m_dataNo = 0;
    return BKR_OK;
}
