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

    // Each answers 1 when done; a failure raises the fault with its reason: the register's step
    // and the books' code, or the file and the system's why.
    int OutputHeader(const StDATAINFO* data);
    int OutputAssets(const StDATAINFO* data);
    int OutputAssetKinds(const StDATAINFO* data);
    // The three files replace their targets: 1, or the write fault when one cannot.
    int Commit();

    ClCSVEdit& Writer() { return m_edit; }

private:
    bool BindRule();
    [[noreturn]] int Fail(frame::FaultKind kind, std::string why);
    // The failure of file `index` of the set: the file, `what` became of it, and why.
    [[noreturn]] int FileFailed(int index, const char* what);

    std::string m_path;
    std::unique_ptr<ClRuleGenkashokyaku> m_rule;
    ClCSVEdit m_edit;
};

}  // namespace asset_export
