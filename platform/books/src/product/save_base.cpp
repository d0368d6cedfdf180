// The base of the product's saved-data classes: the set manager, data set and option link they
// are bound to.
#include "books/BkrBCore.h"
#include "books/home.h"
#include "session.h"

using books::Session;

long ClSaveBase::AttachSetMgr(ClSetMgr* mgr) {
    m_mgr = mgr;
    return BKR_OK;
}

long ClSaveBase::SetCurDataID(const StDATAINFO* data) {
    const long bound = books::BindDataNo(data, &m_dataNo);
    m_unbound = bound == BKR_ERR_IO ? BKR_ERR_IO : BKR_ERR_NO_OBJECT;
    return bound;
}

long ClSaveBase::AttachOptLink(ClOptLink* link) {
    m_optLink = link;
    return BKR_OK;
}
