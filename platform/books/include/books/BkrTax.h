// The accounting product's consumption-tax return: the totals per tax rate and business type that
// its return rule sums from the journal lines, and the return the user saved with a data set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "books/BkrBCore.h"
#include "books/records.h"

struct sqlite3;

#pragma pack(push, 1)

// The totals of one tax rate in one rate group. Amounts are ten-thousandths of a yen; `amounts`
// holds the 55 amounts from offset 13 (taxable sales, their returns, purchases, imports, bad debts)
// in the order the return lists them.
struct StTAXREPORTRATEINFO {
    std::int32_t rate;  // tenths of a percent: 1000 is 10 %
    BYTE reduced;       // 1: the reduced rate
    BYTE reserved5[8];
    std::int64_t amounts[55];
    BYTE reserved453[28];
    std::int64_t localImportTax;     // +481
    std::int64_t localImportReturn;  // +489
    BYTE reserved497[4];
};
static_assert(sizeof(StTAXREPORTRATEINFO) == 501);
static_assert(offsetof(StTAXREPORTRATEINFO, reduced) == 4);
static_assert(offsetof(StTAXREPORTRATEINFO, amounts) == 13);
static_assert(offsetof(StTAXREPORTRATEINFO, localImportTax) == 481);
static_assert(offsetof(StTAXREPORTRATEINFO, localImportReturn) == 489);

// The taxable sales of one business type at one rate.
struct StTAXREPORTBUSINESSTYPEINFO {
    std::int32_t rate;
    BYTE reduced;
    BYTE businessType;  // 1 to 6
    BYTE reserved6[2];
    std::int64_t salesIncl;   // +8
    std::int64_t salesTax;    // +16
    std::int64_t salesExcl;   // +24
    std::int64_t returnIncl;  // +32
    std::int64_t returnTax;   // +40
    std::int64_t returnExcl;  // +48
    BYTE reserved56[8];
};
static_assert(sizeof(StTAXREPORTBUSINESSTYPEINFO) == 64);
static_assert(offsetof(StTAXREPORTBUSINESSTYPEINFO, businessType) == 5);
static_assert(offsetof(StTAXREPORTBUSINESSTYPEINFO, salesIncl) == 8);
static_assert(offsetof(StTAXREPORTBUSINESSTYPEINFO, returnExcl) == 48);

#pragma pack(pop)

// The saved return of a data set is a byte record of this size; the product fills the bytes it
// does not use with zeros.
constexpr std::size_t kSaveTaxInfoSize = 24576;

// Sums the journal lines of the bound data set into the rate and business-type totals.
class ClRuleShohizeiShinkoku : public ClRuleBase {
public:
    ClRuleShohizeiShinkoku() = default;
    ~ClRuleShohizeiShinkoku() override = default;

    // The highest rate level (tenths of a percent) the target reads; carried with the totals.
    void SetSubstTaxRate(long level) { m_level = level; }
    long SubstTaxRate() const { return m_level; }
    // Adds the lines whose month position meets `window` (item 17) into `rates` (three groups of
    // five records, the rate and reduced flag of each already set) and `types` (six records per
    // rate). The taxation type, the flag and the two settings values are carried. 0, -1003 for a
    // window with an unknown item, -1004 unbound, -1000 when the books cannot be read or a sum
    // leaves 64 bits.
    long SumTax(BYTE taxationType, const StFINDINFO* window, StTAXREPORTRATEINFO* rates,
                StTAXREPORTBUSINESSTYPEINFO* types, int flag, int option, long optionValue);

private:
    long m_level = 1000;
};

// The consumption-tax return the user saved with a data set.
class ClSaveTaxShiryo : public ClSaveBase {
public:
    ClSaveTaxShiryo() = default;
    ~ClSaveTaxShiryo() override = default;

    // Reads the saved return of the bound data set again.
    long RefreshCache();
    // Copies the saved return into `buffer` (kSaveTaxInfoSize bytes), zero-filled beyond what
    // was saved. 5000 when none is saved (the buffer zeroed), -1001 for a saved record longer
    // than kSaveTaxInfoSize (damaged; the buffer zeroed), -1004 unbound, -1000 unreadable books.
    long GetTaxSaveInfo(void* buffer);

private:
    std::string m_saved;
    long m_state = BKR_ERR_NO_OBJECT;
};

namespace books {

// What a tax class means to the return rule: the side it normally stands on (1 debit, 2 credit;
// an amount on the other side counts negative) and where its amounts go in a rate record
// (offsets of the tax-excluded amount, the tax and the tax-included amount, -1 for none), or in
// the business-type records. Classes not in the table are not summed.
struct TaxClassRule {
    int taxClass;
    int normalSide;
    int offsetExcl, offsetTax, offsetIncl;
    int businessTypes;  // 0 none, 1 sales by business type, 2 their returns
};
const TaxClassRule* FindTaxClass(int taxClass);
// The rate index 0..4 (10 %, 8 % reduced, 8 %, 5 %, 3 %) of a rate in percent; -1 for another.
int TaxRateIndex(int ratePercent, bool reduced);

// Creates the tables of the tax marks and of the saved returns (new tables: older books have
// neither). False with the SQLite message when a statement fails.
bool CreateTaxTables(sqlite3* db, std::string* error);

}  // namespace books
