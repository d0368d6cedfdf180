// Builds a home with large synthetic books for the benchmarks: one corporation (April to March,
// interim closing) with every line of the classification hierarchy, a chart of accounts and
// sub-accounts, departments and random journal lines over the year and both closing periods.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "books/BookWriter.h"
#include "books/Vocabulary.h"
#include "books/home.h"

using namespace tools;

namespace {

struct Leaf {
    std::uint32_t classCode;
    int side;
};

// Posting classes under every group the statements read.
constexpr Leaf kLeaves[] = {
    {0x80888010, 1}, {0x80884010, 1},
    {0x80881080, 1}, {books::cls::kTaxPaid, 1},
    {0x80848010, 1}, {0x80844010, 1},
    {0x80842010, 1}, {0x80820010, 1},
    {0x80480010, 2}, {0x80440010, 2},
    {0x80280100, 2}, {books::cls::kBroughtForward, 2},
    {0x40888100, 2}, {books::cls::kPurchases, 1},
    {0x40882040, 1}, {0x40882004, 1},
    {0x40848010, 2}, {0x40844010, 1},
    {0x40480010, 2}, {0x40440040, 1},
    {0x40200100, 1}, {0x20804000, 1},
    {0x20400008, 1}, {0x20040010, 1},
    {0x20200040, 1}, {0x20108010, 1},
    {0x20102010, 2},
};

constexpr const char* kUsage =
    "usage: MakeSyntheticBooks [--lines N] [--accounts N] [--departments N] [--assets N]"
    " [--seed N] HOME\n"
    "  makes HOME (books.db, settings/, output/) with synthetic books for the benchmarks: one\n"
    "  corporation's data set (data no 1), worked by the user bench and the builder's login\n"
    "  name; run again on the same HOME, it makes books.db anew and keeps settings/ and output/\n"
    "  --lines N        journal lines, at least 1 (default 1000000)\n"
    "  --accounts N     accounts and sub-accounts, 10 to 8000 (default 1000)\n"
    "  --departments N  departments, at least 1 (default 50)\n"
    "  --assets N       fixed assets in the register, 0 to 999999 (default 0)\n"
    "  --seed N         seed of the random journal lines (default 1)\n";

struct Options {
    std::string home;
    long lines = 1000000;
    long accounts = 1000;
    long departments = 50;
    long assets = 0;
    long seed = 1;
};

// The options in any order around the one folder; an unknown option, a value that is not a whole
// number, or a second folder is refused, so an option is never taken for the folder.
bool ParseOptions(int argc, char** argv, Options& options, bool& help) {
    const std::pair<const char*, long Options::*> numbers[] = {
        {"--lines", &Options::lines},
        {"--accounts", &Options::accounts},
        {"--departments", &Options::departments},
        {"--assets", &Options::assets},
        {"--seed", &Options::seed},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        }
        if (arg.rfind("-", 0) == 0) {
            bool known = false;
            for (const auto& [name, field] : numbers) {
                if (arg != name) continue;
                if (i + 1 >= argc) return false;
                char* end = nullptr;
                options.*field = std::strtol(argv[++i], &end, 10);
                if (end == argv[i] || *end != '\0') return false;
                known = true;
            }
            if (!known) return false;
        } else if (options.home.empty()) {
            options.home = arg;
        } else {
            return false;
        }
    }
    return !options.home.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool help = false;
    if (!ParseOptions(argc, argv, options, help) || help) {
        std::fprintf(help ? stdout : stderr, "%s", kUsage);
        return help ? 0 : 2;
    }
    const long lines = options.lines;
    const long accounts = options.accounts;
    const long departments = options.departments;
    const long seed = options.seed;
    if (lines < 1 || accounts < 10 || accounts > 8000 || departments < 1 || options.assets < 0 ||
        options.assets > 999999) {
        std::fprintf(stderr, "MakeSyntheticBooks: sizes out of range\n");
        return 2;
    }

    // A fifth of the accounts and sub-accounts are sub-accounts, two under each of the first
    // accounts; hierarchy lines come before all accounts, as a statement takes the first record
    // of a class for its line.
    const long subs = accounts / 5 / 2 * 2;
    const long mains = accounts - subs;
    // The provisional tax account: the first account of the tax class past those with
    // sub-accounts, which hold only their sub-accounts' amounts.
    long taxAccount = subs / 2;
    while (kLeaves[taxAccount % std::size(kLeaves)].classCode != books::cls::kTaxPaid) ++taxAccount;

    BookWriter w;
    std::string error;
    if (!w.Create(options.home, &error)) {
        std::fprintf(stderr, "MakeSyntheticBooks: %s\n", error.c_str());
        return 2;
    }
    const int no = 1;
    w.DataSet({.dataNo = no,
               .companyName = U(u8"合成データ株式会社"),
               .periodStart = 20240401,
               .periodEnd = 20250331,
               .manufacturingCost = 1,
               .interimClosing = 1,
               .companiesAct = 1,
               .taxPaidCode = static_cast<int>(1000 + taxAccount) * 10000});
    std::string login = books::CurrentUserName(&error);
    w.User("bench", "", no, no);
    if (!login.empty() && login != "bench") w.User(login, "", no, no);

