// The fixed-asset register of the accounting product: the asset, year and month records and the
// rule object that walks the register of a data set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "books/BkrBCore.h"
#include "books/records.h"
#include "win/types.h"

struct sqlite3;

#pragma pack(push, 1)

// One fixed asset of the register. Amounts are ten-thousandths of a yen, dates yyyymmdd; texts
// are CP932, NUL-terminated inside their fields.
struct StKOTEISHISANINFO {
    BYTE reserved0[16];
    BYTE assetId[16];
    char code[16];
    std::int32_t kindCode;  // 10 has its own uniform-depreciation base, 11 is never exported
    char name[193];
    char quantity[9];  // a number followed by its unit, such as 5台
    char memo[82];
    std::int16_t retirementKind;  // 4 sold, 5 removed
    char capexText[18];
    std::int32_t acquisitionDate;
    std::int32_t serviceDate;
    BYTE reserved364[4];
    std::int64_t acquisitionCost;
    std::int64_t compressionAmount;
    std::int64_t openingBookValue;
    // 1 old declining balance, 2 old straight line, 3 equal instalments, 4 lump sum, 5 and 8
    // declining balance (250 % and 200 %), 6 straight line, 7 small-amount asset.
    std::int16_t method;
    std::int16_t usefulLife;  // years
    std::int32_t rate;        // thousandths: 334 is 0.334
    std::int32_t residualRate;
    BYTE limitEntered;  // 0: limitValue is a rate in percent, 1: an amount
    BYTE reserved405[3];
    std::int64_t limitValue;
    BYTE reserved416[10];
    std::int16_t businessRatio;  // hundredths of a percent: 10000 is 100 %
    std::int16_t sgaShare;       // percent
    std::int16_t months;         // months of depreciation in the year
    std::int16_t monthsDivisor;
    BYTE reserved434[6];
    std::int64_t residualValue;
    std::int64_t baseAmount;  // base of the depreciation computation
    std::int64_t sgaAmount;
    std::int64_t manufacturingAmount;
    std::int64_t accumulatedDepreciation;
    std::int64_t closingBookValue;
    std::int32_t retirementDate;
    BYTE reserved492[4];
    std::int64_t salePrice;
    BYTE reserved504[24];
    std::int16_t incomeCategory;  // 1 general business, 2 real estate, 3 agriculture
    BYTE reserved530[3];
    BYTE monthsInput;
    BYTE uniform;  // non-zero: depreciated in equal amounts, no useful life or rate shown
    BYTE reserved535[2];
    std::int64_t revisedCost;
    BYTE inherited;  // acquired by inheritance or merger
    std::int64_t inheritedBookValue;
};
static_assert(sizeof(StKOTEISHISANINFO) == 554);
static_assert(offsetof(StKOTEISHISANINFO, assetId) == 16);
static_assert(offsetof(StKOTEISHISANINFO, code) == 32);
static_assert(offsetof(StKOTEISHISANINFO, kindCode) == 48);
static_assert(offsetof(StKOTEISHISANINFO, name) == 52);
static_assert(offsetof(StKOTEISHISANINFO, quantity) == 245);
static_assert(offsetof(StKOTEISHISANINFO, memo) == 254);
static_assert(offsetof(StKOTEISHISANINFO, retirementKind) == 336);
static_assert(offsetof(StKOTEISHISANINFO, capexText) == 338);
static_assert(offsetof(StKOTEISHISANINFO, acquisitionDate) == 356);
static_assert(offsetof(StKOTEISHISANINFO, serviceDate) == 360);
static_assert(offsetof(StKOTEISHISANINFO, acquisitionCost) == 368);
static_assert(offsetof(StKOTEISHISANINFO, compressionAmount) == 376);
static_assert(offsetof(StKOTEISHISANINFO, openingBookValue) == 384);
static_assert(offsetof(StKOTEISHISANINFO, method) == 392);
static_assert(offsetof(StKOTEISHISANINFO, usefulLife) == 394);
static_assert(offsetof(StKOTEISHISANINFO, rate) == 396);
static_assert(offsetof(StKOTEISHISANINFO, residualRate) == 400);
static_assert(offsetof(StKOTEISHISANINFO, limitEntered) == 404);
static_assert(offsetof(StKOTEISHISANINFO, limitValue) == 408);
static_assert(offsetof(StKOTEISHISANINFO, businessRatio) == 426);
static_assert(offsetof(StKOTEISHISANINFO, sgaShare) == 428);
static_assert(offsetof(StKOTEISHISANINFO, months) == 430);
static_assert(offsetof(StKOTEISHISANINFO, monthsDivisor) == 432);
static_assert(offsetof(StKOTEISHISANINFO, residualValue) == 440);
static_assert(offsetof(StKOTEISHISANINFO, baseAmount) == 448);
static_assert(offsetof(StKOTEISHISANINFO, sgaAmount) == 456);
static_assert(offsetof(StKOTEISHISANINFO, manufacturingAmount) == 464);
static_assert(offsetof(StKOTEISHISANINFO, accumulatedDepreciation) == 472);
static_assert(offsetof(StKOTEISHISANINFO, closingBookValue) == 480);
static_assert(offsetof(StKOTEISHISANINFO, retirementDate) == 488);
static_assert(offsetof(StKOTEISHISANINFO, salePrice) == 496);
static_assert(offsetof(StKOTEISHISANINFO, incomeCategory) == 528);
static_assert(offsetof(StKOTEISHISANINFO, monthsInput) == 533);
static_assert(offsetof(StKOTEISHISANINFO, uniform) == 534);
static_assert(offsetof(StKOTEISHISANINFO, revisedCost) == 537);
static_assert(offsetof(StKOTEISHISANINFO, inherited) == 545);
static_assert(offsetof(StKOTEISHISANINFO, inheritedBookValue) == 546);

