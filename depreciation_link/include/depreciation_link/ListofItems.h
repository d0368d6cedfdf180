// The collector of the depreciation link: loads the assets of the chosen business categories
// from the register and turns them into SISAN records.
#pragma once

#include <memory>

#include "books/BkrAsset.h"
#include "books/records.h"
#include "depreciation_link/AssetLoad.h"
#include "depreciation_link/Sisan.h"

namespace depreciation_link {

class ClaListofItems {
public:
    ClaListofItems();
    virtual ~ClaListofItems();
    ClaListofItems(const ClaListofItems&) = delete;
    ClaListofItems& operator=(const ClaListofItems&) = delete;

    // Fills `assets` from the register of the data set with the assets that the business
    // categories (code 1..7) take. 1 on success, also when none is kept; 0 on a failure, with
    // the list empty and LastFault telling why.
    int LoadFixedAssets(FixedAssetList& assets, const StDATAINFO& data, short categoryCode);

    // Turns the entries into SISAN records, the small-amount assets merged into one last record.
    // Needs the link connection (fiscal period, eras). 1 on success, also for no entry; 0 on a
    // failure, with the list empty and LastFault telling why: nothing is written wrong or left
    // out silently.
    int ConvertToSisanRecords(const FixedAssetList& assets, SisanList& records,
                              const StDATAINFO& data);

    const SisanFault& LastFault() const { return m_fault; }

private:
    std::unique_ptr<ClRuleGenkashokyaku> m_pRule;
    SisanFault m_fault;
};

}  // namespace depreciation_link
