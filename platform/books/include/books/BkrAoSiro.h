// An individual's statements and saved return: the blue-form statements (general, real estate,
// agriculture) and the white-form statements (general, real estate) line by line, the monthly
// sales and purchases, and the saved parts of the return as records of fixed layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "books/BkrBCore.h"
#include "books/records.h"
#include "win/types.h"

struct sqlite3;

#pragma pack(push, 1)

// One statement line. Amounts are ten-thousandths of a yen; the name is CP932, NUL-terminated.
struct StAOSUMINFO {
    std::int32_t lineNo;    // position of the line in its statement
    std::int32_t itemCode;  // the return's item the line fills
    char name[128];
    std::int64_t opening;  // balance-sheet lines: balance at the start of the year
    std::int64_t amount;   // profit-and-loss or manufacturing amount, or closing balance
    BYTE reserved152[4];
};
static_assert(sizeof(StAOSUMINFO) == 156);
static_assert(offsetof(StAOSUMINFO, itemCode) == 4);
static_assert(offsetof(StAOSUMINFO, name) == 8);
static_assert(offsetof(StAOSUMINFO, opening) == 136);
static_assert(offsetof(StAOSUMINFO, amount) == 144);

// The white-form statements deliver lines of the same layout.
using StSIROSUMINFO = StAOSUMINFO;

// The condition of a blue-form sum; 255 in the first byte asks for the whole year.
struct StAOSUMCONDITION {
    BYTE months;
    BYTE reserved1[15];
};
static_assert(sizeof(StAOSUMCONDITION) == 16);

// Monthly sales (0..11), household consumption (12), miscellaneous income (13), purchases
// (15..26); 14 and 27 are not filled.
struct StAOSUMINFO_TSUKIBETSU {
    std::int64_t amounts[28];
};
static_assert(sizeof(StAOSUMINFO_TSUKIBETSU) == 224);

#pragma pack(pop)

// The saved parts of the return: each pointer a record the library allocates with
// CoTaskMemAlloc at its layout's size (kSavedRecordSizes); the caller frees it.
struct StAOSIROSAVEINFO_IPPAN {
    BYTE* records[7];
};
struct StAOSIROSAVEINFO_FUDOUSAN {
    BYTE* records[8];
};
struct StAOSIROSAVEINFO_NOUGYOU {
    BYTE* records[9];
};

namespace books {

// Parts of the saved return.
enum SavedPart { kSavedGeneral = 0, kSavedRealEstate = 1, kSavedAgriculture = 2 };

// A list inside a saved record whose rows end at the first row with the identifier -1.
struct SavedRowList {
    std::size_t offset = 0;    // first row
    std::size_t rowSize = 0;   // 0: the record holds no such list
    std::size_t idOffset = 0;  // of the 32-bit identifier within a row
    std::size_t rows = 0;      // capacity
};

struct SavedRecordLayout {
    int part;
    int record;
    std::size_t size;
    SavedRowList list;
};

// Every saved record: 7 general, 8 real-estate and 9 agriculture records.
extern const SavedRecordLayout kSavedRecordLayouts[24];
const SavedRecordLayout* FindSavedLayout(int part, int record);

// Creates the statement, monthly and saved-return tables when missing.
bool CreateAoSiroTables(sqlite3* db, std::string* error);

}  // namespace books

// Sum types of the statements.
enum class RuleAoSumType { General = 0, RealEstate = 1, Agriculture = 2 };

// Lines of one form's statements, read from the books by Ready and walked in memory per part.
// Parts: 0 profit and loss, 1 balance-sheet assets, 2 liabilities and capital, 3 manufacturing.
class ClRuleAoSiroBase : public ClRuleBase {
public:
    ~ClRuleAoSiroBase() override = default;

    // The number of lines of a part; 0 with count 0 before Ready. The balance-sheet and
    // manufacturing walks belong to the statement whose profit-and-loss count was taken last.
    long GetCount_PL(int sumType, long* count) {
        m_statement = sumType;
        return Count(sumType, 0, count);
    }
    // The first line of the part, 5000 when it has none; the next line, 5000 after the last. A
    // stored line the record cannot hold answers -1000 where it stands.
    long MoveFirst_PL(int sumType, StAOSUMINFO* out) { return First(sumType, 0, out); }
    long MoveNext_PL(int sumType, StAOSUMINFO* out) { return Next(sumType, 0, out); }

protected:
    explicit ClRuleAoSiroBase(int form) : m_form(form) {}
    // Reads every line of the bound data set's statements of this form.
    long Load();
    long Count(int sumType, int part, long* count) const;
    int m_statement = 0;
    long First(int sumType, int part, StAOSUMINFO* out);
    long Next(int sumType, int part, StAOSUMINFO* out);

private:
    struct Line {
        StAOSUMINFO record;
        std::string bad;  // why the record cannot carry the line; empty when it can
        // The line's key and the rule of the books it breaks, told when the walk reaches the
        // line; empty when it keeps them.
        std::string brokenRow, brokenRule;
    };
    const std::vector<Line>* Lines(int sumType, int part) const;

    int m_form;
    bool m_ready = false;
    std::vector<Line> m_lines[3][4];
    std::size_t m_pos[3][4] = {};
};

class ClRuleAo : public ClRuleAoSiroBase {
public:
    ClRuleAo() : ClRuleAoSiroBase(3) {}
    ~ClRuleAo() override = default;

    long Ready(const StAOSUMCONDITION* condition, int flag);
    long GetCount_BS_Shisan(long* count) const { return Count(m_statement, 1, count); }
    long MoveFirst_BS_Shisan(StAOSUMINFO* out) { return First(m_statement, 1, out); }
    long MoveNext_BS_Shisan(StAOSUMINFO* out) { return Next(m_statement, 1, out); }
    long GetCount_BS_FusaiShihon(long* count) const { return Count(m_statement, 2, count); }
    long MoveFirst_BS_FusaiShihon(StAOSUMINFO* out) { return First(m_statement, 2, out); }
    long MoveNext_BS_FusaiShihon(StAOSUMINFO* out) { return Next(m_statement, 2, out); }
    long GetCount_SeizoGenka(long* count) const { return Count(m_statement, 3, count); }
    long MoveFirst_SeizoGenka(StAOSUMINFO* out) { return First(m_statement, 3, out); }
    long MoveNext_SeizoGenka(StAOSUMINFO* out) { return Next(m_statement, 3, out); }
    // The monthly amounts of the bound data set; entries not stored are 0.
    long GetTsukibetsuUriageShiire(StAOSUMINFO_TSUKIBETSU* out);
};

class ClRuleSiro : public ClRuleAoSiroBase {
public:
    ClRuleSiro() : ClRuleAoSiroBase(4) {}
    ~ClRuleSiro() override = default;
    long Ready(int flag);
};

// The saved parts of the individual's return of the bound data set.
class ClSaveAoSiro : public ClSaveBase {
public:
    ClSaveAoSiro() = default;
    ~ClSaveAoSiro() override = default;

    // Each fills every pointer with a new record (the caller frees them); a record not stored
    // reads as zeros whose row lists are ended. -1000, with no pointer set, when a stored record
    // is larger than its layout or the books cannot be read.
    long GetDataIppan(StAOSIROSAVEINFO_IPPAN* out);
    long GetDataFudousan(StAOSIROSAVEINFO_FUDOUSAN* out);
    long GetDataNougyou(StAOSIROSAVEINFO_NOUGYOU* out);

private:
    long Read(int part, BYTE** records, int count);
};
