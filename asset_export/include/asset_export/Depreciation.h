// The export driver: opens the three files, walks the fixed-asset register (lump-sum assets
// breakdown by breakdown) into the asset CSV, then writes the asset kinds. The files replace
// their targets only through Commit, once every step has succeeded.
#pragma once

#include <memory>
#include <string>

#include "asset_export/CSVEdit.h"
#include "books/BkrAsset.h"
#include "books/records.h"
#include "frame/run/Fault.h"

namespace asset_export {

class ClDepreciation {
public:
    ClDepreciation();
    virtual ~ClDepreciation();
    ClDepreciation(const ClDepreciation&) = delete;
    ClDepreciation& operator=(const ClDepreciation&) = delete;

    void SetOutputPath(const char* path) { m_path = path ? path : ""; }

    // Each 1 done, 0 failed (Fault says why).
    int OutputHeader(const StDATAINFO* data);
    int OutputAssets(const StDATAINFO* data);
    int OutputAssetKinds(const StDATAINFO* data);
    // The three files replace their targets: 1, or 0 when one cannot.
    int Commit();

    const frame::Fault& Fault() const { return m_fault; }
    ClCSVEdit& Writer() { return m_edit; }

private:
    bool BindRule();
    int Fail(frame::FaultKind kind, const std::string& why);
    // The failure of file `index` of the set: the file, `what` became of it, and why.
    int FileFailed(int index, const char* what);

    std::string m_path;
    std::unique_ptr<ClRuleGenkashokyaku> m_rule;
    ClCSVEdit m_edit;
    frame::Fault m_fault;
};

}  // namespace asset_export
