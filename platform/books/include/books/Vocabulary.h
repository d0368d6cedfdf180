// The accounting product's numbers by name: the results of its library calls, the kinds of its
// set objects, the classification codes of its statements' lines, the form of a data set, the
// taxation types, the kinds of data set a program works on, the past-results mark and the two
// halves of an account code.
#pragma once

#include <cstdint>

// Result codes of the library calls.
constexpr long BKR_OK = 0;
constexpr long BKR_NO_RECORD = 5000;  // a walk's end, or nothing stored
constexpr long BKR_ERR_IO = -1000;
constexpr long BKR_ERR_FAILED = -1001;
constexpr long BKR_ERR_ARGUMENT = -1003;
constexpr long BKR_ERR_NO_OBJECT = -1004;

namespace books {

// The kinds `GetSetObject` takes.
enum class SetKind : int {
    Kamoku = 1,         // accounts
    Bumon = 2,          // departments
    Shohizei = 4,       // consumption-tax settings
    Data = 5,           // data sets
    Tekiyo = 6,         // descriptions
    Gengo = 13,         // eras
    KensakuCardS = 19,  // search cards, screen list
    KensakuCardM = 20,  // search cards, conditions
    SCR = 24,           // screens
    HojTekiyo = 27,     // auxiliary descriptions
};

// Classification codes: a class's set bits include those of the class above it.
namespace cls {
constexpr std::uint32_t kBalanceSheet = 0x80000000;
constexpr std::uint32_t kIncomeStatement = 0x40000000;
constexpr std::uint32_t kManufacturingCost = 0x20000000;
constexpr std::uint32_t kAssets = 0x80800000;
constexpr std::uint32_t kCurrentAssetsSecond = 0x80800008;  // current assets under a second code
constexpr std::uint32_t kCurrentAssets = 0x80880000;
constexpr std::uint32_t kCashAndDeposits = 0x80888000;
constexpr std::uint32_t kReceivables = 0x80884000;
constexpr std::uint32_t kSecurities = 0x80882000;
constexpr std::uint32_t kInventories = 0x80881000;
constexpr std::uint32_t kOtherCurrentAssets = 0x80880800;
constexpr std::uint32_t kTaxPaid = 0x80880810;  // the account that collects consumption tax paid
constexpr std::uint32_t kNoncurrentAssets = 0x80840000;
// Non-current accounts in none of the three sub-groups.
constexpr std::uint32_t kNoncurrentUnclassified = 0x80840008;
constexpr std::uint32_t kNoncurrentUnclassifiedSecond = 0x80840004;
constexpr std::uint32_t kTangibleAssets = 0x80848000;
constexpr std::uint32_t kIntangibleAssets = 0x80844000;
constexpr std::uint32_t kInvestments = 0x80842000;
constexpr std::uint32_t kDeferredAssets = 0x80820000;
constexpr std::uint32_t kLiabilities = 0x80400000;
constexpr std::uint32_t kCurrentLiabilities = 0x80480000;
constexpr std::uint32_t kTaxReceived = 0x80484010;  // the account that collects consumption tax
constexpr std::uint32_t kNoncurrentLiabilities = 0x80440000;
constexpr std::uint32_t kNetAssets = 0x80200000;
constexpr std::uint32_t kShareholdersEquity = 0x80280000;
constexpr std::uint32_t kCapitalStock = 0x80288000;  // also under the next two codes
constexpr std::uint32_t kCapitalStockSecond = 0x80288040;
constexpr std::uint32_t kCapitalStockThird = 0x80288020;
constexpr std::uint32_t kCapitalReserve = 0x80282080;
constexpr std::uint32_t kOtherCapitalSurplus = 0x80282040;
constexpr std::uint32_t kEarnedReserve = 0x80281080;
constexpr std::uint32_t kVoluntaryReserves = 0x80281040;  // the general reserve among them
constexpr std::uint32_t kRetainedEarningsAccount = 0x80281048;
constexpr std::uint32_t kTreasuryStock = 0x80280800;
constexpr std::uint32_t kValuationDifferences = 0x80240000;
constexpr std::uint32_t kSecuritiesValuation = 0x80248000;
constexpr std::uint32_t kDeferredHedges = 0x80244000;
constexpr std::uint32_t kLandRevaluation = 0x80242000;
constexpr std::uint32_t kStockAcquisitionRights = 0x80220000;
constexpr std::uint32_t kBroughtForward = 0x80202010;  // retained earnings brought forward
constexpr std::uint32_t kLiabilitiesAndNetAssets = 0x80100000;

constexpr std::uint32_t kNetSales = 0x40888000;
constexpr std::uint32_t kCostOfSales = 0x40884000;
constexpr std::uint32_t kPurchases = 0x40884400;
constexpr std::uint32_t kCostFinishedGoods = 0x40884200;
constexpr std::uint32_t kGrossProfit = 0x40880008;
constexpr std::uint32_t kSellingAdmin = 0x40882000;
constexpr std::uint32_t kOperatingIncome = 0x40880000;
constexpr std::uint32_t kNonOperatingIncome = 0x40848000;
constexpr std::uint32_t kNonOperatingExpenses = 0x40844000;
constexpr std::uint32_t kNonOperating = 0x40840000;
constexpr std::uint32_t kOrdinaryIncome = 0x40800000;
constexpr std::uint32_t kExtraordinaryIncome = 0x40480000;
constexpr std::uint32_t kExtraordinaryLoss = 0x40440000;
constexpr std::uint32_t kExtraordinary = 0x40400000;
constexpr std::uint32_t kIncomeTaxesGroup = 0x40200000;
constexpr std::uint32_t kIncomeBeforeTaxes = 0x40200080;
constexpr std::uint32_t kNetIncome = 0x40200040;
constexpr std::uint32_t kProfitBroughtForward = 0x40200020;
constexpr std::uint32_t kUnappropriatedProfit = 0x40200010;

constexpr std::uint32_t kMaterialCost = 0x20800000;
constexpr std::uint32_t kLaborCost = 0x20400000;
constexpr std::uint32_t kSubcontractCost = 0x20040000;
constexpr std::uint32_t kOverheadExpenses = 0x20200000;
constexpr std::uint32_t kProductionCostUtilized = 0x20080000;
constexpr std::uint32_t kWorkInProcess = 0x20100000;
constexpr std::uint32_t kWorkInProcessBeginning = 0x20108000;
constexpr std::uint32_t kManufacturingSubtotal = 0x20100008;
constexpr std::uint32_t kWorkInProcessClosing = 0x20102000;

// Outside the statements: the special (clearing) accounts and the accounts kept out of every
// total, the latter also under its second code.
constexpr std::uint32_t kSpecial = 0x10000000;
constexpr std::uint32_t kSpecialAccount = 0x10000080;  // the account that takes no department
constexpr std::uint32_t kExcluded = 0x08000000;
constexpr std::uint32_t kExcludedSecond = 0x08000080;
}  // namespace cls

// The form byte of a data set: 0 and 1 a corporation, 3 a blue-form and 4 a white-form
// individual.
namespace form {
constexpr int kCorporation = 0;
constexpr int kCorporationToo = 1;
constexpr int kBlueIndividual = 3;
constexpr int kWhiteIndividual = 4;
constexpr bool IsCorporation(int f) {
    return f == kCorporation || f == kCorporationToo;
}
constexpr bool IsIndividual(int f) {
    return f == kBlueIndividual || f == kWhiteIndividual;
}
}  // namespace form

// The taxation type of a data set's consumption-tax settings.
namespace taxation {
constexpr int kExempt = 0;
constexpr int kSimplified = 1;
constexpr int kGeneral = 2;
}  // namespace taxation

// The kind of data set a program works on, handed to the link connection.
namespace use_data {
constexpr int kStatements = 1;
constexpr int kIncomeTax = 2;
constexpr int kConsumptionTax = 3;
}  // namespace use_data

// The introduction month of a data set that holds past results rather than books.
constexpr std::int16_t kPastResultsMonth = 99;

// An account code is the account number times 10000 plus the sub-account number (0 for the
// account itself).
constexpr long kSubAccountUnit = 10000;
constexpr long AccountOf(long code) {
    return code / kSubAccountUnit;
}
constexpr long SubAccountOf(long code) {
    return code % kSubAccountUnit;
}
constexpr long CodeOfAccount(long account) {
    return account * kSubAccountUnit;
}
constexpr bool IsSubAccount(long code) {
    return SubAccountOf(code) != 0;
}

}  // namespace books
