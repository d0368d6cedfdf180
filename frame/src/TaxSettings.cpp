/*
 * Fetches the ClSetShohizei settings object from the data manager, points it at the given data and
 * copies out its settings. The status goes to *answer when one is given: an argument error, no
 * object, or Get's own result.
 */
#include "frame/TaxSettings.h"

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"

namespace frame {

namespace {
constexpr int kSetKindShohizei = 4;
}

BOOL ReadShohizeiSettings(StSHOHIZEIINFO* settings, const StDATAINFO* data, long* answer) {
    long ignored = 0;
    // got refers to *answer or to a local, so the status can be set at each step without testing
    // answer again.
    long& got = answer ? *answer : ignored;
    got = BKR_ERR_ARGUMENT;
    if (!settings || !data) return FALSE;
    got = BKR_ERR_NO_OBJECT;
    ClDataMgr* mgr = ClDataMgr::Inst(nullptr);
    auto* tax =
        mgr ? dynamic_cast<ClSetShohizei*>(mgr->GetSetObject(kSetKindShohizei, 1)) : nullptr;
    if (!tax) return FALSE;
    tax->AttachSetMgr(mgr->GetSetMgr());
    tax->SetCurDataID(data);
    // Read into a local so that *settings stays untouched unless Get answers BKR_OK.
    StSHOHIZEIINFO read{};
    got = tax->Get(&read);
    if (got != BKR_OK) return FALSE;
    *settings = read;
    return TRUE;
}

}  // namespace frame
