// Writes a new home with its books.db: the folders, the schema and the rows the tools insert.
// Text handed in is UTF-8, as the books keep it; amounts are ten-thousandths of a yen.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tools {

// Yen to the ten-thousandths the books store.
constexpr std::int64_t Yen(std::int64_t yen) {
    return yen * 10000;
}

// UTF-8 text of a u8 literal.
inline const char* U(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

struct DataSetRow {
    int dataNo;
    std::string companyName;
    int periodStart, periodEnd;
    int manufacturingCost = 0, interimClosing = 0, form = 0, companiesAct = 0, businessKind = 0;
    int taxationType = 2, taxRounding = 0, deductionMethod = 0, mainBusinessType = 0;
    int taxInclusive = 0;
    int taxPaidCode = 0, taxReceivedCode = 0;
};

struct AccountRow {
    int code;  // account * 10000 + sub-account
    int seq;
    std::string formalName;
    std::string secondName;
    int kind;  // 0 account, 1 sub-account, 2 group or total line
    int side;  // 1 debit, 2 credit
    std::uint32_t classCode;
};

// A row of a chart of accounts: an account, a sub-account, or (without a name) a line of the
// classification hierarchy.
struct ChartRow {
    int account;
    int sub;
    const char8_t* name;  // nullptr: a line of the classification hierarchy
    int side;             // 1 debit, 2 credit
    std::uint32_t classCode;
};

// A row of the fixed-asset register; amounts are ten-thousandths, rates thousandths, the
// business ratio hundredths of a percent. What is not given keeps the register's default.
struct FixedAssetRow {
    int assetNo = 0;
    std::string code = {}, name = {}, quantity = {}, memo = {};  // UTF-8
    // A straight-line asset of ten years unless a fixture says otherwise, as the register keeps
    // every asset under a method of the product.
    int kind = 0, method = 6, life = 10, rate = 0;
    std::int64_t cost = 0, compression = 0, opening = 0, base = 0, closing = 0, accumulated = 0;
    int acquired = 0, service = 0;
    int retirementKind = 0, retired = 0;
    int ratio = 10000, months = 12, category = 1, uniform = 0;
    int limitEntered = 0;
    std::int64_t limitValue = 0, revisedCost = 0;
    int inherited = 0;
    std::int64_t inheritedValue = 0;
    std::int64_t depreciation = 0, special = 0, increased = 0, expense = 0;
    int sgaShare = 0;
    std::int64_t sgaAmount = 0, manufacturingAmount = 0;
};

// A register row from a demo table's row, whose amounts are in yen and whose fields carry the
// register's names (name, quantity, kind, method, life, rate, cost, opening, base, closing,
// acquired, service, revisedCost, depreciation).
template <class YenAsset>
FixedAssetRow AssetInYen(int assetNo, const YenAsset& a) {
    FixedAssetRow r;
    r.assetNo = assetNo;
    r.name = U(a.name);
    r.quantity = U(a.quantity);
    r.kind = a.kind;
    r.method = a.method;
    r.life = a.life;
    r.rate = a.rate;
    r.cost = Yen(a.cost);
    r.opening = Yen(a.opening);
    r.base = Yen(a.base);
    r.closing = Yen(a.closing);
    r.acquired = a.acquired;
    r.service = a.service;
    r.revisedCost = Yen(a.revisedCost);
    r.depreciation = Yen(a.depreciation);
    return r;
}

struct JournalSide {
    int code = 0;
    int dept = 0;
    std::int64_t amount = 0;  // tax included
    std::int64_t tax = 0;
    int taxClass = 0, rate = 0, businessType = 0;
    int reduced = 0;    // 1: the reduced rate
    int noInvoice = 0;  // 1: no invoice, 80 % deductible; 2: 50 %
};

class BookWriter {
public:
    BookWriter() = default;
    ~BookWriter();
    BookWriter(const BookWriter&) = delete;
    BookWriter& operator=(const BookWriter&) = delete;

    // Makes the home's folders and a new books.db beside the old one; Commit replaces the old
    // file, so a failed build leaves what was there.
    bool Create(const std::string& home, std::string* error);
    bool Commit(std::string* error);
    // Writes each row at once, without a transaction, into books the caller opened and keeps
    // open, so that they can be read between rows.
    void Attach(sqlite3* db);
    void Detach();

    void Exec(const char* sql);
    void Setting(std::string_view key, std::string_view value);
    void DataSet(const DataSetRow& row);
    void User(std::string_view userId, std::string_view name, int firstNo, int selectedNo);
    void Account(int dataNo, const AccountRow& row);
    // A group or total line named from the classification hierarchy.
    void Line(int dataNo, int code, int seq, std::uint32_t classCode);
    // A whole chart, its rows numbered in order.
    template <class Rows>
    void Chart(int dataNo, const Rows& rows) {
        int seq = 0;
        for (const ChartRow& r : rows) {
            const int code = r.account * 10000 + r.sub;
            if (r.name == nullptr) {
                Line(dataNo, code, ++seq, r.classCode);
            } else {
                Account(dataNo,
                        {code, ++seq, U(r.name), "", r.sub != 0 ? 1 : 0, r.side, r.classCode});
            }
        }
    }
    // Marks an account or sub-account as one the books do not use (`hidden`).
    void Hide(int dataNo, int code);
    // The short name the account totals carry (+69), where it differs from the formal name.
    void ShortName(int dataNo, int code, std::string_view name);
    void Department(int dataNo, int code, std::string_view name, int parent, int kind,
                    int incomeCategory);
    void Opening(int dataNo, int code, std::int64_t debit, std::int64_t credit);
    void Journal(int dataNo, int txn, int line, int date, int monthPos, const JournalSide& debit,
                 const JournalSide& credit, std::string_view description);
    // Marks every line of a transaction with the entry's compound code (0x12 several credit
    // lines, 0x21 several debit lines, 0x22 several on both sides).
    void Compound(int dataNo, int txn, int code);
    // An asset of the register; its kind's row of the product's asset-kind master is written
    // with it where the data set has none, as the product's register always has one.
    void FixedAsset(int dataNo, const FixedAssetRow& row);
    // The product's asset-kind master, kinds 1 to 11, for a data set (rows it has already stay).
    void AssetKinds(int dataNo);
    // A saved financial-statement text: 0 general settings, 100 notes settings, 1000 notes.
    void SavedStatement(int dataNo, int kind, std::string_view text);

    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }

private:
    void Check(int rc, sqlite3_stmt* stmt);
    // An update that named no account of the chart is an error of the caller.
    void NoteMissingAccount(int code);

    sqlite3* m_db = nullptr;
    bool m_owned = false;
    std::string m_home, m_tmpPath;
    std::string m_error;
    sqlite3_stmt* m_journal = nullptr;
};

}  // namespace tools