    std::vector<int> postable;
    // Only balance-sheet accounts are brought forward into a year.
    std::vector<int> broughtForward;
    int seq = 0;
    for (long i = 0; i < mains; ++i) {
        const Leaf& leaf = kLeaves[i % std::size(kLeaves)];
        int code = static_cast<int>(1000 + i) * 10000;
        std::string name = U(u8"勘定科目") + std::to_string(1000 + i);
        w.Account(no, {code, ++seq, name, "", 0, leaf.side, leaf.classCode});
        if (i < subs / 2) {
            for (int s = 1; s <= 2; ++s) {
                w.Account(no, {code + s, ++seq, name + "-" + std::to_string(s), "", 1, leaf.side,
                               leaf.classCode});
                postable.push_back(code + s);
                if (leaf.classCode & books::cls::kBalanceSheet) broughtForward.push_back(code + s);
            }
        } else {
            postable.push_back(code);
            if (leaf.classCode & books::cls::kBalanceSheet) broughtForward.push_back(code);
        }
    }
    int lineNo = 100;
    for (const books::TotalLineDef& line : books::TotalLines()) {
        w.Line(no, lineNo++ * 10000, ++seq, line.classCode);
    }
    for (long d = 1; d <= departments; ++d) {
        w.Department(no, static_cast<int>(d), U(u8"部門") + std::to_string(d),
                     d <= 5 ? 0 : static_cast<int>((d - 1) % 5 + 1), 0, 1);
    }
    for (std::size_t i = 0; i < broughtForward.size(); i += 7) {
        w.Opening(no, broughtForward[i], Yen(1000000), 0);
        w.Opening(no, broughtForward[(i + 3) % broughtForward.size()], 0, Yen(1000000));
    }

    std::mt19937_64 rng(static_cast<std::uint64_t>(seed));
    std::uniform_int_distribution<std::size_t> pick(0, postable.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<std::int64_t> yen(1000, 1000000);
    std::uniform_int_distribution<int> dept(1, static_cast<int>(departments));
    std::uniform_int_distribution<int> day(1, 28);
    for (long n = 0; n < lines; ++n) {
        int r = percent(rng);
        int pos = r == 0 ? 15 : r == 1 ? 18 : static_cast<int>(n % 12) + 1;
        int month = ((pos > 12 ? (pos == 15 ? 6 : 12) : pos) + 2) % 12 + 1;
        int date = (month >= 4 ? 2024 : 2025) * 10000 + month * 100 + day(rng);
        JournalSide d, c;
        d.code = postable[pick(rng)];
        c.code = postable[pick(rng)];
        d.dept = dept(rng);
        c.dept = dept(rng);
        d.amount = c.amount = Yen(yen(rng));
        if (percent(rng) < 50) {
            d.tax = d.amount / 11 / 10000 * 10000;
            d.rate = 10;
            d.taxClass = 21;
            // The counter side books the same line as a taxable sale.
            c.rate = 10;
            c.taxClass = 10;
        }
        // An entry of one line, on its own date and month position.
        w.Journal(no, static_cast<int>(n + 1), 1, date, pos, d, c, "");
        if (w.Failed()) break;
    }
    if (options.assets > 0) {
        // Straight-line assets with distinct six-digit codes, each filling the columns of an
        // ordinary line of the asset export.
        const std::string sql =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(options.assets) +
            ") INSERT INTO fixed_assets(data_no, asset_no, code, name, quantity, memo, kind_code,"
            " method, useful_life, rate, acquisition_date, service_date, acquisition_cost,"
            " opening_book_value, base_amount, year_depreciation, closing_book_value,"
            " accumulated_depreciation, sga_share, sga_amount, manufacturing_amount)"
            " SELECT 1, i, printf('%06d', i), 'Synthetic asset ' || i, '1', 'memo ' || i,"
            " 1 + i % 8, 6, 2 + i % 20, 100 + i % 400, 20200401 + i % 28, 20200401 + i % 28,"
            " (100000 + i) * 10000, (80000 + i) * 10000, (100000 + i) * 10000, 20000 * 10000,"
            " (60000 + i) * 10000, (40000 + i) * 10000, 70, 14000 * 10000, 6000 * 10000 FROM n";
        w.Exec(sql.c_str());
        // Every kind an asset names is one of the data set's asset-kind master.
        w.Exec(
            "INSERT INTO asset_kinds(data_no, kind_code, name, method) VALUES (1, 1, 'kind 1', 2), "
            "(1, 2, 'kind 2', 2), (1, 3, 'kind 3', 1), (1, 4, 'kind 4', 1), (1, 5, 'kind 5', 1), "
            "(1, 6, 'kind 6', 2), (1, 7, 'kind 7', 2), (1, 8, 'kind 8', 4)");
    }
    if (!w.Commit(&error)) {
        std::fprintf(stderr, "MakeSyntheticBooks: %s\n", error.c_str());
        return 2;
    }
    std::printf(
        "synthetic books: %s (%ld journal lines, %ld accounts, %ld departments, %ld assets)\n",
        options.home.c_str(), lines, accounts, departments, options.assets);
    return 0;
}
