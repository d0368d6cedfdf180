/*
 * Turns fixed-asset register entries into lines of the comma-separated asset file.
 * WriteAssetRecord zeroes the shared record area, sets every column's mask to 1, and sends
 * lump-sum assets (method 4) to WriteBreakdown and all others to WriteAsset. Each Put call stores
 * into one column and sets that column's mask to 0. Codes are zero-padded to fixed widths and
 * checked for character class and duplication; texts are cleaned and cut on CP932 character
 * boundaries. Values that are too long or do not fit raise a message, and the line is still
 * written.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "asset_export/CSVEdit.h"
#include "frame/conditions/Texts.h"
#include "frame/figures/Decimal.h"
#include "win/mbcs.h"

namespace asset_export {

namespace {

const char* const kCodeLength =
    "\n＜WARNING＞\n資産コード｢%s｣は、連携可能最大桁数をオーバーしています。\nデータが、正しく連"
    "携されない可能性があります。";
const char* const kCodeChars =
    "\n＜ERROR＞\n資産コード｢%s｣には、半角英数以外の文字が使用されています。";
const char* const kCodeDuplicate =
    "\n＜ERROR＞\n資産コード｢%s｣は、他の資産コードと重複してしまいます。";
const char* const kKindCode =
    "\n＜WARNING＞\n資産種類コード｢%d｣は、連携可能最大桁数をオーバーしています。\nデータが、正し"
    "く連携されない可能性があります。";
const char* const kNameLength =
    "\n＜WARNING＞\n資産名称｢%s｣は、\n連携可能最大文字数をオーバーしています。\n超過した文字は、"
    "自動的に切り捨てられます。";
const char* const kQuantity =
    "\n＜WARNING＞\n数量｢%.2f｣は、連携可能最大桁数をオーバーしています。\n減価償却データが、正し"
    "く連携されない可能性があります。";
const char* const kMemoLength =
    "\n＜WARNING＞\nメモ欄｢%s｣は、\n連携可能最大文字数をオーバーしています。\n超過した文字は、自"
    "動的に切り捨てられます。";
const char* const kBreakdownLimit =
    "\n＜WARNING＞\n連携可能な最大内訳件数は99件です。\n100件目から後の内訳は出力されません。";
const char* const kBreakdownCodeLength =
    "\n＜WARNING＞\n資産コード+内訳付番｢%s%s｣は、連携可能最大桁数をオーバーしています。\nデータ"
    "が、正しく連携されない可能性があります。";
const char* const kBreakdownCodeChars =
    "\n＜ERROR＞\n資産コード｢%s｣には、半角英数以外の文字が使用されています。";
const char* const kBreakdownDuplicate =
    "\n＜ERROR＞\n資産コード｢%s｣と内訳付番｢%s｣から構成される\n資産・内訳コード｢%s｣は、\n他の資産"
    "･内訳コードと重複しています。";
const char* const kBreakdownAsset =
    "\n＜ERROR＞\n資産コード+内訳付番｢%s｣は、\n資産コード｢%s｣が他の資産コードと重複してしまいま"
    "す。";
const char* const kBreakdownName =
    "\n＜WARNING＞\n内訳名称｢%s｣は、\n連携可能最大文字数をオーバーしています。\n超過した文字は、"
    "自動的に切り捨てられます。";
// Our own: values that cannot be formed or do not fit their column are left out and reported.
const char* const kMonthsUnusable =
    "\n＜ERROR＞\n資産コード｢%s｣の償却月数（月数｢%d｣、除数｢%d｣）は、連携できません。\n償却月数"
    "は出力されません。";
const char* const kValueUnfit =
    "\n＜ERROR＞\n資産コード｢%s｣の%s｢%lld｣は、連携可能最大桁数をオーバーしています。\n%sは出力"
    "されません。";
const char* const kAmountOverflow =
    "\n＜ERROR＞\n金額｢%s｣は、連携可能最大桁数をオーバーしています。";

// Bounds in ten-thousandths: 99,999,999,999 and -9,999,999,999 whole units, which is 11 characters
// either way once the minus sign counts.
constexpr std::int64_t kAmountHigh = 999'999'999'990'000;
constexpr std::int64_t kAmountLow = -99'999'999'990'000;

// The view stops at the first NUL or at N bytes, so an unterminated fixed buffer is never read
// past its end.
template <std::size_t N>
std::string_view Field(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

bool OneOf(int v, std::initializer_list<int> list) {
    for (int x : list) {
        if (v == x) return true;
    }
    return false;
}

// A whole number that a number column of `width` characters holds.
bool FitsWidth(long long v, int width) {
    const std::string text = std::to_string(v);
    return static_cast<int>(text.size()) <= width;
}

}  // namespace

void ClCSVEdit::PutText(int column, const std::string& text) {
    StoreTextInto(m_info.Area(), m_info.GetFormat()[column], text);
    m_info.SetMask(column, 0);
}

// PutInt and PutScaled store alike; a scaled value is already in ten-thousandths when the caller
// passes it.
void ClCSVEdit::PutInt(int column, long long value) {
    StoreNumberInto(m_info.Area(), m_info.GetFormat()[column], value);
    m_info.SetMask(column, 0);
}

void ClCSVEdit::PutScaled(int column, long long scaled) {
    StoreNumberInto(m_info.Area(), m_info.GetFormat()[column], scaled);
    m_info.SetMask(column, 0);
}

void ClCSVEdit::PutAmount(int column, std::int64_t amount) {
    PutText(column, FormatAmount(&amount));
}

// Splits a text such as "12個" into a scaled quantity in column 15 and a unit in column 16.
void ClCSVEdit::SplitQuantityUnit(const char* text) {
    // Commas of the number are thousands separators; only the unit is cleaned. A figure keyed in
    // full width is read as the figure it is, never as no figure.
    const std::string q = cp932::NarrowDigits(text ? text : "");
    std::size_t begin = q.size();
    // Walks back over at most 4 trailing non-digit bytes to find where the unit starts. In "12個"
    // the two bytes of 個 are passed and the walk stops at '2'.
    while (begin > 0 && q.size() - begin < 4 && !(q[begin - 1] >= '0' && q[begin - 1] <= '9')) {
        --begin;
    }
    // When the 4-byte limit lands inside a double-byte character, the unit starts after that byte,
    // so no half character begins it.
    if (begin < q.size() && cp932::IsTrailAt(q, begin)) ++begin;
    PutText(16, Clean(q.substr(begin)));
    const std::string number = q.substr(0, begin);
    // No figure at all gives a quantity of 0, not an empty column.
    if (number.empty()) {
        PutScaled(15, 0);
        return;
    }
    const CString stripped = frame::FormatNumberText(CString(number), 0);
    // Quantities are single precision, as the register keeps them.
    const float value = static_cast<float>(std::atof(stripped.str().c_str()));
    // From one million up a warning is raised, but the value is still stored if it is finite and
    // below 1e14.
    if (value >= 1000000.0f) Message(kQuantity, static_cast<double>(value));
    // A value that is NaN, infinite or at least 1e14 in size leaves column 15 masked. The second
    // warning covers cases the first missed, such as NaN or -2e14, so each skipped value is
    // reported once.
    if (!std::isfinite(value) || std::fabs(value) >= 1e14f) {
        // Beyond the fixed-point amount: the warning above stands for the empty column.
        if (value < 1000000.0f) Message(kQuantity, static_cast<double>(value));
        return;
    }
    frame::_CDecimal d(static_cast<double>(value));
    d.Round(0, 3);
    PutScaled(15, d.ToScaled());
}

// Always answers 1 without writing when there is no asset, or when a lump-sum asset comes without
// a breakdown. The month record is never read.
int ClCSVEdit::WriteAssetRecord(const StKOTEISHISANINFO* asset, const StKOTEINENINFO* year,
                                const StKOTEITSUKIINFO* /*month*/, const StIKKATSUINFO* breakdown,
                                const StDATAINFO* data) {
    if (asset == nullptr) return 1;
    m_files[kAssetFile].Attach(&m_info);
    m_info.SetMode(_Delimiter_Comma, _Quote_None);
    // The record area and masks are shared across calls, so each line starts from zeros with every
    // column masked.
    std::memset(m_info.Area(), 0, kAssetRecordSize);
    for (int i = 0; i < kAssetColumnCount; ++i) m_info.SetMask(i, 1);
    const StKOTEISHISANINFO a = *asset;
    if (a.method == 4) {
        if (breakdown == nullptr) return 1;
        return WriteBreakdown(a, *breakdown);
    }
    // A missing year or data set counts as a zeroed record. The year's depreciation columns then
    // stay empty, and the period test compares against zero dates.
    const StKOTEINENINFO y = year ? *year : StKOTEINENINFO{};
    const StDATAINFO d = data ? *data : StDATAINFO{};
    return WriteAsset(a, y, d);
}

