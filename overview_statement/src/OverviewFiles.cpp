/*
 * Reads and checks the two data files of an edition, the item list and the default assignments,
 * and looks accounts up in the books' account set. SectionBody cuts out the text between the
 * section marker and the end marker. ForEachLine then hands each line of that body to
 * ParseItemFile or ParseDefaultFile, and the first bad line stops the parse and is reported
 * through the optional fault text. Both parsers build a local list and replace the caller's list
 * only when the whole file is accepted. The account lookups open a cursor on the account set, find
 * or walk with it, and release it before returning. MakeAccountKey gives the text that ties
 * assignments to accounts.
 */
#include "overview_statement/OverviewFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/SetAccess.h"
#include "frame/document/XMLWriter.h"
#include "frame/settings/SettingsFile.h"
#include "win/paths.h"

namespace overview_statement {

// Twelve key words. An assignment key may be one of these words instead of an account key, as the
// tests do with "URIAGEDAKA" and "SISAN".
const char* const kKeyWords[12] = {"URIAGEDAKA",   "URIAGEGENKA",   "URIAGESOURIEKI",
                                   "EIGYOUSONEKI", "TOKUBETURIEKI", "TOKUBETUSONSITU",
                                   "ZEIBIKIMAE",   "SOREIGAI",      "SONOTAFUSAI",
                                   "SIHON",        "SISAN",         "FUSAI"};

namespace {

// Both data files keep their body between these two markers, and each marker counts only at the
// start of a line.
const char* const kSectionMarker = "[共通様式]";
const char* const kEndMarker = "[終了]";

// The position of `marker` at the start of a line of `text` from `from` on.
std::size_t FindAtLineStart(std::string_view text, std::string_view marker, std::size_t from) {
    // A match in the middle of a line is skipped and the search goes on one byte further. For
    // "x[終了]\n[終了]" the first match follows 'x' and is passed over; the second follows '\n' and is
    // returned.
    for (std::size_t pos = text.find(marker, from); pos != std::string_view::npos;
         pos = text.find(marker, pos + 1)) {
        if (pos == 0 || text[pos - 1] == '\n') return pos;
    }
    return std::string_view::npos;
}

// Calls `line(text, number)` for every line of `body`, without its CR LF or LF.
template <typename F>
bool ForEachLine(std::string_view body, F line) {
    // Lines are numbered from 1, because the number is raised before each call.
    int number = 0;
    std::size_t begin = 0;
    // A body ending in '\n' gives no empty last line, because begin then equals the size. An empty
    // line in the middle is still passed on, and both parsers reject it for lacking a '/'.
    while (begin < body.size()) {
        std::size_t feed = body.find('\n', begin);
        std::size_t end = feed == std::string_view::npos ? body.size() : feed;
        std::string_view text = body.substr(begin, end - begin);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        // The first line the callback refuses ends the walk, and nothing after it is read.
        if (!line(text, ++number)) return false;
        begin = end + 1;
    }
    return true;
}

bool Fail(std::string* fault, int line, const std::string& what) {
    if (fault) *fault = "line " + std::to_string(line) + ": " + what;
    return false;
}

// A whole decimal number of the field; nothing when the field is not one.
std::optional<long> Number(std::string_view field) {
    // At most nine characters, counting a leading '-', so the value always fits in a long. "-12"
    // gives -12. "+5", "-" and "1 " give nothing.
    if (field.empty() || field.size() > 9) return std::nullopt;
    long value = 0;
    std::size_t i = 0;
    bool negative = field[0] == '-';
    if (negative) i = 1;
    if (i == field.size()) return std::nullopt;
    for (; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9') return std::nullopt;
        value = value * 10 + (field[i] - '0');
    }
    return negative ? -value : value;
}

// Eight hex digits at most, so the value fits 32 bits, and either letter case is taken. "1f" gives
// 31, while "" and "0x1f" give nothing.
std::optional<std::uint32_t> HexCode(std::string_view field) {
    if (field.empty() || field.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : field) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

}  // namespace

// Any edition other than kEditionQM59 gets the QM55 file name; the same holds for DefaultFileName.
const char* ItemFileName(int edition) {
    return edition == kEditionQM59 ? "Quorvin24ToQm59_G_GaiKmk.dat"
                                   : "Quorvin24ToQm55_G_GaiKmk.dat";
}

const char* DefaultFileName(int edition) {
    return edition == kEditionQM59 ? "Quorvin24ToQm59_G_DefKmk.dat"
                                   : "Quorvin24ToQm55_G_DefKmk.dat";
}

// Writes "0x" and then two lowercase hex digits per byte, high nibble first, so every key is 34
// characters. An id whose first byte is 0x3C starts "0x3c".
std::string MakeAccountKey(const BYTE (&accountId)[16]) {
    static const char kDigits[] = "0123456789abcdef";
    std::string key = "0x";
    for (BYTE b : accountId) {
        key.push_back(kDigits[b >> 4]);
        key.push_back(kDigits[b & 0x0F]);
    }
    return key;
}

namespace {

// Callers treat a null set as a failed lookup.
ClSetKamoku* Accounts() {
    ClDataMgr* mgr = ClDataMgr::Inst(nullptr);
    return books::GetSet<ClSetKamoku>(mgr);
}

}  // namespace

// A code below books::kSubAccountUnit is first turned into an account code by
// books::CodeOfAccount. The cursor is released whether or not the find succeeds, and `out` is
// written only on success.
bool FindAccountByCode(long code, StKAMOKUINFO* out) {
    if (code < books::kSubAccountUnit) code = books::CodeOfAccount(code);
    ClSetKamoku* accounts = Accounts();
    if (!accounts) return false;
    StFINDINFO find[1]{};
    find[0].item = 2;
    find[0].comparison = 1;
    find[0].valueType = 3;
    find[0].value32 = static_cast<std::int32_t>(code);
    long handle = 0;
    if (accounts->GetCursor(&handle) != BKR_OK) return false;
    StKAMOKUINFO found{};
    bool ok = accounts->ReadyCursor(handle) == BKR_OK &&
              accounts->WalkFind(find, &found, handle) == BKR_OK;
    accounts->ReleaseCursor(handle);
    if (ok && out) *out = found;
    return ok;
}

// Walks every account in order and returns the code of the first one whose key matches, or -1.
// Codes below 1, sub-accounts and accounts with notListed set to 1 never match.
long FindAccountByKey(std::string_view key, StKAMOKUINFO* out) {
    ClSetKamoku* accounts = Accounts();
    if (!accounts) return -1;
    long handle = 0;
    if (accounts->GetCursor(&handle) != BKR_OK) return -1;
    long code = -1;
    if (accounts->ReadyCursor(handle) == BKR_OK) {
        StKAMOKUINFO account{};
        while (accounts->Walk(&account, handle) == BKR_OK) {
            if (account.code < 1 || books::IsSubAccount(account.code) || account.notListed == 1) {
                continue;
            }
            if (MakeAccountKey(account.accountId) == key) {
                if (out) *out = account;
                code = account.code;
                break;
            }
        }
    }
    accounts->ReleaseCursor(handle);
    return code;
}

// Takes a code and returns a key or nothing, which is how ParseDefaultFile calls its lookup.
std::optional<std::string> AccountKeyOfCode(long code) {
    StKAMOKUINFO account{};
    if (!FindAccountByCode(code, &account)) return std::nullopt;
    return MakeAccountKey(account.accountId);
}

// The body starts after the marker and one CR LF or LF, and it ends just before the end-marker
// line. For "[共通様式]\r\nA\n[終了]" the body is "A\n". Nothing is returned when either marker is
// missing.
std::optional<std::string_view> SectionBody(std::string_view text) {
    std::size_t marker = FindAtLineStart(text, kSectionMarker, 0);
    if (marker == std::string_view::npos) return std::nullopt;
    std::size_t begin = marker + std::strlen(kSectionMarker);
    if (begin < text.size() && text[begin] == '\r') ++begin;
    if (begin < text.size() && text[begin] == '\n') ++begin;
    std::size_t end = FindAtLineStart(text, kEndMarker, begin);
    if (end == std::string_view::npos) return std::nullopt;
    return text.substr(begin, end - begin);
}

// Each line is "code/side/classcodes/caption/element;". Text after ';' is ignored, so the caption
// and the class codes cannot hold '/'.
bool ParseItemFile(std::string_view text, int edition, ItemList& items, std::string* fault) {
    std::optional<std::string_view> body = SectionBody(text);
    if (!body) return Fail(fault, 0, "no section [共通様式] ending in [終了]");
    ItemList read;
    bool ok = ForEachLine(*body, [&](std::string_view line, int number) {
        std::string_view fields[5];
        std::size_t pos = 0;
        // The first four fields end at a '/', and the fifth ends at the ';'.
        for (int f = 0; f < 4; ++f) {
            std::size_t slash = line.find('/', pos);
            if (slash == std::string_view::npos)
                return Fail(fault, number, "fewer than five fields");
            fields[f] = line.substr(pos, slash - pos);
            pos = slash + 1;
        }
        std::size_t semicolon = line.find(';', pos);
        if (semicolon == std::string_view::npos) return Fail(fault, number, "no ';'");
        fields[4] = line.substr(pos, semicolon - pos);

        ItemRecord item;
        std::optional<long> code = Number(fields[0]);
        std::optional<long> side = Number(fields[1]);
        // The item code must be 1 to 32767 so that it fits a short. The side is only required to
        // be a number.
        if (!code || *code < 1 || *code > 32767 || !side) {
            return Fail(fault, number, "code or side is not a number");
        }
        item.itemCode = static_cast<short>(*code);
        item.side = static_cast<short>(*side);
        std::size_t count = 0;
        std::size_t start = 0;
        std::string_view codes = fields[2];
        // Class codes are hex values joined by '+'. For "a0+b1" the codes are 0xa0 and 0xb1. An
        // empty field, or an empty code as in "a0++b1", fails in HexCode. An eleventh code fails
        // before it is stored.
        while (true) {
            std::size_t plus = codes.find('+', start);
            std::string_view one = codes.substr(
                start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
            std::optional<std::uint32_t> value = HexCode(one);
            if (!value) return Fail(fault, number, "a class code is not hexadecimal");
            if (count == kClassCodeCount) return Fail(fault, number, "more than ten class codes");
            item.classCodes[count++] = *value;
            if (plus == std::string_view::npos) break;
            start = plus + 1;
        }
        if (fields[3].size() > kCaptionBytes) return Fail(fault, number, "caption over 30 bytes");
        if (fields[4].size() > kElementBytes) {
            return Fail(fault, number, "element name over 50 bytes");
        }
        item.caption = std::string(fields[3]);
        item.elementName = std::string(fields[4]);
        // A name holding "-" is never written, so it need not be one the file can carry.
        if (item.elementName.find('-') == std::string::npos &&
            !frame::IsXmlName(item.elementName)) {
            return Fail(fault, number, "element name is not a valid XML name");
        }
        // The first item must be item 1 and each later code must be strictly greater. This also
        // forbids duplicate codes.
        if (read.empty() ? item.itemCode != 1 : item.itemCode <= read.back().itemCode) {
            return Fail(fault, number, "items not in ascending order from item 1");
        }
        read.push_back(std::move(item));
        return true;
    });
    if (!ok) return false;
    // The bound comes from the edition. Were it 36, item 35 would have to be present and item 36
    // would have to follow it directly. OutputData relies on this when it closes the annual block.
    const short bound = AnnualBound(edition);
    bool lastAnnual = false;
    bool firstMonthly = false;
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (read[i].itemCode == bound - 1) lastAnnual = true;
        // Codes strictly ascend, so the bound appears at most once and this test decides the
        // matter.
        if (read[i].itemCode == bound) firstMonthly = i > 0 && read[i - 1].itemCode == bound - 1;
    }
    if (!lastAnnual || !firstMonthly) {
        return Fail(fault, 0,
                    "items " + std::to_string(bound - 1) + " and " + std::to_string(bound) +
                        " must close the annual items and open the monthly items");
    }
    // The caller's list changes only when the whole file has been accepted.
    items = std::move(read);
    return true;
}

// Each line is "code/entry,entry,...,", and only text followed by a comma is an entry. For
// "20/1100,SISAN,tail" the number 1100 goes through the lookup, "SISAN" is kept as a key word, and
// "tail" is dropped.
bool ParseDefaultFile(std::string_view text, const AccountLookup& lookup, AssignmentList& defaults,
                      std::string* fault) {
    std::optional<std::string_view> body = SectionBody(text);
    if (!body) return Fail(fault, 0, "no section [共通様式] ending in [終了]");
    AssignmentList read;
    bool ok = ForEachLine(*body, [&](std::string_view line, int number) {
        std::size_t slash = line.find('/');
        if (slash == std::string_view::npos) return Fail(fault, number, "no '/'");
        std::optional<long> code = Number(line.substr(0, slash));
        if (!code || *code < 1 || *code > 32767) {
            return Fail(fault, number, "item code is not a number");
        }
        std::size_t pos = slash + 1;
        // Text after the last comma is no entry.
        for (std::size_t comma = line.find(',', pos); comma != std::string_view::npos;
             pos = comma + 1, comma = line.find(',', pos)) {
            std::string_view entry = line.substr(pos, comma - pos);
            if (entry.empty()) return Fail(fault, number, "empty entry");
            // atol reads any leading number, so "12x" counts as the code 12. Text with no leading
            // digits gives 0 and is treated as a key word.
            const long value = std::atol(std::string(entry).c_str());
            AssignmentRecord record{static_cast<short>(*code), {}};
            if (value != 0) {
                std::optional<std::string> key = lookup ? lookup(value) : std::nullopt;
                // A code the lookup cannot resolve, or any code at all when there is no lookup, is
                // dropped without a fault.
                if (!key) continue;
                record.key = *key;
            } else {
                if (entry.size() > kKeyBytes) return Fail(fault, number, "key word over 34 bytes");
                record.key = std::string(entry);
            }
            read.push_back(std::move(record));
        }
        return true;
    });
    if (!ok) return false;
    defaults = std::move(read);
    return true;
}

// Returns Missing when _access finds no file and Broken when the file exists but cannot be read
// whole. `text` changes only on Read.
FileRead ReadDataFile(const char* name, std::string& text) {
    if (_access(name, 0) != 0) return FileRead::Missing;
    std::optional<std::string> whole = frame::ReadWholeFile(name);
    if (!whole) return FileRead::Broken;
    text = std::move(*whole);
    return FileRead::Read;
}

}  // namespace overview_statement
