// The schema of the books: the core tables, its version, the hierarchy of total lines, and the
// making of every part in turn (assets, the tax return, the utility library's, an individual's
// statements). The condition of its index of lines breaking a tax rule is the rules room's.
#include <sqlite3.h>

#include <string>

#include "books/BkrAoSiro.h"
#include "books/BkrAsset.h"
#include "books/BkrBCoreCards.h"
#include "books/BkrTax.h"
#include "books/Vocabulary.h"
#include "books/home.h"
#include "rules.h"

namespace books {

namespace {

// Amounts are ten-thousandths of a yen unless a column says otherwise; text is UTF-8.
constexpr const char* kSchema = R"SQL(
CREATE TABLE product_settings(
  key   TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE data_sets(
  data_no            INTEGER PRIMARY KEY,
  data_id            BLOB NOT NULL UNIQUE CHECK(length(data_id) = 16),
  group_id           INTEGER NOT NULL DEFAULT 0,
  company_name       TEXT NOT NULL,
  period_start       INTEGER NOT NULL,
  period_end         INTEGER NOT NULL,
  closing_day        INTEGER NOT NULL DEFAULT 31,
  manufacturing_cost INTEGER NOT NULL DEFAULT 0,
  interim_closing    INTEGER NOT NULL DEFAULT 0,
  intro_month        INTEGER NOT NULL DEFAULT 0,
  era_calendar       INTEGER NOT NULL DEFAULT 0,
  form               INTEGER NOT NULL DEFAULT 0,
  companies_act      INTEGER NOT NULL DEFAULT 0,
  depreciation_option INTEGER NOT NULL DEFAULT 0,
  business_kind      INTEGER NOT NULL DEFAULT 0,
  db_key             INTEGER NOT NULL DEFAULT 0,
  rounding           INTEGER NOT NULL DEFAULT 0,
  extension          BLOB,
  taxation_type      INTEGER NOT NULL DEFAULT 2,
  tax_rounding       INTEGER NOT NULL DEFAULT 0,
  deduction_method   INTEGER NOT NULL DEFAULT 0,
  main_business_type INTEGER NOT NULL DEFAULT 0,
  tax_inclusive      INTEGER NOT NULL DEFAULT 0,
  tax_paid_code      INTEGER NOT NULL DEFAULT 0,
  tax_received_code  INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE users(
  user_id          TEXT PRIMARY KEY,
  name             TEXT NOT NULL DEFAULT '',
  first_data_no    INTEGER NOT NULL DEFAULT 0,
  selected_data_no INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE accounts(
  data_no      INTEGER NOT NULL REFERENCES data_sets(data_no),
  code         INTEGER NOT NULL CHECK(code > 0 AND code < 100000000),
  seq          INTEGER NOT NULL DEFAULT 0,
  formal_name  TEXT NOT NULL,
  name         TEXT NOT NULL DEFAULT '',
  second_name  TEXT NOT NULL DEFAULT '',
  kind         INTEGER NOT NULL DEFAULT 0 CHECK(kind IN (0, 1, 2)),
  side         INTEGER NOT NULL CHECK(side IN (1, 2)),
  class_code   INTEGER NOT NULL CHECK(class_code BETWEEN 0 AND 4294967295),
  hidden       INTEGER NOT NULL DEFAULT 0,
  special      INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(data_no, code)
) WITHOUT ROWID;
CREATE TABLE departments(
  data_no         INTEGER NOT NULL REFERENCES data_sets(data_no),
  code            INTEGER NOT NULL CHECK(code > 0),
  seq             INTEGER NOT NULL DEFAULT 0,
  name            TEXT NOT NULL,
  parent_code     INTEGER NOT NULL DEFAULT 0,
  kind            INTEGER NOT NULL DEFAULT 0,
  income_category INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(data_no, code)
) WITHOUT ROWID;
CREATE TABLE journal_lines(
  data_no            INTEGER NOT NULL REFERENCES data_sets(data_no),
  txn_no             INTEGER NOT NULL,
  line_no            INTEGER NOT NULL,
  entry_date         INTEGER NOT NULL,
  month_pos          INTEGER NOT NULL CHECK(month_pos BETWEEN 1 AND 12 OR month_pos IN (15, 18)),
  debit_code         INTEGER NOT NULL DEFAULT 0,
  debit_dept         INTEGER NOT NULL DEFAULT 0,
  debit_amount       INTEGER NOT NULL DEFAULT 0,
  debit_tax          INTEGER NOT NULL DEFAULT 0,
  debit_tax_class    INTEGER NOT NULL DEFAULT 0,
  debit_tax_rate     INTEGER NOT NULL DEFAULT 0,
  debit_business_type INTEGER NOT NULL DEFAULT 0,
  credit_code        INTEGER NOT NULL DEFAULT 0,
  credit_dept        INTEGER NOT NULL DEFAULT 0,
  credit_amount      INTEGER NOT NULL DEFAULT 0,
  credit_tax         INTEGER NOT NULL DEFAULT 0,
  credit_tax_class   INTEGER NOT NULL DEFAULT 0,
  credit_tax_rate    INTEGER NOT NULL DEFAULT 0,
  credit_business_type INTEGER NOT NULL DEFAULT 0,
  compound_code      INTEGER NOT NULL DEFAULT 0,
  description        TEXT NOT NULL DEFAULT '',
  PRIMARY KEY(data_no, txn_no, line_no)
);
CREATE INDEX journal_lines_debit
  ON journal_lines(data_no, debit_code, month_pos, debit_amount, debit_tax);
CREATE INDEX journal_lines_credit
  ON journal_lines(data_no, credit_code, month_pos, credit_amount, credit_tax);
CREATE INDEX journal_lines_month
  ON journal_lines(data_no, month_pos, entry_date);
CREATE TABLE opening_balances(
  data_no       INTEGER NOT NULL REFERENCES data_sets(data_no),
  code          INTEGER NOT NULL,
  dept_code     INTEGER NOT NULL DEFAULT 0,
  debit_amount  INTEGER NOT NULL DEFAULT 0,
  credit_amount INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(data_no, code, dept_code)
) WITHOUT ROWID;
CREATE TABLE eras(
  start_date INTEGER PRIMARY KEY,
  name       TEXT NOT NULL,
  letter     TEXT NOT NULL
);
CREATE TABLE saved_statements(
  data_no INTEGER NOT NULL REFERENCES data_sets(data_no),
  kind    INTEGER NOT NULL CHECK(kind IN (0, 100, 1000)),
  content TEXT NOT NULL,
  PRIMARY KEY(data_no, kind)
) WITHOUT ROWID;
)SQL";

// The lines whose tax breaks a rule of its side (a tax on a class that bears none, a tax outside
// its amount), so that the account totals, which read no tax classes, find them by a seek.
#define LINE_TAX_FAULTS                                              \
    LINK_TAX_FREE("debit")                                           \
    " OR\n    " LINK_TAX_FREE("credit") " OR\n    " LINK_TAX_BEYOND( \
        "debit") " OR\n    " LINK_TAX_BEYOND("credit")

// The eras every home needs, in UTF-8 whatever the narrow literals are compiled to.
constexpr const char8_t* kEras =
    u8R"SQL(
INSERT INTO eras VALUES
  (18681023, '明治', 'M'), (19120730, '大正', 'T'), (19261225, '昭和', 'S'),
  (19890108, '平成', 'H'), (20190501, '令和', 'R');
)SQL";

}  // namespace

// The fault condition is exported as text on its own so that a query can repeat the index's WHERE
// clause exactly. SQLite uses a partial index only when the query's WHERE implies the index's
// condition, so both must be built from the same LINE_TAX_FAULTS text.
extern const char* const kLineTaxFaults = LINE_TAX_FAULTS;
// The partial index holds only the lines that break a tax rule, keyed by data set, so it stays
// small. Its statement has no trailing semicolon, and CreateSchema adds one when it joins the
// statement after kSchema.
extern const char* const kLineTaxFaultsIndex =
    "CREATE INDEX journal_lines_tax_faults\n  ON journal_lines(data_no) WHERE\n   "
    " " LINE_TAX_FAULTS;

// Builds one script made of BEGIN, the core tables, the tax-fault index, the eras, the
// user_version stamp and COMMIT, so that these appear together or not at all. The core tables use
// plain CREATE TABLE, so calling this on a home that already has them fails at the first
// statement. The remaining parts run afterwards, outside that transaction.
bool CreateSchema(sqlite3* db, std::string* error) {
    char* message = nullptr;
    // kEras is char8_t text, so it is cast to char to join the std::string; the bytes stay UTF-8.
    // The version is set in the same script before COMMIT, next to the tables it describes.
    std::string sql = std::string("BEGIN;") + kSchema + kLineTaxFaultsIndex + ";" +
                      reinterpret_cast<const char*>(kEras) +
                      "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";COMMIT;";
    // sqlite3_exec runs the statements in order and stops at the first one that fails, which can
    // leave the transaction from BEGIN still open.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        if (error != nullptr) *error = message != nullptr ? message : "unknown error";
        // The message is copied before it is freed; a null message falls back to fixed text.
        sqlite3_free(message);
        // The rollback undoes whatever ran after BEGIN. Its result is ignored because there may be
        // no open transaction, for example when BEGIN itself failed.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    // The parts run in this fixed order, and the first one that fails stops the rest. Parts made
    // before it stay in place alongside the committed core, and error holds the failing part's
    // message.
    if (!CreateAssetTables(db, error)) return false;
    if (!CreateAssetExportTables(db, error)) return false;
    if (!CreateTaxTables(db, error)) return false;
    if (!CreateUtilityTables(db, error)) return false;
    if (!CreateAoSiroTables(db, error)) return false;
    // The mistyped indexes come last, and their result becomes CreateSchema's result.
    return CreateMistypedIndexes(db, error);
}

namespace {

// Each array lists the class codes one total line sums over, each paired with a flag. The flag is
// false everywhere except the brought-forward entries, and most lines have their own class as
// their only member.
constexpr LineMember kAssets[] = {{books::cls::kAssets, false}};
constexpr LineMember kCurrentAssets[] = {{books::cls::kCurrentAssets, false}};
constexpr LineMember kNoncurrent[] = {{books::cls::kNoncurrentAssets, false}};
constexpr LineMember kTangible[] = {{books::cls::kTangibleAssets, false}};
constexpr LineMember kIntangible[] = {{books::cls::kIntangibleAssets, false}};
constexpr LineMember kInvestments[] = {{books::cls::kInvestments, false}};
constexpr LineMember kDeferred[] = {{books::cls::kDeferredAssets, false}};
constexpr LineMember kLiabilities[] = {{books::cls::kLiabilities, false}};
constexpr LineMember kCurrentLiabilities[] = {{books::cls::kCurrentLiabilities, false}};
constexpr LineMember kNoncurrentLiabilities[] = {{books::cls::kNoncurrentLiabilities, false}};
// The year's profit belongs to net assets until the books are closed.
constexpr LineMember kNetAssets[] = {{books::cls::kNetAssets, false},
                                     {books::cls::kIncomeStatement, false},
                                     {books::cls::kManufacturingCost, false}};
// This repeats kNetAssets' three members after liabilities, so the total is liabilities plus the
// same net-assets figure, the year's profit and manufacturing costs included.
constexpr LineMember kLiabilitiesNetAssets[] = {{books::cls::kLiabilities, false},
                                                {books::cls::kNetAssets, false},
                                                {books::cls::kIncomeStatement, false},
                                                {books::cls::kManufacturingCost, false}};
// Sales has one member, its own class.
constexpr LineMember kSales[] = {{books::cls::kNetSales, false}};
// Manufacturing costs reach cost of sales as the cost of finished goods.
constexpr LineMember kCostOfSales[] = {{books::cls::kCostOfSales, false},
                                       {books::cls::kManufacturingCost, false}};
// Purchases and the cost of finished goods are single figures, each drawn from one class.
constexpr LineMember kPurchases[] = {{books::cls::kPurchases, false}};
constexpr LineMember kCostFinishedGoods[] = {{books::cls::kManufacturingCost, false}};
// Gross profit spans sales, cost of sales and manufacturing cost, which are the same classes that
// kSales and kCostOfSales cover between them.
constexpr LineMember kGrossProfit[] = {{books::cls::kNetSales, false},
                                       {books::cls::kCostOfSales, false},
                                       {books::cls::kManufacturingCost, false}};
constexpr LineMember kSga[] = {{books::cls::kSellingAdmin, false}};
// Operating, ordinary, pre-tax and net income each list kManufacturingCost beside their own class,
// so manufacturing costs count in every profit line, as they do in gross profit.
constexpr LineMember kOperatingIncome[] = {{books::cls::kOperatingIncome, false},
                                           {books::cls::kManufacturingCost, false}};
constexpr LineMember kNonOperatingIncome[] = {{books::cls::kNonOperatingIncome, false}};
constexpr LineMember kNonOperatingExpenses[] = {{books::cls::kNonOperatingExpenses, false}};
constexpr LineMember kOrdinaryIncome[] = {{books::cls::kOrdinaryIncome, false},
                                          {books::cls::kManufacturingCost, false}};
constexpr LineMember kExtraordinaryIncome[] = {{books::cls::kExtraordinaryIncome, false}};
constexpr LineMember kExtraordinaryLoss[] = {{books::cls::kExtraordinaryLoss, false}};
// Income before tax takes kExtraordinary as a single member rather than listing
// kExtraordinaryIncome and kExtraordinaryLoss separately.
constexpr LineMember kIncomeBeforeTax[] = {{books::cls::kOrdinaryIncome, false},
                                           {books::cls::kExtraordinary, false},
                                           {books::cls::kManufacturingCost, false}};
// Net income is the whole income statement plus manufacturing cost, the same pair that kNetAssets
// carries for the open year.
constexpr LineMember kNetIncome[] = {{books::cls::kIncomeStatement, false},
                                     {books::cls::kManufacturingCost, false}};
// Retained earnings brought forward: the brought-forward slot of the balance-sheet account.
constexpr LineMember kBroughtForward[] = {{books::cls::kBroughtForward, true}};
// Unappropriated profit joins net income's two members with the flagged brought-forward member.
constexpr LineMember kUnappropriated[] = {{books::cls::kIncomeStatement, false},
                                          {books::cls::kManufacturingCost, false},
                                          {books::cls::kBroughtForward, true}};
// Each of the four cost lines sums only its own class.
constexpr LineMember kMaterial[] = {{books::cls::kMaterialCost, false}};
constexpr LineMember kLabor[] = {{books::cls::kLaborCost, false}};
constexpr LineMember kSubcontract[] = {{books::cls::kSubcontractCost, false}};
constexpr LineMember kOverhead[] = {{books::cls::kOverheadExpenses, false}};
// Total production cost sums the four cost classes. The subtotal below adds opening work in
// process, and closing work in process stands as a separate line.
constexpr LineMember kProductionCost[] = {{books::cls::kMaterialCost, false},
                                          {books::cls::kLaborCost, false},
                                          {books::cls::kSubcontractCost, false},
                                          {books::cls::kOverheadExpenses, false}};
constexpr LineMember kWipBeginning[] = {{books::cls::kWorkInProcessBeginning, false}};
constexpr LineMember kProductionSubtotal[] = {{books::cls::kMaterialCost, false},
                                              {books::cls::kLaborCost, false},
                                              {books::cls::kSubcontractCost, false},
                                              {books::cls::kOverheadExpenses, false},
                                              {books::cls::kWorkInProcessBeginning, false}};
constexpr LineMember kWipClosing[] = {{books::cls::kWorkInProcessClosing, false}};

// Each row gives the class code it answers to, a side of 1 or 2, a heading, the label printed at
// its total, and its members. The rows run through the balance sheet, then the income statement,
// then manufacturing cost. When a line is a single figure rather than a section, its heading and
// its total label are the same text.
constexpr TotalLineDef kTotalLines[] = {
    {books::cls::kAssets, 1, "資産の部", "資産合計", kAssets},
    {books::cls::kCurrentAssets, 1, "流動資産", "流動資産合計", kCurrentAssets},
    {books::cls::kNoncurrentAssets, 1, "固定資産", "固定資産合計", kNoncurrent},
    {books::cls::kTangibleAssets, 1, "有形固定資産", "有形固定資産合計", kTangible},
    {books::cls::kIntangibleAssets, 1, "無形固定資産", "無形固定資産合計", kIntangible},
    {books::cls::kInvestments, 1, "投資その他の資産", "投資その他の資産合計", kInvestments},
    {books::cls::kDeferredAssets, 1, "繰延資産", "繰延資産合計", kDeferred},
    {books::cls::kLiabilities, 2, "負債の部", "負債合計", kLiabilities},
    {books::cls::kCurrentLiabilities, 2, "流動負債", "流動負債合計", kCurrentLiabilities},
    {books::cls::kNoncurrentLiabilities, 2, "固定負債", "固定負債合計", kNoncurrentLiabilities},
    {books::cls::kNetAssets, 2, "純資産の部", "純資産合計", kNetAssets},
    {books::cls::kLiabilitiesAndNetAssets, 2, "負債・純資産合計", "負債・純資産合計",
     kLiabilitiesNetAssets},
    {books::cls::kNetSales, 2, "売上高", "売上高合計", kSales},
    {books::cls::kCostOfSales, 1, "売上原価", "売上原価合計", kCostOfSales},
    {books::cls::kPurchases, 1, "当期商品仕入高", "当期商品仕入高", kPurchases},
    {books::cls::kCostFinishedGoods, 1, "当期製品製造原価", "当期製品製造原価", kCostFinishedGoods},
    {books::cls::kGrossProfit, 2, "売上総利益", "売上総利益", kGrossProfit},
    {books::cls::kSellingAdmin, 1, "販売費及び一般管理費", "販売費及び一般管理費合計", kSga},
    {books::cls::kOperatingIncome, 2, "営業利益", "営業利益", kOperatingIncome},
    {books::cls::kNonOperatingIncome, 2, "営業外収益", "営業外収益合計", kNonOperatingIncome},
    {books::cls::kNonOperatingExpenses, 1, "営業外費用", "営業外費用合計", kNonOperatingExpenses},
    {books::cls::kOrdinaryIncome, 2, "経常利益", "経常利益", kOrdinaryIncome},
    {books::cls::kExtraordinaryIncome, 2, "特別利益", "特別利益合計", kExtraordinaryIncome},
    {books::cls::kExtraordinaryLoss, 1, "特別損失", "特別損失合計", kExtraordinaryLoss},
    {books::cls::kIncomeBeforeTaxes, 2, "税引前当期純利益", "税引前当期純利益", kIncomeBeforeTax},
    {books::cls::kNetIncome, 2, "当期純利益", "当期純利益", kNetIncome},
    {books::cls::kProfitBroughtForward, 2, "前期繰越利益", "前期繰越利益", kBroughtForward},
    {books::cls::kUnappropriatedProfit, 2, "当期未処分利益", "当期未処分利益", kUnappropriated},
    {books::cls::kMaterialCost, 1, "材料費", "材料費合計", kMaterial},
    {books::cls::kLaborCost, 1, "労務費", "労務費合計", kLabor},
    {books::cls::kSubcontractCost, 1, "外注加工費", "外注加工費合計", kSubcontract},
    {books::cls::kOverheadExpenses, 1, "製造経費", "製造経費合計", kOverhead},
    {books::cls::kProductionCostUtilized, 1, "当期総製造費用", "当期総製造費用", kProductionCost},
    {books::cls::kWorkInProcessBeginning, 1, "期首仕掛品棚卸高", "期首仕掛品棚卸高", kWipBeginning},
    {books::cls::kManufacturingSubtotal, 1, "合計", "合計", kProductionSubtotal},
    {books::cls::kWorkInProcessClosing, 2, "期末仕掛品棚卸高", "期末仕掛品棚卸高", kWipClosing},
};

}  // namespace

// The span views the static table, so it stays valid for the life of the program and needs no
// copy.
std::span<const TotalLineDef> TotalLines() {
    return kTotalLines;
}

// Scans the rows linearly and returns the first row whose class code matches, or nullptr when none
// does. Any later row carrying the same code could never be found, so each code must appear only
// once.
const TotalLineDef* FindTotalLine(std::uint32_t classCode) {
    for (const TotalLineDef& line : kTotalLines) {
        if (line.classCode == classCode) return &line;
    }
    return nullptr;
}

}  // namespace books