int ClCSVEdit::WriteAsset(const StKOTEISHISANINFO& a, const StKOTEINENINFO& y,
                          const StDATAINFO& d) {
    const int method = a.method;
    const int kind = a.kindCode;
    // 1, 2: the code.
    const std::string code = Clean(Field(a.code));
    // "1234567" is reported as too long and written as "234567"; a short code is zero-padded to
    // six characters.
    if (code.size() > 6) Message(kCodeLength, code.c_str());
    const std::string six = ZeroPad(LastBytes(code, 6), 6);
    PutText(0, six);
    // The duplicate check runs only when the padded code passes the character check.
    if (!CheckCharClass(3, six.c_str())) {
        Message(kCodeChars, six.c_str());
    } else if (CheckDuplicateCode(six.c_str()) != 0) {
        Message(kCodeDuplicate, code.c_str());
    }
    // 3: the kind code, its first two characters.
    {
        std::string k = std::to_string(kind);
        // Kind 7 is written "07". Kind 123 is written "12" and reported, since 123/100 is not 0.
        k = k.size() < 2 ? ZeroPad(k, 2) : k.substr(0, 2);
        PutText(2, k);
        if (kind / 100 != 0) Message(kKindCode, kind);
    }
    // 4: the method.
    {
        const char* text = "";
        // Kind 11 wins over any method; an unlisted method leaves the column empty.
        if (kind == 11)
            text = "非償却資産";
        else if (method == 1)
            text = "旧定率法";
        else if (method == 2)
            text = "旧定額法";
        else if (method == 3)
            text = "均等法";
        else if (method == 5 || method == 8)
            text = "定率法";
        else if (method == 6)
            text = "定額法";
        else if (method == 7)
            text = "少額資産";
        PutText(4, text);
    }
    if (!Field(a.capexText).empty() && method != 7) PutText(5, "台帳＋申告書");
    PutText(9, a.incomeCategory == 2   ? "不動産所得用"
               : a.incomeCategory == 3 ? "農業所得用"
                                       : "未指定");
    {
        const std::string name = Clean(Field(a.name));
        PutText(10, std::string(cp932::CutAt(name, 32)));
        if (name.size() > 32) Message(kNameLength, name.c_str());
    }
    PutInt(13, a.acquisitionDate);
    PutInt(14, kind == 11 ? a.acquisitionDate : a.serviceDate);
    SplitQuantityUnit(std::string(Field(a.quantity)).c_str());
    if (a.usefulLife != 0) PutInt(17, a.usefulLife);
    if (a.rate != 0 && method != 3 && method != 7) {
        frame::_CDecimal rate(static_cast<double>(a.rate) / 1000.0);
        PutScaled(21, rate.ToScaled());
    }
    // Method 5 gets the column 22 text only when the acquisition date falls inside the two
    // bounding constants.
    if (method == 5 && a.acquisitionDate >= 20120401 && a.acquisitionDate <= 20130331) {
        PutText(22, "250%定率法");
    }
    if (method == 3) {
        // Fifty years gives 600 months, which fits four characters; 900 years gives 10800, which
        // is reported and left out.
        const long long months = static_cast<long long>(a.usefulLife) * 12;
        if (FitsWidth(months, 4)) {
            PutText(23, std::to_string(months));
        } else {
            Message(kValueUnfit, code.c_str(), "償却期間の月数", months, "償却期間の月数");
        }
    }
    PutAmount(24, a.acquisitionCost);
    if (method != 7) PutAmount(26, a.compressionAmount);
    // Residual rate, residual value and limit columns are filled only for methods other than 5 to
    // 8.
    const bool limitedMethod = !OneOf(method, {5, 6, 7, 8});
    if (a.residualRate != 0 && limitedMethod) PutInt(30, a.residualRate);
    if (limitedMethod) PutAmount(32, a.residualValue);
    if (limitedMethod) {
        const std::int64_t limit = a.limitValue;
        if (a.limitEntered == 0 && limit != 0) {
            // The whole part of the scaled limit goes to column 35, at most three characters wide.
            const long long whole =
                frame::_CDecimal(static_cast<long long>(limit)).ToScaled() / 10000;
            if (FitsWidth(whole, 3)) {
                PutInt(35, whole);
            } else {
                Message(kValueUnfit, code.c_str(), "償却可能限度額率", whole, "償却可能限度額率");
            }
        }
        // Kind 10 always gets the mark and its residual value in column 37. Other kinds get them
        // only for an entered, non-zero limit.
        if ((a.limitEntered == 1 && limit != 0 && kind != 10) || kind == 10) PutText(36, "*");
        if (a.limitEntered == 1 && limit != 0 && kind != 10)
            PutAmount(37, limit);
        else if (kind == 10)
            PutAmount(37, a.residualValue);
    }
    if (a.monthsInput == 1) {
        const int divisor = a.monthsDivisor;
        const int factor = a.months;
        // Integer division: divisor 4 with 2 gives 3*2=6, and divisor 5 with 2 gives 2*2=4. A
        // divisor of 0 is reported, not divided by; 12/1*12=144 exceeds two characters.
        const long long months = divisor != 0 ? static_cast<long long>(12 / divisor) * factor : 0;
        if (divisor == 0 || !FitsWidth(months, 2)) {
            Message(kMonthsUnusable, code.c_str(), factor, divisor);
        } else {
            PutText(40, "*");
            PutInt(41, months);
        }
    }
    if (a.inherited == 1) PutText(42, "*");
    if (method != 7) {
        // An inherited asset put into service within the data set's period reports its inherited
        // book value; otherwise the opening book value is used.
        const bool inPeriod = a.serviceDate >= d.periodStart && a.serviceDate <= d.periodEnd;
        PutAmount(43, a.inherited == 1 && inPeriod ? a.inheritedBookValue : a.openingBookValue);
    }
    if (method == 5 || method == 8) {
        PutText(48, "*");
        PutAmount(49, a.revisedCost);
    }
    if (method != 7) PutAmount(52, a.baseAmount);
    if (y.depreciation != 0 && method != 7) {
        PutText(53, "*");
        PutAmount(54, y.depreciation);
    }
    if (y.increasedDepreciation != 0) {
        PutText(57, "*");
        PutAmount(58, y.increasedDepreciation);
    }
    if (y.specialDepreciation != 0) {
        PutText(59, "特別");
        PutText(63, "*");
        PutAmount(64, y.specialDepreciation);
        PutText(65, "償却");
    }
    bool current = false;
    // A non-zero expense amount marks every method except 7. Without one, the method and the
    // service and acquisition dates, measured against the constants, decide.
    if (y.expenseAmount != 0) {
        current = method != 7;
    } else {
        const int s = a.serviceDate;
        const int acq = a.acquisitionDate;
        current = ((method == 1 || method == 2) && s > 20070400) ||
                  (method == 5 && (s <= 20070400 || acq > 20130331)) ||
                  (method == 6 && s <= 20070400) ||
                  (method == 8 && (s <= 20070400 || acq <= 20130331));
    }
    if (current) {
        // The whole sum, not a 32-bit part of it; beyond the amount limits it is reported.
        const __int128 sum =
            static_cast<__int128>(y.depreciation) + y.specialDepreciation + y.increasedDepreciation;
        PutText(67, "*");
        const long long whole = static_cast<long long>(sum / 10000);
        if (sum > kAmountHigh || sum < kAmountLow) {
            Message(kAmountOverflow, std::to_string(whole).c_str());
            PutText(68, "************");
        } else {
            PutText(68, std::to_string(whole));
        }
    }
    if (method != 7) PutInt(70, 100);
    {
        // The ratio and 100 are each raised by 10000 before dividing; column 72 holds 100 in
        // ten-thousandths.
        const frame::_CDecimal share =
            frame::_CDecimal(static_cast<long long>(a.businessRatio) * 10000) /
            frame::_CDecimal(100LL * 10000);
        PutScaled(71, share.ToScaled());
        PutScaled(72, 100LL * 10000);
    }
    if (a.retirementKind == 4 || a.retirementKind == 5) {
        PutInt(73, a.retirementDate);
        if (method != 7) {
            PutText(74, "除却日まで償却");
            PutText(75, a.retirementKind == 4 ? "売却" : "除却");
            if (a.retirementKind == 4) PutAmount(76, a.salePrice);
        }
    }
    PutAmount(82, a.closingBookValue);
    if (method != 7) PutAmount(84, a.accumulatedDepreciation);
    // The two shares always add to 100: a share of 30 writes 300000 and 700000, each over 1000000.
    PutScaled(85, static_cast<long long>(a.sgaShare) * 10000);
    PutScaled(86, 100LL * 10000);
    PutAmount(87, a.sgaAmount);
    PutScaled(88, (100LL - a.sgaShare) * 10000);
    PutScaled(89, 100LL * 10000);
    PutAmount(90, a.manufacturingAmount);
    {
        const char* text = "";
        // Kinds outside 1 to 11 get an empty column.
        if (kind == 1 || kind == 4 || (kind >= 6 && kind <= 11))
            text = "申告なし";
        else if (kind == 2)
            text = "構築物";
        else if (kind == 3)
            text = "機械及び装置";
        else if (kind == 5)
            text = "工具器具及び備品";
        PutText(94, text);
    }
    {
        const std::string memo = Clean(Field(a.memo));
        // The memo fills two 20-byte columns cut on character boundaries. The second starts where
        // the first cut stopped, and beyond 40 bytes the rest is reported and dropped.
        const std::string upper(cp932::CutAt(memo, 20));
        PutText(154, upper);
        if (memo.size() > 20) {
            PutText(155,
                    std::string(cp932::CutAt(std::string_view(memo).substr(upper.size()), 20)));
        }
        if (memo.size() > 40) Message(kMemoLength, memo.c_str());
    }
    // Returns what WriteLine answers for the asset file.
    return WriteLine(m_info, kAssetFile);
}

