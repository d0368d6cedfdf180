// The income-tax return exchange file: REPORT with SYSTEM, BASIC and DATA, and inside DATA the
// statement of the chosen income kind (business, other, real estate or agriculture) from the
// collected statement lines, the monthly amounts and the saved parts of the return.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "books/BkrAoSiro.h"
#include "books/records.h"
#include "frame/Decimal.h"
#include "frame/Indicator.h"
#include "frame/XMLWriter.h"

namespace income_tax {

using frame::ClIndicator;

// One collected statement line and the part of the statement it came from (0 profit and loss,
// 1 assets, 2 liabilities and capital, 3 manufacturing cost).
struct ItemRecord {
    StAOSUMINFO line{};
    int part = 0;
};
using ItemList = std::vector<ItemRecord>;

constexpr int kWarningFlagCount = 13;
using WarningFlags = std::array<int, kWarningFlagCount>;
// Incomes of the other statements: [1] business, [4] agriculture, before the blue-form deduction.
using IncomeFigures = std::array<long long, 8>;

// The saved parts of the return as the library handed them out.
struct SavedBlocks {
    StAOSIROSAVEINFO_IPPAN general{};
    StAOSIROSAVEINFO_FUDOUSAN realEstate{};
    StAOSIROSAVEINFO_NOUGYOU agriculture{};
};

// A row of a profit-and-loss or manufacturing table.
struct PLItem {
    const char* name;
    int code;
    int named;  // 1: the item's name precedes it as name + "_KAMOKU"
};

// A row of a balance-sheet table.
struct BSItem {
    std::string name;
    char kind;  // 0 opening balance, 1 closing balance, 3 item name
    int code;
    int named;
};

enum class PLTable {
    BusinessBlue,
    BusinessWhite,
    Manufacturing,
    RealEstateBlue,
    RealEstateWhite,
    Agriculture,
};
enum class BSTable { Business, RealEstate, Agriculture };

const std::vector<PLItem>& GetPLTable(PLTable table);
const std::vector<BSItem>& GetBSTable(BSTable table);
// The 28 elements of the monthly sales and purchases.
extern const char* const kMonthlyNames[28];

// Value rules of the sections.
std::string RowYenText(long long tenThousandths);
std::string CountText(long long value);
std::string RoundedYenText(frame::_CDecimal amount);
// The amount with `decimals` places, rounded half up; empty for zero.
std::string AreaText(long long tenThousandths, int decimals);
// Writes the text of the amount with `decimals` places into `destination` when it is shorter
// than `maximum`; otherwise the destination keeps what it held.
void FormatAmountText(long long tenThousandths, char* destination, std::size_t maximum,
                      int decimals);
// The name without its blanks; empty for an empty name.
std::string CleanAccountName(std::string_view name);
// At most `width` bytes of `source`, cut on a character boundary.
std::string CutDbcsText(std::string_view source, std::size_t width);

// The special-circumstances text cut into lines of at most `width` bytes: at CR LF, at the end,
// or at the width (never inside a character; a line that fills the width exactly where a line
// break or the end follows ends there). `overflow` tells that more lines followed than `count`.
struct TextLines {
    std::vector<std::string> lines;
    bool overflow = false;
};
TextLines CutSpecialLines(std::string_view text, std::size_t width, std::size_t count);

// A quantity: digits only, written without leading zeros; empty for zero. A character other
// than a digit writes it empty and sets `invalid`; a value above 9,999,999 sets `overLimit`.
std::string QuantityText(std::string_view text, bool* invalid, bool* overLimit);

class ClOutPutXML {
public:
    ClOutPutXML() = default;
    virtual ~ClOutPutXML();

    // The writer's share of the progress dialog, which may have no dialog.
    void SetProgress(const frame::ProgressRange& progress) { m_progress = progress; }
    void SetItemList(const ItemList* items) { m_items = items; }
    void SetMonthly(const StAOSUMINFO_TSUKIBETSU* monthly) { m_monthly = monthly; }
    void SetBlocks(const SavedBlocks* blocks) { m_blocks = blocks; }
    void SetIncomeFigures(const IncomeFigures* figures) { m_figures = figures; }
    void SetWarningFlags(WarningFlags* flags) { m_flags = flags; }
    void SetIncomeKind(short kind) { m_incomeKind = kind; }

    // Writes the whole file; only a complete file replaces the target. FALSE when anything
    // failed, and then the target is as it was.
    BOOL OutputXml(const char* path, unsigned short functionId, const StDATAINFO* data);

    BOOL OutputData(frame::ClXMLWriter* writer, const StDATAINFO* data);
    BOOL OutputIppan(frame::ClXMLWriter* writer, const StDATAINFO* data);
    BOOL OutputFudousan(frame::ClXMLWriter* writer, const StDATAINFO* data);
    BOOL OutputNougyou(frame::ClXMLWriter* writer, const StDATAINFO* data);
    BOOL OutputPLItems(frame::ClXMLWriter* writer, const std::vector<PLItem>& table);
    BOOL OutputBSItems(frame::ClXMLWriter* writer, const std::vector<BSItem>& table);

    // The first line with the item code, or a line of zeros.
    StAOSUMINFO FindItem(int code) const;

private:
    void Flag(int index);
    // The record of a saved part; null when it was not handed out.
    const BYTE* Saved(int part, int record) const;
    // The amount of the profit-and-loss line `lineNo` at its own position in the list; false
    // when the list holds no such line there.
    bool DeductionBase(int lineNo, long long* amount) const;
    BOOL OutputTokusyuJijou(frame::ClXMLWriter* writer, const BYTE* record, std::size_t width,
                            std::size_t count, bool flag);
    BOOL OutputAoiroKoujo(frame::ClXMLWriter* writer, const StDATAINFO* data, bool agriculture);

    frame::ProgressRange m_progress;
    const ItemList* m_items = nullptr;
    const StAOSUMINFO_TSUKIBETSU* m_monthly = nullptr;
    const SavedBlocks* m_blocks = nullptr;
    const IncomeFigures* m_figures = nullptr;
    WarningFlags* m_flags = nullptr;
    short m_incomeKind = 0;
};

}  // namespace income_tax
