// The collector of the depreciation link: loads the assets of the chosen business categories
// from the register and turns them into SISAN records.
#pragma once

#include <memory>

#include "books/BkrAsset.h"
#include "books/records.h"
#include "depreciation_link/AssetLoad.h"
#include "depreciation_link/Sisan.h"
#include "frame/run/Collector.h"
#include "frame/run/Fault.h"

namespace depreciation_link {

class ClaListofItems : public frame::Collector {
public:
    ClaListofItems();
    virtual ~ClaListofItems();

    // Fills `assets` from the register of the data set with the assets that the business
    // categories (code 1..7) take, also none. A failure leaves the list empty and raises the
    // fault with the register's answer.
    void LoadFixedAssets(FixedAssetList& assets, const StDATAINFO& data, short categoryCode);

    // Turns the entries into SISAN records, the small-amount assets merged into one last record.
    // Needs the link connection (fiscal period, eras). A failure leaves the list empty and raises
    // the fault naming the asset and the field (SisanFault composes it): nothing is written
    // wrong or left out silently.
    void ConvertToSisanRecords(const FixedAssetList& assets, SisanList& records,
                               const StDATAINFO& data);

private:
    std::unique_ptr<ClRuleGenkashokyaku> m_pRule;
};

}  // namespace depreciation_link
