/*
 * Attaches a set manager and an option link to a save object by storing their pointers, and sets
 * its current data set by looking up a data ID's number in the session.
 */
#include "books/BkrBCore.h"
#include "books/home.h"
#include "session.h"

using books::Session;

long ClSaveBase::AttachSetMgr(ClSetMgr* mgr) {
    m_mgr = mgr;
    return BKR_OK;
}

long ClSaveBase::SetCurDataID(const StDATAINFO* data) {
    if (data == nullptr) return BKR_ERR_ARGUMENT;
    m_dataNo = Session::Get().DataNoById(data->dataId);
    // A number of zero means no data set matched the ID, so the call reports BKR_ERR_NO_OBJECT and
    // m_dataNo is left at zero.
    return m_dataNo != 0 ? BKR_OK : BKR_ERR_NO_OBJECT;
}

long ClSaveBase::AttachOptLink(ClOptLink* link) {
    m_optLink = link;
    return BKR_OK;
}
