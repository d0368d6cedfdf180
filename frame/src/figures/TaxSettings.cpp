/*
 * Reads a data set's ClSetShohizei settings through the data manager, and derives from them
 * whether amounts are tax-inclusive by default.
 */
#include "frame/figures/TaxSettings.h"

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/SetAccess.h"

namespace frame {

BOOL ReadShohizeiSettings(StSHOHIZEIINFO* settings, const StDATAINFO* data, long* answer) {
    long ignored = 0;
    // The answer is optional: a null pointer makes it write to a local instead.
    long& got = answer ? *answer : ignored;
    got = BKR_ERR_ARGUMENT;
    if (!settings || !data) return FALSE;
    got = BKR_ERR_NO_OBJECT;
    ClDataMgr* mgr = ClDataMgr::Inst(nullptr);
    auto* tax = books::GetSet<ClSetShohizei>(mgr);
    if (!tax) return FALSE;
    tax->AttachSetMgr(mgr->GetSetMgr());
    tax->SetCurDataID(data);
    StSHOHIZEIINFO read{};
    got = tax->Get(&read);
    if (got != BKR_OK) return FALSE;
    *settings = read;
    return TRUE;
}

short TaxInclusiveByDefault(const StDATAINFO& data) {
    StSHOHIZEIINFO settings{};
    // Any failure to read counts as not inclusive.
    return ReadShohizeiSettings(&settings, &data) && settings.taxInclusive != 0 ? 1 : 0;
}

}  // namespace frame
