// The SISAN records: one row of the depreciation schedule per asset, as text fields of fixed
// widths, and the figures the register does not deliver ready-made.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "depreciation_link/AssetLoad.h"
#include "frame/figures/Decimal.h"
#include "win/types.h"

namespace depreciation_link {

// The fields in record order; each is written as the element of the same name.
enum SisanField : int {
    SISANMEI,
    SUURYO,
    SUURYOTANI,
    SYUTOKUNENGETU_GENGO,
    SYUTOKUNENGETU_NEN,
    SYUTOKUNENGETU_TUKI,
    SYUTOKUKINGAKU,
    SYOUKYAKUHOSYOUGAKU,
    KISYUTYOUBOKAKAKU,
    SYOUKYAKUKISOKINGAKU,
    SYOUKYAKUHOUHOU,
    SYOUKYAKUMEI,
    KEIKASOTI,
    TAIYOUNENSU,
    SYOUKYAKURITU,
    KAITEISYOUKYAKURITU,
    KAITEISYUTOKUKAGAKU,
    SYOUKYAKUKIKAN,
    CHOUSEIMAESYOUKYAKUGAKU,
    FUTUUSYOUKYAKUHI,
    WARIMASISYOUKYAKUHI,
    JIGYOUSENYUWARIAI,
    HITUYOUKEIHISANNYUUGAKU,
    MISYOUKYAKUZANDAKA,
    TEKIYOU_JYOUDAN,
    TEKIYOU_GEDAN,
    kSisanFieldCount
};

struct SisanFieldDef {
    const char* element;
    std::size_t width;  // bytes including the terminating NUL: a text holds at most width - 1
};

// Element name and width of every field, in record order.
extern const std::array<SisanFieldDef, kSisanFieldCount> kSisanFields;

// One SISAN record: CP932 texts, each within its field's width; an empty text is an empty field.
struct SisanRecord {
    std::array<std::string, kSisanFieldCount> fields;

    const std::string& operator[](SisanField f) const { return fields[f]; }
    std::string& operator[](SisanField f) { return fields[f]; }
};

// In list order; the merged small-amount record, when there is one, is the last.
using SisanList = std::vector<SisanRecord>;

void ClearSisanList(SisanList& list);

// Why a load or conversion failed, composed into the fault's reason and the box's detail.
struct SisanFault {
    enum Kind {
        kNone,
        kLibrary,         // a call of the register failed (code)
        kRoundingMode,    // the data set's rounding mode is not 0, 1 or 2
        kPeriod,          // the fiscal period could not be read
        kLifeOutOfTable,  // a useful life outside the guarantee-rate tables
        kOverflow,        // a figure overflowed the fixed-point amount
        kTooWide,         // a value does not fit its field
    };
    Kind kind = kNone;
    long code = 0;               // kLibrary: the library's answer
    std::size_t assetIndex = 0;  // position of the asset in the asset list
    std::string assetCode;       // CP932
    std::string assetName;       // CP932
    SisanField field = SISANMEI;
    std::string value;  // kTooWide: the text that did not fit (CP932)

    // One line (CP932) for standard error.
    std::string Describe() const;
    // For the user (CP932): the asset's code and name and the field, when the fault is an
    // asset's; empty otherwise.
    std::string AssetText() const;
};

// 1 when the byte at `pos` begins a double-byte character, 2 when it ends one, 0 otherwise; the
// text is scanned from its start.
int GetMbcsByteKind(std::string_view text, std::size_t pos);

// A figure below that overflows the fixed-point amount raises frame::AmountOverflow naming the
// asset and the figure, for the run to answer; it is never a wrong figure. A rounding mode other
// than 0, 1 or 2 answers FALSE with `result` 0.

// The guarantee amount of the declining-balance methods: (cost - compression entry) times the
// guarantee rate of the asset's life, rounded to whole yen. A life of 0 gives 0; a life outside
// the tables answers FALSE.
BOOL CalcGuaranteeAmount(const FixedAssetEntry& entry, frame::_CDecimal& result, int mode);
// The asset's own rate applied to its depreciation base, rounded to whole yen.
BOOL CalcUnadjustedDepreciation(const FixedAssetEntry& entry, frame::_CDecimal& result,
                                long periodStart, int mode);
// The depreciation base of a uniformly depreciated asset.
void CalcUniformDepreciationBase(const FixedAssetEntry& entry, frame::_CDecimal& result);

// Whole yen (half up) of an amount in ten-thousandths into the field; FALSE, leaving the field
// empty, when the text does not fit.
BOOL SetAmountText(long long amount, SisanRecord& record, SisanField field);
BOOL SetDecimalText(frame::_CDecimal value, SisanRecord& record, SisanField field);

}  // namespace depreciation_link
