#include "frame/TaxSettings.h"

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"

namespace frame {

namespace {
constexpr int kSetKindShohizei = 4;
}

BOOL ReadShohizeiSettings(StSHOHIZEIINFO* settings, const StDATAINFO* data) {
    if (!settings || !data) return FALSE;
    ClDataMgr* mgr = ClDataMgr::Inst(nullptr);
    auto* tax =
        mgr ? dynamic_cast<ClSetShohizei*>(mgr->GetSetObject(kSetKindShohizei, 1)) : nullptr;
    if (!tax) return FALSE;
    tax->AttachSetMgr(mgr->GetSetMgr());
    tax->SetCurDataID(data);
    StSHOHIZEIINFO read{};
    if (tax->Get(&read) != 0) return FALSE;
    *settings = read;
    return TRUE;
}

}  // namespace frame
