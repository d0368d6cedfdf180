/*
 * Writes the depreciation export as three files: the asset CSV, the asset-kind file and the error
 * list, each held as a pending file in one of the slots kAssetFile, kKindFile and kErrorFile.
 * Record layouts are built once from the column tables and shared by text accessors. StoreTextInto
 * and StoreNumberInto fill an accessor's area, and WriteLine writes it as one comma line. The
 * calls run in order: OpenFile, then the headers and records, then CloseFile (a flush only), and
 * last CommitSet, which replaces the targets together. Every warning passes through Message into
 * the error list and raises m_errorCount, which decides whether the error list is kept.
 */
#include "asset_export/CSVEdit.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "books/Vocabulary.h"
#include "classlib/CFileSet.h"
#include "frame/conditions/OutputPathChecks.h"
#include "frame/document/XMLWriter.h"
#include "win/localtime.h"
#include "win/mbcs.h"
#include "win/paths.h"

namespace asset_export {

// Both companion names go in the output file's folder by way of CompanionPath. An output path that
// matches either one, by name or through links, is refused.
const char* const kKindFileName = "syurui.SSC";
const char* const kErrorListName = "QuorvinQn57SysErr.txt";

namespace {

// These are bounds on the raw amount, before FormatAmount divides it by 10000. An amount outside
// them is shown as asterisks.
constexpr std::int64_t kAmountHigh = 999'999'999'990'000;
constexpr std::int64_t kAmountLow = -99'999'999'990'000;

// The %s receives the whole part, that is the amount divided by 10000, as text.
const char* const kAmountError = "\n＜ERROR＞\n金額｢%s｣は、連携可能最大桁数をオーバーしています。";
// Our own: a comma or line break of a register text would shift a column or a line.
const char* const kSeparatorWarning =
    "\n＜WARNING＞\n｢%s｣には、カンマまたは改行が含まれています。\n該当する文字は、取り除いて出力"
    "されます。";

const char* const kSlashLine =
    ";////////////////////////////////////////////////////////////////////////////////////////////"
    "/";

// The row is zeroed first, so the copied name always ends in a zero byte. The running offset moves
// forward by size, so each call places its column right after the one before it.
void FillFormat(StTAFORMAT& row, const char* name, int width, int decimals, int& offset, int size,
                int type, int required) {
    row = StTAFORMAT{};
    std::string_view cut = cp932::CutAt(name, sizeof row.name - 1);
    std::memcpy(row.name, cut.data(), cut.size());
    row.width = width;
    row.decimals = decimals;
    row.offset = offset;
    row.size = size;
    row.type = type;
    row.required = required;
    offset += size;
}

// Columns are packed back to back in table order, so each column's offset is the sum of the sizes
// before it.
std::vector<StTAFORMAT> InfoFormat() {
    std::vector<StTAFORMAT> rows(kAssetColumnCount);
    int offset = 0;
    for (int i = 0; i < kAssetColumnCount; ++i) {
        const AssetColumn& c = kAssetColumns[i];
        FillFormat(rows[i], c.item, c.width, c.decimals, offset, c.size, c.type, c.required);
    }
    return rows;
}

// One text item per column, each as wide as its title.
std::vector<StTAFORMAT> HeadFormat() {
    // The size is the width plus one, so a title cut to its slot still keeps a terminating zero.
    std::vector<StTAFORMAT> rows(kAssetColumnCount);
    int offset = 0;
    for (int i = 0; i < kAssetColumnCount; ++i) {
        const int width = static_cast<int>(std::strlen(kAssetColumns[i].title));
        FillFormat(rows[i], kAssetColumns[i].item, width, 0, offset, width + 1, 0, 0);
    }
    return rows;
}

std::vector<StTAFORMAT> HeaderFormat() {
    std::vector<StTAFORMAT> rows(1);
    int offset = 0;
    // This is a single column wide enough for one whole line; it serves the plain text lines of
    // the asset header, the kind header and the error list.
    FillFormat(rows[0], "HEADER", kHeaderTextBytes, 0, offset, kHeaderTextBytes + 1, 0, 0);
    return rows;
}

std::vector<StTAFORMAT> KindFormat() {
    std::vector<StTAFORMAT> rows(kKindColumnCount);
    int offset = 0;
    for (int i = 0; i < kKindColumnCount; ++i) {
        const KindColumn& c = kKindColumns[i];
        FillFormat(rows[i], c.item, c.width, c.decimals, offset, c.size, c.type, c.required);
    }
    return rows;
}

// Each layout is built on the first call and kept for the program's life, because the accessors
// keep a pointer to its rows.
const std::vector<StTAFORMAT>& Info() {
    static const std::vector<StTAFORMAT> rows = InfoFormat();
    return rows;
}
const std::vector<StTAFORMAT>& Head() {
    static const std::vector<StTAFORMAT> rows = HeadFormat();
    return rows;
}
const std::vector<StTAFORMAT>& Header() {
    static const std::vector<StTAFORMAT> rows = HeaderFormat();
    return rows;
}
const std::vector<StTAFORMAT>& Kind() {
    static const std::vector<StTAFORMAT> rows = KindFormat();
    return rows;
}

}  // namespace

// The slot is zeroed before the copy, so no byte of an earlier, longer value stays behind. The
// limit of size - 1 leaves the last byte as zero.
void StoreTextInto(unsigned char* area, const StTAFORMAT& row, std::string_view text) {
    std::string_view cut = cp932::CutAt(text, static_cast<std::size_t>(row.size - 1));
    std::memset(area + row.offset, 0, static_cast<std::size_t>(row.size));
    std::memcpy(area + row.offset, cut.data(), cut.size());
}

// The value is narrowed by the cast to a slot of 1, 2 or 4 bytes; any other size takes 8. memcpy
// stores the bytes in host order whatever the alignment of the offset.
void StoreNumberInto(unsigned char* area, const StTAFORMAT& row, long long value) {
    unsigned char* at = area + row.offset;
    switch (row.size) {
        case 1: {
            const auto v = static_cast<std::int8_t>(value);
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case 2: {
            const auto v = static_cast<std::int16_t>(value);
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case 4: {
            const auto v = static_cast<std::int32_t>(value);
            std::memcpy(at, &v, sizeof v);
            break;
        }
        default: {
            const auto v = static_cast<std::int64_t>(value);
            std::memcpy(at, &v, sizeof v);
            break;
        }
    }
}

namespace {

// Returns the corporation text or the individual text for the form, and an empty line when the
// form is neither.
const char* FormLine(BYTE form, const char* corporation, const char* individual) {
    if (books::form::IsCorporation(form)) return corporation;
    if (books::form::IsIndividual(form)) return individual;
    return "";
}

}  // namespace

// Each accessor gets its shared static layout, its column count and the record's own area.
ClG_INFO::ClG_INFO()
    : ClTextAccessor("G_INFO", Info().data(), kAssetColumnCount, area.data(), area.size()) {}
ClG_INFO::~ClG_INFO() = default;
ClG_HEAD::ClG_HEAD()
    : ClTextAccessor("G_HEAD", Head().data(), kAssetColumnCount, area.data(), area.size()) {}
ClG_HEAD::~ClG_HEAD() = default;
ClG_HEADER::ClG_HEADER()
    : ClTextAccessor("G_HEADER", Header().data(), 1, area.data(), area.size()) {}
ClG_HEADER::~ClG_HEADER() = default;
ClG_SSC::ClG_SSC()
    : ClTextAccessor("G_SSC", Kind().data(), kKindColumnCount, area.data(), area.size()) {}
ClG_SSC::~ClG_SSC() = default;

std::string LastBytes(std::string_view text, std::size_t n) {
    // Example with n = 4: for "abcdef", pos steps 0, 1, 2 and stops when 4 bytes remain, giving
    // "cdef". A double-byte character moves pos by 2, so it is never split.
    if (text.size() <= n) return std::string(text);
    // Walk the characters from the start; the cut begins at the first character boundary that
    // leaves at most n bytes.
    std::size_t pos = 0;
    while (pos < text.size() && text.size() - pos > n) pos += cp932::CharLength(text, pos);
    return std::string(text.substr(std::min(pos, text.size())));
}

std::string ZeroPad(const std::string& text, std::size_t width) {
    // For example, ZeroPad("7", 2) gives "07". Text already as wide as width, or wider, comes back
    // unchanged.
    if (text.size() >= width) return text;
    return std::string(width - text.size(), '0') + text;
}

std::string ClCSVEdit::CompanionPath(const std::string& outputPath, const char* name) {
    // The name replaces everything after the last backslash, or after a drive colon when there is
    // no backslash. For example, "C:\out\a.csv" becomes "C:\out\syurui.SSC". With neither, the
    // bare name is returned.
    std::size_t cut = cp932::ReverseFind(outputPath, '\\');
    if (cut == cp932::npos) cut = cp932::ReverseFind(outputPath, ':');
    if (cut == cp932::npos) return name;
    return outputPath.substr(0, cut + 1) + name;
}

namespace {

// Where a path leads once every link on it is followed: the file it names, or for a name not yet
// there, that name in the folder the rest leads to. Nothing when the folder cannot be reached.
std::optional<std::string> WhereItLeads(const std::string& windowsPath) {
    const auto linuxPath = win::ToLinuxPath(windowsPath);
    if (!linuxPath) return std::nullopt;
    if (char* real = realpath(linuxPath->c_str(), nullptr)) {
        std::string out = real;
        std::free(real);
        return out;
    }
    const std::size_t slash = linuxPath->rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    // A file directly under the root resolves the folder "/"; the "/" is dropped before the rest
    // is added, so the result is "/x" rather than "//x".
    const std::string folder = slash == 0 ? "/" : linuxPath->substr(0, slash);
    char* real = realpath(folder.c_str(), nullptr);
    if (real == nullptr) return std::nullopt;
    std::string out = real;
    std::free(real);
    return (out == "/" ? "" : out) + linuxPath->substr(slash);
}

}  // namespace

// Compares where the paths lead after links are followed, not their spelling. An output path that
// cannot be resolved counts as sharing nothing.
bool ClCSVEdit::SharesAFileWithACompanion(const std::string& outputPath) {
    const auto csv = WhereItLeads(outputPath);
    if (!csv) return false;
    for (const char* name : {kKindFileName, kErrorListName}) {
        if (WhereItLeads(CompanionPath(outputPath, name)) == csv) return true;
    }
    return false;
}

ClCSVEdit::ClCSVEdit() = default;

ClCSVEdit::~ClCSVEdit() = default;

std::string ClCSVEdit::TargetPath(int index, const std::string& outputPath) {
    if (index == kKindFile) return CompanionPath(outputPath, kKindFileName);
    if (index == kErrorFile) return CompanionPath(outputPath, kErrorListName);
    return outputPath;
}

std::string ClCSVEdit::Failure(int index) const {
    if (index < 0 || index > 2) return {};
    // A refusal from OpenFile takes precedence over the file's own failure text. An index outside
    // the three slots gives an empty text.
    return m_refused[index].empty() ? m_files[index].Failure() : m_refused[index];
}

int ClCSVEdit::OpenFile(int index, const char* outputPath) {
    if (index < 0 || index > 2) return 1;
    const std::string target = TargetPath(index, outputPath ? outputPath : "");
    // Any earlier file in the slot is closed and its old refusal cleared, so neither outlives a
    // new open.
    m_files[index].Close();
    m_refused[index].clear();
    // The companions get the checks the chosen file passed in the dialog, links followed, so a
    // link planted under their names cannot carry them over the books, settings or programs.
    if (frame::IsProtectedOutputTarget(CString(target))) {
        // The slot stays unopened and 0 is returned; Failure then reports this reason.
        m_refused[index] = "it leads to the books, the settings or the programs";
        return 0;
    }
    return m_files[index].Open(target.c_str(), TF_WRITE | TF_TRUNCATE) == 0 ? 1 : 0;
}

int ClCSVEdit::CloseFile(int index) {
    if (index < 0 || index > 2) return 1;
    // Only flushes, without closing; the file stays pending for CommitSet. A failure also sets
    // m_writeFailed, which stays set.
    if (!m_files[index].IsOpen() || m_files[index].Flush() != 0) {
        m_writeFailed = true;
        return 0;
    }
    return 1;
}

int ClCSVEdit::CommitFile(int index) {
    if (index < 0 || index > 2) return 1;
    return m_files[index].Commit() == 0 ? 1 : 0;
}

int ClCSVEdit::CommitSet(const char* outputPath) {
    const std::string path = outputPath ? outputPath : "";
    CFileSet set;
    // The asset and kind files go into one set, so both replace their targets in a single commit;
    // a slot with no pending file fails the whole set.
    for (int index : {kAssetFile, kKindFile}) {
        CFile* file = m_files[index].PendingFile();
        if (file == nullptr) return 0;
        set.Replace(*file);
    }
    const std::string errorList = CompanionPath(path, kErrorListName);
    // The error list is kept only when this run wrote an entry. Otherwise its file is closed and
    // any file of that name is removed as part of the same commit.
    if (m_errorCount > 0) {
        CFile* file = m_files[kErrorFile].PendingFile();
        if (file == nullptr) return 0;
        set.Replace(*file);
    } else {
        m_files[kErrorFile].Close();
        set.Remove(errorList.c_str());
    }
    m_setFailure.clear();
    try {
        // The folder is passed as the output path's folder followed by ".", for example
        // "C:\out\.".
        set.Commit(CompanionPath(path, ".").c_str());
    } catch (const CFileException& e) {
        // The exception text is kept in m_setFailure, where the caller reads it through
        // SetFailure.
        m_setFailure = frame::FileErrorText(e);
        return 0;
    }
    // All three slots are closed only after a successful commit.
    for (ClTextFile& file : m_files) file.Close();
    return 1;
}

int ClCSVEdit::WriteLine(ClTextAccessor& record, int file) {
    // The record is attached before the check, so the file always writes the accessor passed in,
    // whatever was attached before.
    m_files[file].Attach(&record);
    if (!m_files[file].IsOpen() || record.Write() != 0) {
        m_writeFailed = true;
        return 0;
    }
    return 1;
}

int ClCSVEdit::WriteText(int file, const std::string& text) {
    m_files[file].Attach(&m_header);
    m_header.SetMode(_Delimiter_Comma, _Quote_None);
    // The whole record is zeroed, so a shorter line never carries bytes left over from the
    // previous one.
    std::memset(m_header.Area(), 0, kHeaderRecordSize);
    StoreTextInto(m_header.Area(), Header()[0], text);
    return WriteLine(m_header, file);
}

std::string ClCSVEdit::Clean(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool removed = false;
    for (char c : text) {
        // None of these bytes can be the second byte of a double-byte character.
        if (c == ',' || c == '\r' || c == '\n') {
            removed = true;
            continue;
        }
        out += c;
    }
    // One warning is written per call, however many bytes were removed, and it shows the text
    // after cleaning. Because it goes through Message, it also raises the error count, so the
    // error list is kept.
    if (removed) Message(kSeparatorWarning, out.c_str());
    return out;
}

void ClCSVEdit::Message(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The copy is used to measure the length, because the first vsnprintf uses up its va_list. The
    // string's size + 1 covers the terminator that vsnprintf writes. A format error (n < 0) gives
    // an empty entry.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    WriteErrorLine(text.c_str());
}

int ClCSVEdit::WriteErrorLine(const char* text) {
    // The count goes up before the write and whether or not the write succeeds; CommitSet relies
    // on it to keep or remove the error list.
    ++m_errorCount;
    return WriteText(kErrorFile, std::string(cp932::CutAt(text ? text : "", kHeaderTextBytes)));
}

int ClCSVEdit::WriteAssetHeader(const StDATAINFO* data) {
    const StDATAINFO d = data ? *data : StDATAINFO{};
    // strnlen bounds the name, since the array may be full with no terminator. A null data pointer
    // uses a zeroed record.
    const std::string company =
        Clean(std::string_view(d.companyName, strnlen(d.companyName, sizeof d.companyName)));
    const std::string lines[] = {
        std::string("バージョン=24. 0. 0. 0") + "(FILEVERSION=1.11)",
        "顧問先コード=",
        "顧問先名称=" + company,
        FormLine(d.form, "法人個人区分=法人", "法人個人区分=個人"),
        "事業年度開始日=" + std::to_string(d.periodStart),
        "事業年度終了日=" + std::to_string(d.periodEnd),
    };
    int ok = 1;
    // The &= keeps writing after a failed line, and the result is 0 if any line failed.
    for (const std::string& line : lines) ok &= WriteText(kAssetFile, line);
    // The title line uses its own accessor, because WriteText had attached m_header for the lines
    // before it.
    m_files[kAssetFile].Attach(&m_head);
    m_head.SetMode(_Delimiter_Comma, _Quote_None);
    for (int i = 0; i < kAssetColumnCount; ++i) {
        StoreTextInto(m_head.Area(), Head()[static_cast<std::size_t>(i)], kAssetColumns[i].title);
    }
    ok &= WriteLine(m_head, kAssetFile);
    return ok;
}

int ClCSVEdit::WriteKindHeader(const StDATAINFO* data) {
    const BYTE form = data ? data->form : 0;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::string date = ";日付\t\t：";
    // The date is left blank when GetLocalTime leaves the year at zero. Month and day are not
    // zero-padded.
    if (now.wYear != 0) {
        date += std::to_string(now.wYear) + "/" + std::to_string(now.wMonth) + "/" +
                std::to_string(now.wDay);
    }
    const std::string lines[] = {
        kSlashLine,
        ";減価償却 資産種類ファイル",
        FormLine(form, ";顧問先\t\t：[0004 法人関与先]", ";顧問先\t\t：[0004 個人関与先]"),
        date,
        ";備考\t\t：",
        ";",
        kSlashLine,
        "",
        "[Commonlnf]",
        "SisanSyuruiCDKetasuu=2",
        FormLine(form, "HoujinKojinKubun=1", "HoujinKojinKubun=2"),
        std::string("Version=24. 0. 0. 0") + "(FILEVERSION=1.1)",
        "",
        "[Datalnf]",
        "SisanSyurui=1",
        "",
        "[SisanSyurui]",
    };
    int ok = 1;
    for (const std::string& line : lines) ok &= WriteText(kKindFile, line);
    return ok;
}

int ClCSVEdit::WriteKindRecord(const StSHISANKUBUNINFO* kind) {
    // A null kind writes nothing and counts as success.
    if (kind == nullptr) return 1;
    const StSHISANKUBUNINFO k = *kind;
    m_files[kKindFile].Attach(&m_ssc);
    m_ssc.SetMode(_Delimiter_Comma, _Quote_None);
    unsigned char* area = m_ssc.Area();
    std::memset(area, 0, kKindRecordSize);
    const auto& rows = Kind();
    const int code = k.kindCode;
    auto text = [&](int column, std::string_view value) {
        StoreTextInto(area, rows[column], value);
    };
    auto number = [&](int column, long long value) { StoreNumberInto(area, rows[column], value); };

    // Column 0 is always two characters for codes from 0 up: code 7 gives "07", code 123 gives
    // "12", and a negative code such as -1 stays "-1".
    text(0, std::to_string(code).size() < 2 ? ZeroPad(std::to_string(code), 2)
                                            : std::to_string(code).substr(0, 2));
    // The name is cleaned first and then cut to 12 bytes, so the warning shows the cleaned name
    // before the cut.
    text(1, cp932::CutAt(Clean(std::string_view(k.name, strnlen(k.name, sizeof k.name))), 12));
    text(2, code == 9 ? "繰延資産" : "有形固定資産");
    text(3, code == 11 ? "非償却資産" : "償却資産");
    // Code 11 leaves columns 4 and 5 at the zero bytes set above. A method other than 1 to 4 keeps
    // the default text.
    if (code != 11) {
        const char* method = "定率法";
        if (k.method == 2)
            method = code == 9 ? "均等償却" : "定額法";
        else if (k.method == 4)
            method = "一括決算";
        else if (k.method == 1 || k.method == 3)
            method = code == 9 ? "均等償却" : "定率法";
        text(4, method);
        text(5, "除却日まで償却");
    }
    const bool noShares = code == 9 || code == 11;
    // Codes 9 and 11 get 0 in both columns. Otherwise a residual share of 0 becomes 10, and column
    // 7 is 10 for code 10 and 5 for every other code.
    number(6, noShares ? 0 : (k.residualShare == 0 ? 10 : k.residualShare));
    number(7, noShares ? 0 : (code == 10 ? 10 : 5));
    const char* declared = "";
    // Codes outside 1 to 11 get the empty text.
    if (code == 1 || code == 4 || (code >= 6 && code <= 11))
        declared = "申告なし";
    else if (code == 2)
        declared = "構築物";
    else if (code == 3)
        declared = "機械及び装置";
    else if (code == 5)
        declared = "工具器具及び備品";
    text(8, declared);
    // This is 1'000'000, or 0 for code 11, written to columns 10, 11, 12 and 14; columns 9 and 13
    // are always 0.
    const long long hundred = code == 11 ? 0 : 100 * 10000LL;
    number(9, 0);
    number(10, hundred);
    number(11, hundred);
    number(12, hundred);
    number(13, 0);
    number(14, hundred);
    text(15, "該当しない");
    return WriteLine(m_ssc, kKindFile);
}

const char* ClCSVEdit::FormatAmount(const std::int64_t* amount) {
    // The returned pointer is valid only until the next call, which clears the buffer.
    m_amountText.clear();
    if (amount == nullptr) return m_amountText.c_str();
    const std::int64_t v = *amount;
    // Division truncates toward zero. For example, v = 123'456'789 gives "12345", and v = -5000
    // gives "0", which is still written because v is not zero. Only v = 0 gives an empty text.
    const std::int64_t whole = v / 10000;
    const std::string text = std::to_string(whole);
    if (v > kAmountHigh || v < kAmountLow) {
        Message(kAmountError, text.c_str());
        m_amountText = "************";
    } else if (v != 0) {
        m_amountText = text;
    }
    return m_amountText.c_str();
}

int ClCSVEdit::CheckCharClass(int mode, const char* text) const {
    if (text == nullptr) return 1;
    for (const char* p = text; *p != '\0'; ++p) {
        const char c = *p;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        // Mode 2 accepts ASCII letters only, and mode 3 accepts ASCII letters and digits; any
        // other mode accepts everything. A null or empty text passes.
        if (mode == 2 && !letter) return 0;
        if (mode == 3 && !letter && !digit) return 0;
    }
    return 1;
}

int ClCSVEdit::CheckDuplicateCode(const char* code) {
    const std::string c = code ? code : "";
    // Of the entries that clash, the earliest written decides, as a walk of the written codes
    // in order would find. An asset code and a breakdown code that begins with it clash in
    // either order.
    std::size_t earliest = std::numeric_limits<std::size_t>::max();
    int result = 0;
    // m_codes maps each recorded code to its place in writing order, and m_longCodeHeads maps the
    // first six characters of each longer code to its place. The result is 1 for an exact repeat
    // and 2 for a six-character prefix clash.
    auto consider = [&](const CodeIndex& codes, const std::string& key, int clash) {
        auto found = codes.find(key);
        if (found != codes.end() && found->second < earliest) {
            earliest = found->second;
            result = clash;
        }
    };
    consider(m_codes, c, 1);
    // For example, with "ABC123" recorded first, "ABC1234" finds its head "ABC123" and gets 2.
    // With "ABC1234" recorded first, "ABC123" is found in m_longCodeHeads and also gets 2.
    if (c.size() > 6) consider(m_codes, c.substr(0, 6), 2);
    if (c.size() == 6) consider(m_longCodeHeads, c, 2);
    if (result != 0) return result;
    // Only a code that clashes with nothing is recorded. emplace keeps the first place of a head
    // that repeats.
    const std::size_t place = m_codes.size();
    m_codes.emplace(c, place);
    if (c.size() > 6) m_longCodeHeads.emplace(c.substr(0, 6), place);
    return 0;
}

}  // namespace asset_export