// Writes a breakdown line under an eight-character code: the last six characters of the asset
// code, zero-padded, plus a two-digit breakdown number. Code "12345" with number "7" gives
// "01234507".
int ClCSVEdit::WriteBreakdown(const StKOTEISHISANINFO& a, const StIKKATSUINFO& b) {
    const std::string code = Clean(Field(a.code));
    // A number keyed in full width is the number it reads as, never 0.
    const std::string number = Clean(cp932::NarrowDigits(Field(b.number)));
    const std::string two = ZeroPad(LastBytes(number, 2), 2);
    // Numbers from 100 on would repeat the codes of 00 to 99: they are reported once per asset.
    if (std::atoi(number.c_str()) >= 100) {
        const bool again = m_anyLimitWarned && std::memcmp(m_limitWarned, a.assetId, 16) == 0;
        if (!again) Message(kBreakdownLimit);
        std::memcpy(m_limitWarned, a.assetId, 16);
        m_anyLimitWarned = true;
        return 1;
    }
    // A number whose last two digits read as 0, including one with no digits, is reported and
    // skipped.
    if (std::atoi(two.c_str()) == 0) {
        Message(kBreakdownLimit);
        return 1;
    }
    const std::string eight = ZeroPad(LastBytes(code, 6), 6) + two;
    PutText(0, eight);
    // Uses the lengths before padding: code "123456" with number "007" makes 9 and is reported.
    if (code.size() + number.size() > 8) {
        Message(kBreakdownCodeLength, code.c_str(), number.c_str());
    }
    if (!CheckCharClass(3, eight.c_str())) {
        Message(kBreakdownCodeChars, eight.c_str());
    } else {
        const int duplicate = CheckDuplicateCode(eight.c_str());
        // Each non-zero answer of CheckDuplicateCode has its own message; the line is still
        // written.
        if (duplicate == 1)
            Message(kBreakdownDuplicate, code.c_str(), number.c_str(), eight.c_str());
        if (duplicate == 2) Message(kBreakdownAsset, eight.c_str(), code.c_str());
    }
    PutText(4, "一括決算");
    {
        const std::string name = Clean(Field(b.name));
        PutText(10, std::string(cp932::CutAt(name, 32)));
        if (name.size() > 32) Message(kBreakdownName, name.c_str());
    }
    PutInt(13, b.acquisitionDate);
    PutInt(14, a.serviceDate);
    {
        // The register keeps breakdown quantities in hundredths, so 250 becomes 2.5. Unlike
        // SplitQuantityUnit, a large value is stored as well as warned.
        const float quantity = static_cast<float>(b.quantity) / 100.0f;
        frame::_CDecimal q(static_cast<double>(quantity));
        q.Round(0, 3);
        PutScaled(15, q.ToScaled());
        if (quantity >= 1000000.0f) Message(kQuantity, static_cast<double>(quantity));
    }
    PutAmount(24, b.acquisitionCost);
    {
        const frame::_CDecimal share =
            frame::_CDecimal(static_cast<long long>(a.businessRatio) * 10000) /
            frame::_CDecimal(100LL * 10000);
        PutScaled(71, share.ToScaled());
        PutScaled(72, 100LL * 10000);
    }
    PutScaled(85, static_cast<long long>(a.sgaShare) * 10000);
    PutScaled(86, 100LL * 10000);
    PutScaled(88, (100LL - a.sgaShare) * 10000);
    PutScaled(89, 100LL * 10000);
    return WriteLine(m_info, kAssetFile);
}

}  // namespace asset_export