// An asset's figures for the data set's year.
struct StKOTEINENINFO {
    BYTE reserved0[40];
    std::int64_t depreciation;           // computed for the year
    std::int64_t specialDepreciation;    // special depreciation of the year
    std::int64_t increasedDepreciation;  // increased depreciation of the year
    std::int64_t expenseAmount;          // taken into necessary expenses for the year
    BYTE reserved72[888];
};
static_assert(sizeof(StKOTEINENINFO) == 960);
static_assert(offsetof(StKOTEINENINFO, depreciation) == 40);
static_assert(offsetof(StKOTEINENINFO, specialDepreciation) == 48);
static_assert(offsetof(StKOTEINENINFO, increasedDepreciation) == 56);
static_assert(offsetof(StKOTEINENINFO, expenseAmount) == 64);

// An asset's monthly figures; the register keeps none, so it is delivered zero-filled.
struct StKOTEITSUKIINFO {
    BYTE reserved0[1536];
};
static_assert(sizeof(StKOTEITSUKIINFO) == 1536);

// One breakdown line of a lump-sum asset (method 4).
struct StIKKATSUINFO {
    BYTE reserved0[48];
    char number[13];  // the breakdown number, text
    char name[83];
    std::int32_t acquisitionDate;
    BYTE reserved148[4];
    std::int64_t acquisitionCost;
    std::int32_t quantity;  // hundredths
    BYTE reserved164[92];
};
static_assert(sizeof(StIKKATSUINFO) == 256);
static_assert(offsetof(StIKKATSUINFO, number) == 48);
static_assert(offsetof(StIKKATSUINFO, name) == 61);
static_assert(offsetof(StIKKATSUINFO, acquisitionDate) == 144);
static_assert(offsetof(StIKKATSUINFO, acquisitionCost) == 152);
static_assert(offsetof(StIKKATSUINFO, quantity) == 160);

// One row of the asset-kind master.
struct StSHISANKUBUNINFO {
    BYTE reserved0[16];
    std::int32_t kindCode;
    char name[82];
    std::int16_t method;  // 1 and 3 declining balance, 2 straight line, 4 lump sum
    std::int32_t residualShare;
    BYTE reserved108[20];
};
static_assert(sizeof(StSHISANKUBUNINFO) == 128);
static_assert(offsetof(StSHISANKUBUNINFO, kindCode) == 16);
static_assert(offsetof(StSHISANKUBUNINFO, name) == 20);
static_assert(offsetof(StSHISANKUBUNINFO, method) == 102);
static_assert(offsetof(StSHISANKUBUNINFO, residualShare) == 104);

#pragma pack(pop)

// Walks the fixed-asset register of the bound data set in register order (asset number).
class ClRuleGenkashokyaku : public ClRuleBase {
public:
    ClRuleGenkashokyaku();
    ~ClRuleGenkashokyaku() override;

    // Reads the register, the assets that meet `conditions` (items 203 acquisition date, 211 the
    // inheritance flag with value type 11) when given: 0 ready, 5000 no asset (also for books
    // made before the register existed), -1004 unbound or no connection, -1003 for a condition
    // with another item, -1001 when a stored value does not fit its record field, -1000 when the
    // books cannot be read.
    long MoveReady(const StFINDINFO* conditions, int sortType, int sumType);
    // The number of assets of the walk; 5000 with 0 when it holds none, -1004 without a walk.
    long GetCount(long* count) const;
    // The asset at `index` (from 0) and its year and month records; 5000 past the last asset,
    // -1004 when no walk is ready (before MoveReady or after MoveFinish).
    long Move(long index, StKOTEISHISANINFO* asset, StKOTEINENINFO* year, StKOTEITSUKIINFO* month);
    // Ends the walk; any further Move fails until the next MoveReady.
    long MoveFinish();
    // The depreciation options of the bound data set (zeros when none are stored).
    long GetGenkaOptInfo(StSHISANOPTINFO* out) const;

    // The breakdowns of the lump-sum asset whose identifier (+16 of its record, 16 bytes) the
    // walk handed out, in breakdown order: 0 ready, 5000 none, -1004 without an asset walk or
    // for an identifier the walk does not hold, -1001/-1000 as for MoveReady.
    long MoveReadyIkkatsu(const BYTE* assetId);
    long GetIkkatsuCount(long* count) const;
    // The breakdown at `index` (from 0); 5000 past the last, -1004 without a breakdown walk.
    long MoveIkkatsu(long index, StIKKATSUINFO* breakdown);
    long MoveFinishIkkatsu();
    // The asset-kind master of the bound data set in kind order, in an array from
    // CoTaskMemAlloc that the caller frees with CoTaskMemFree: 0, or 5000 with NULL and 0 when
    // the master is empty; -1004, -1001 and -1000 as for MoveReady.
    long LoadShisanKubunInfo(StSHISANKUBUNINFO** rows, long* count);

private:
    // The register is read as it is walked: only the asset numbers of the walk stay in memory.
    struct Walk;
    std::unique_ptr<Walk> m_walk;
    std::vector<StIKKATSUINFO> m_breakdowns;
    bool m_breakdownsReady = false;
};

namespace books {

// Creates the register's tables (they are new tables: older books simply have no register).
// False with the SQLite message when a statement fails.
bool CreateAssetTables(sqlite3* db, std::string* error);
// The lump-sum breakdowns, the asset-kind master and the stored text orders.
bool CreateAssetExportTables(sqlite3* db, std::string* error);
// The identifier the walk hands out for an asset stored without one.
void MakeAssetId(long dataNo, std::int64_t assetNo, BYTE (&id)[16]);

}  // namespace books
