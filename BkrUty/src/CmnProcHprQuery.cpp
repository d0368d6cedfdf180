/*
 * Answers common queries for the book-keeping screens: menu rights and filters, per-user ledger
 * environments, consumption-tax settings, fields of the selected data set, and account,
 * sub-account and department texts. Most methods clear their output first and fetch a manager or
 * set object. They then pass the library code through Checked, so a non-fatal code reads as 0 and
 * a fatal one is recorded and reads as -1; a missing object is recorded and reads as -1. Data-set
 * records carry an extension area, bounded here at 256 bytes, that is read and written by key
 * through a fixed field table; MarkAndCheckTaxKind uses it to mark a record once. Blank stripping
 * walks text as single- and double-byte characters, so a trail byte is never cut from its lead
 * byte.
 */
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "BkrUty/CmnProcHpr.h"
#include "books/BkrAsset.h"
#include "books/BkrCmn.h"
#include "books/BkrCmnMenu.h"
#include "books/BkrFileMgr.h"
#include "books/BkrLink.h"
#include "books/BkrMsgMgr.h"
#include "books/Vocabulary.h"
#include "win/mbcs.h"

namespace BkrUty {

namespace {

// Records the code under this source name at the caller's line, which the default argument takes
// at each call site; a code of 0 clears the last error instead.
long Rec(long code, std::source_location where = std::source_location::current()) {
    return RecordResult(code, "CmnProcHpr", static_cast<int>(where.line()));
}

// The numbered fields of the extension area of a data-set record.
struct ExtItem {
    // Number that callers pass to GetExtItem and SetExtItem; -1 ends the table.
    int key;
    // Byte position within the extension area.
    int offset;
    // Width in bytes: 1 for a single byte, 4 for a 32-bit integer copied whole.
    int size;
};
// Keys 1 to 21 lie back to back. Keys 5 and 6 take four bytes each at offsets 4 and 8, so key 7
// starts at 12. The {-1, 0, 0} row stops the search.
constexpr ExtItem kExtItems[] = {
    {1, 0, 1},   {2, 1, 1},   {3, 2, 1},   {4, 3, 1},   {5, 4, 4},   {6, 8, 4},
    {7, 12, 1},  {8, 13, 1},  {9, 14, 1},  {10, 15, 1}, {11, 16, 1}, {12, 17, 1},
    {13, 18, 1}, {14, 19, 1}, {15, 20, 1}, {16, 21, 1}, {17, 22, 1}, {18, 23, 1},
    {19, 24, 1}, {20, 25, 1}, {21, 26, 1}, {-1, 0, 0},
};
// Bound that each field's end must keep; FindExtItem refuses a field past it.
constexpr std::size_t kExtAreaSize = 256;

// Linear search by key. It returns null for an unknown key or for a field ending beyond
// kExtAreaSize. For example, key 6 ends at 8 + 4 = 12 and is accepted.
const ExtItem* FindExtItem(int key) {
    for (const ExtItem& item : kExtItems) {
        if (item.key == -1) break;
        if (item.key == key) {
            return static_cast<std::size_t>(item.offset + item.size) <= kExtAreaSize ? &item
                                                                                     : nullptr;
        }
    }
    return nullptr;
}

// Extension key of the byte that marks a data set as handled by MarkAndCheckTaxKind.
constexpr int kTaxKindMark = 7;
// Data sets whose period starts before this value are never marked or checked.
constexpr long kTaxKindFrom = 20150401;

// The product's current data set (kind kSetData, index 0), or null when the object is absent or is
// not a ClSetData.
ClSetData* CurrentSetData() {
    return dynamic_cast<ClSetData*>(ClDataMgr::Inst(nullptr)->GetSetObject(kSetData, 0));
}

// Writes a data-set record back through the data cursor: the record of the same number is
// replaced and the set saved.
long WriteBack(ClSetData* data, const StDATAINFO& info) {
    if (data == nullptr) return BKR_ERR_NO_OBJECT;
    long handle = 0;
    long rc = data->GetDatCursor(&handle);
    if (rc != 0) return rc;
    rc = data->ReadyDat(handle, 0);
    StDATAINFO rec{};
    // Walks until the record numbered info.dataNo is current. Reaching the end leaves a nonzero
    // code, so no record is edited and nothing is saved.
    while (rc == 0 && (rc = data->WalkDat(&rec, handle)) == 0 && rec.dataNo != info.dataNo) {
    }
    if (rc == 0) rc = data->EditDat(&info, handle);
    // The cursor is released on every path after it was obtained, and before the save.
    data->ReleaseDatCursor(handle);
    if (rc == 0) rc = data->Save();
    return rc;
}

}  // namespace

// Reads one field into *value: a one-byte field as its byte, a four-byte field through memcpy so
// the offset needs no alignment. It answers false for an unknown key or a null value and leaves
// *value untouched.
bool ClCmnProcHpr::GetExtItem(const StDATAINFO& info, int key, long* value) {
    const ExtItem* item = FindExtItem(key);
    if (item == nullptr || value == nullptr) return false;
    if (item->size == 1) {
        *value = info.extension[item->offset];
    } else {
        std::int32_t v = 0;
        std::memcpy(&v, info.extension + item->offset, sizeof v);
        *value = v;
    }
    return true;
}

// Writes value into the field for key. A one-byte field keeps only the low byte, so 257 stores 1;
// a four-byte field keeps the value cast to 32 bits. It answers false only for an unknown key.
bool ClCmnProcHpr::SetExtItem(StDATAINFO& info, int key, long value) {
    const ExtItem* item = FindExtItem(key);
    if (item == nullptr) return false;
    if (item->size == 1) {
        info.extension[item->offset] = static_cast<BYTE>(value);
    } else {
        std::int32_t v = static_cast<std::int32_t>(value);
        std::memcpy(info.extension + item->offset, &v, sizeof v);
    }
    return true;
}

// Turns a library code into this helper's convention. Any code that IsFatal does not flag, errors
// included, becomes 0. A flagged code is recorded at the caller's line and becomes -1.
long ClCmnProcHpr::Checked(long result, std::source_location where) {
    if (!IsFatal(result)) return 0;
    RecordResult(result, "CmnProcHpr", static_cast<int>(where.line()));
    return -1;
}

// Menus.

long ClCmnProcHpr::CheckMenuKengen(long menuNo, long item) {
    // Checks the rights number of the menu entry; MenuAnswer turns lookup failures and negative
    // answers into 0 or -1.
    return MenuAnswer(menuNo, item, [](const StMNKINFO& entry) {
        return ClFilterMgr::Inst()->FilterCheckKengen(entry.rightsNo);
    });
}

long ClCmnProcHpr::CheckMenuKengen(long menuNo, long item, long extra) {
    // Same check, with the extra argument passed through to the filter.
    return MenuAnswer(menuNo, item, [extra](const StMNKINFO& entry) {
        return ClFilterMgr::Inst()->FilterCheckKengen(entry.rightsNo, extra);
    });
}

long ClCmnProcHpr::CheckMenuFilter(long menuNo, long item) {
    // Checks the entry's rights number together with its filter number.
    return MenuAnswer(menuNo, item, [](const StMNKINFO& entry) {
        return ClFilterMgr::Inst()->FilterCheck(entry.rightsNo, entry.filterNo);
    });
}

// Looks up the menu entry and hands it to check. A missing entry (BKR_NO_RECORD) answers 0. Any
// other lookup code, and any negative answer, goes through Checked: it answers 0 unless fatal and
// -1 if fatal. A zero or positive answer passes through unchanged.
long ClCmnProcHpr::MenuAnswer(long menuNo, long item,
                              const std::function<long(const StMNKINFO&)>& check) {
    long found = BKR_OK;
    const StMNKINFO* entry = ClMenuMgr::Inst()->GetMenuInfo(menuNo, item, &found);
    if (entry == nullptr) return found == BKR_NO_RECORD ? 0 : Checked(found);
    const long answer = check(*entry);
    return answer < 0 ? Checked(answer) : answer;
}

// User environments.

namespace {

// System user object of the data manager. Every user-environment method below records
// BKR_ERR_FAILED and answers -1 when it is null.
ClSysUser* UserObject() {
    return ClDataMgr::Inst(nullptr)->GetSysUserObject();
}

}  // namespace

long ClCmnProcHpr::GetChoboEnv(int kind, StCHOBOENVINFO* env) {
    // The output is zeroed before the user object is fetched, so the caller sees an empty
    // environment on every failure path.
    if (env != nullptr) std::memset(env, 0, sizeof *env);
    ClSysUser* user = UserObject();
    if (user == nullptr) {
        Rec(BKR_ERR_FAILED);
        return -1;
    }
    return Checked(user->GetChoboEnv(kind, env));
}

long ClCmnProcHpr::SetChoboEnv(int kind, const StCHOBOENVINFO* env) {
    ClSysUser* user = UserObject();
    if (user == nullptr) {
        Rec(BKR_ERR_FAILED);
        return -1;
    }
    return Checked(user->SetChoboEnv(kind, env));
}

long ClCmnProcHpr::GetChoboSelectInfo(int kind, int number, StCHOBOSELECTINFO* info) {
    if (info != nullptr) std::memset(info, 0, sizeof *info);
    ClSysUser* user = UserObject();
    if (user == nullptr) {
        Rec(BKR_ERR_FAILED);
        return -1;
    }
    return Checked(user->GetChoboSelectInfo(kind, number, info));
}

long ClCmnProcHpr::SetChoboSelectInfo(int kind, int number, const StCHOBOSELECTINFO* info) {
    ClSysUser* user = UserObject();
    if (user == nullptr) {
        Rec(BKR_ERR_FAILED);
        return -1;
    }
    // Save runs unless setting the selection gave a fatal code.
    if (Checked(user->SetChoboSelectInfo(kind, number, info)) != 0) return -1;
    return Checked(user->Save());
}

long ClCmnProcHpr::GetUserEnv(StRYKINFO* env) {
    if (env != nullptr) std::memset(env, 0, sizeof *env);
    ClSysUser* user = UserObject();
    if (user == nullptr) {
        Rec(BKR_ERR_FAILED);
        return -1;
    }
    return Checked(user->GetUserEnv(env));
}

// The text goes only into a buffer it fits with its NUL; a longer one is refused, not cut.
long ClCmnProcHpr::GetUserEnvItem(char* text, std::size_t size, long* value) {
    // Outputs are cleared before the argument check, so even a refused call leaves empty text and
    // 0.
    if (text != nullptr && size > 0) text[0] = '\0';
    if (value != nullptr) *value = 0;
    if (text == nullptr || size == 0 || value == nullptr) {
        Rec(BKR_ERR_ARGUMENT);
        return -1;
    }
    StRYKINFO env{};
    if (GetUserEnv(&env) != 0) return -1;
    // strnlen bounds the read by the field size, so a field without a NUL still has a length.
    const std::size_t length = strnlen(env.text, sizeof env.text);
    // A 10-character text needs a size of at least 11; with size 10 the call is refused and text
    // stays empty.
    if (length >= size) {
        Rec(BKR_ERR_ARGUMENT);
        return -1;
    }
    // Copies only the measured bytes and terminates them. The stored value is then scaled by 1000,
    // so 5 answers 5000.
    std::memcpy(text, env.text, length);
    text[length] = '\0';
    *value = static_cast<long>(env.value) * 1000;
    return 0;
}

// Consumption-tax settings.

ClSetShohizei* ClCmnProcHpr::ShohizeiSet() {
    // Consumption-tax set of kind kSetShohizei at index 1 from the set manager; null when there is
    // no manager or the object is not that type.
    ClSetMgr* mgr = GetSetMgr();
    return mgr != nullptr ? dynamic_cast<ClSetShohizei*>(mgr->GetSetObject(kSetShohizei, 1))
                          : nullptr;
}

// Reads the whole settings record and answers the byte at index; the three callers below take
// bytes 0, 1 and 2. A non-fatal read code leaves the zeroed record, whose bytes answer 0.
long ClCmnProcHpr::GetShohizeiByte(int index) {
    ClSetShohizei* set = ShohizeiSet();
    if (set == nullptr) {
        Rec(BKR_ERR_FAILED);
        return -1;
    }
    StSHOHIZEIINFO info{};
    if (Checked(set->Get(&info)) != 0) return -1;
    return reinterpret_cast<const BYTE*>(&info)[index];
}

long ClCmnProcHpr::GetTaxationType() {
    return GetShohizeiByte(0);
}

long ClCmnProcHpr::GetShohizeiFlag1() {
    return GetShohizeiByte(1);
}

long ClCmnProcHpr::GetShohizeiFlag2() {
    return GetShohizeiByte(2);
}

long ClCmnProcHpr::GetTaxRateDay(long date, long* day) {
    // *day is cleared first. Any nonzero code from the set is recorded and answers -1; success
    // clears the last error.
    if (day != nullptr) *day = 0;
    ClSetShohizei* set = ShohizeiSet();
    if (set == nullptr) {
        Rec(BKR_ERR_FAILED);
        return -1;
    }
    long rc = set->GetTaxRateDay(date, day);
    IsFatal(rc);
    if (rc != 0) {
        Rec(rc);
        return -1;
    }
    Rec(0);
    return 0;
}

// Copies the look parameters held by the look manager. When none are held, params is zeroed and
// BKR_ERR_IO goes through Checked, answering -1 only if that code is fatal.
long ClCmnProcHpr::GetLookParam(StLOOKPARAMS* params) {
    if (params == nullptr) {
        Rec(BKR_ERR_ARGUMENT);
        return -1;
    }
    const StLOOKPARAMS* stored = ClLookMgr::Inst()->GetLookParam();
    if (stored == nullptr) {
        std::memset(params, 0, sizeof *params);
        return Checked(BKR_ERR_IO);
    }
    std::memcpy(params, stored, sizeof *params);
    return 0;
}

// Builds the output-folder path followed by fileName. It answers 1 on success, or 0 when path is
// null or the result is too long, and path then stays zeroed. For example, a 250-byte folder and a
// 20-byte name give 270 bytes, which is over 260. The result must also be shorter than size to
// leave room for the NUL.
long ClCmnProcHpr::GetAppFilePath(const char* fileName, char* path, unsigned size) {
    if (path == nullptr) return 0;
    std::memset(path, 0, size);
    std::string joined = ClFileMgr::Inst()->GetAppFolderPath(ClFileMgr::FolderOutput);
    joined += fileName != nullptr ? fileName : "";
    if (joined.size() > 260 || joined.size() >= size) return 0;
    std::memcpy(path, joined.c_str(), joined.size() + 1);
    return 1;
}

// Fields of the selected data set.

long ClCmnProcHpr::GetDataStartMonth(short* month) {
    // Answers -1 for a null pointer. Otherwise *month is preset to -1, which stays when the
    // selected record cannot be read.
    if (month == nullptr) return -1;
    *month = -1;
    StDATAINFO info{};
    if (GetDataInfo(&info, 0) != 0) return -1;
    *month = info.introMonth;
    return 0;
}

// Empty text when the selected record cannot be read; the name is cut at its first NUL or at the
// field size.
CString ClCmnProcHpr::GetCompanyName() {
    StDATAINFO info{};
    if (GetDataInfo(&info, 0) != 0) return CString();
    return CString(
        std::string(info.companyName, strnlen(info.companyName, sizeof info.companyName)));
}

// Folds the field to 0 or 1, so any nonzero value reads as 1; GetManufacturingFlag does the same
// for its field.
long ClCmnProcHpr::GetInterimFlag(int* flag) {
    if (flag == nullptr) return -1;
    *flag = 0;
    StDATAINFO info{};
    if (GetDataInfo(&info, 0) != 0) return -1;
    *flag = info.interimClosing != 0 ? 1 : 0;
    return 0;
}

long ClCmnProcHpr::GetManufacturingFlag(int* flag) {
    if (flag == nullptr) return -1;
    *flag = 0;
    StDATAINFO info{};
    if (GetDataInfo(&info, 0) != 0) return -1;
    *flag = info.manufacturingCost != 0 ? 1 : 0;
    return 0;
}

// A company walk that fails answers its code: codes left at 0 would look like a company
// without codes.
long ClCmnProcHpr::GetCompanyCodes(short* code1, short* code2) {
    if (code1 != nullptr) *code1 = 0;
    if (code2 != nullptr) *code2 = 0;
    StDATAINFO info{};
    // Companies are matched by the group id of the selected record.
    if (GetDataInfo(&info, 0) != 0) return Rec(BKR_ERR_NO_OBJECT);
    ClSetData* data = CurrentSetData();
    if (data == nullptr) return Rec(BKR_ERR_NO_OBJECT);
    // Shows the code's message and is true when CheckFatalErrorWithMsg answers nonzero.
    auto check = [](long rc) {
        return ClMsgMgr::Inst()->CheckFatalErrorWithMsg(rc, -1, 0, nullptr) != 0;
    };
    long handle = 0;
    long rc = data->GetKshCursor(&handle);
    if (rc != 0 && check(rc)) return Rec(rc);
    // When the check answers zero for a cursor failure, the call answers success with both codes
    // left at 0.
    if (rc != 0) return Rec(0);
    rc = data->ReadyKsh(handle);
    if (rc != 0 && check(rc)) {
        data->ReleaseKshCursor(handle);
        return Rec(rc);
    }
    StKAISHAINFO company{};
    // Stops at the first company with the same group id. If the walk ends with BKR_NO_RECORD, that
    // counts as success with the codes at 0.
    while (rc == 0 && (rc = data->WalkKsh(&company, handle)) == 0) {
        if (company.groupId == info.groupId) {
            if (code1 != nullptr) *code1 = company.code1;
            if (code2 != nullptr) *code2 = company.code2;
            break;
        }
    }
    data->ReleaseKshCursor(handle);
    if (rc != 0 && rc != BKR_NO_RECORD) {
        check(rc);
        return Rec(rc);
    }
    return Rec(0);
}

CString ClCmnProcHpr::FormatCompanyCodes() {
    short code1 = 0;
    short code2 = 0;
    CString text;
    // Joins zero-padded four-digit codes with a dash, so 12 and 3 give "0012-0003". The text stays
    // empty unless GetCompanyCodes answers 0.
    if (GetCompanyCodes(&code1, &code2) == 0) text.Format("%04d-%04d", code1, code2);
    return text;
}

// Maps a key message to the digit 0-9 from the main row or the numeric pad, so VK_NUMPAD7 answers
// 7. Any other message or key, function keys included, answers fallback.
int ClCmnProcHpr::GetKeyNumber(const MSG& msg, int fallback) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP && msg.message != WM_SYSKEYDOWN) {
        return fallback;
    }
    const WPARAM key = msg.wParam;
    if (key >= static_cast<WPARAM>(VK_F1) && key <= static_cast<WPARAM>(VK_F12)) return fallback;
    if (key >= '0' && key <= '9') return static_cast<int>(key - '0');
    if (key >= static_cast<WPARAM>(VK_NUMPAD0) && key <= static_cast<WPARAM>(VK_NUMPAD9)) {
        return static_cast<int>(key - VK_NUMPAD0);
    }
    return fallback;
}

// The mark is written only once the answer it stands for is known (the settings read), and it
// reaches the caller's record only once it is saved: a failure leaves the data set unmarked,
// so a later call can still answer 1.
long ClCmnProcHpr::MarkAndCheckTaxKind(StDATAINFO* info) {
    // Answers 0 without marking for a null record, for dataNo -1, for a record already marked, or
    // for a period starting before kTaxKindFrom.
    if (info == nullptr || info->dataNo == -1) return 0;
    long marked = 0;
    GetExtItem(*info, kTaxKindMark, &marked);
    if (marked != 0) return 0;
    if (info->periodStart < kTaxKindFrom) return 0;
    // Past-results data sets are marked without reading the tax settings and always answer 0.
    const bool pastResults = info->introMonth == books::kPastResultsMonth;
    StSHOHIZEIINFO tax{};
    if (!pastResults) {
        ClSetShohizei* set = ShohizeiSet();
        if (set == nullptr) {
            Rec(BKR_ERR_FAILED);
            return -1;
        }
        if (Checked(set->Get(&tax)) != 0) return -1;
    }
    // The mark goes on a copy first; WriteBack must edit and save it before the caller's record is
    // marked.
    StDATAINFO record = *info;
    SetExtItem(record, kTaxKindMark, 1);
    if (WriteBack(CurrentSetData(), record) != 0) return -1;
    SetExtItem(*info, kTaxKindMark, 1);
    if (pastResults) return 0;
    // Answers 1 only for simplified taxation with main business type 4 or 5.
    return tax.taxationType == books::taxation::kSimplified &&
                   (tax.mainBusinessType == 4 || tax.mainBusinessType == 5)
               ? 1
               : 0;
}

// Answers 0 for no record and 1 when depreciationOption is not 1. Otherwise it answers 2 when
// option16 of the rule's option info is 0, else 0. It answers -1 when the rule cannot be made or
// read; unique_ptr deletes the rule on every return.
long ClCmnProcHpr::GetGenkaOptKind(const StDATAINFO* info) {
    if (info == nullptr || info->dataNo == -1) return 0;
    if (info->depreciationOption != 1) return 1;
    std::unique_ptr<ClRuleGenkashokyaku> rule(new (std::nothrow) ClRuleGenkashokyaku());
    if (rule == nullptr) {
        Rec(BKR_ERR_FAILED);
        return -1;
    }
    // The rule is given the set manager, the record and the option link before GetGenkaOptInfo is
    // asked.
    rule->AttachSetMgr(ClDataMgr::Inst(nullptr)->GetSetMgr());
    rule->SetCurDataID(info);
    rule->AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
    StSHISANOPTINFO options{};
    long rc = rule->GetGenkaOptInfo(&options);
    if (rc != 0) {
        Rec(rc);
        return -1;
    }
    return options.option16 == 0 ? 2 : 0;
}

// Account code and name texts.

CString ClCmnProcHpr::FormatKmkCode(long account, long subAccount, long department) {
    // An account above 9999 is divided by 10000 (1230000 gives 123), while 45 stays 45. A
    // sub-account above 9999 keeps its last four digits. FormatKmkCode(1230000, 12, 3) gives
    // "0123.0012-0003", and a non-positive number gives empty text.
    const long number = account / 10000 > 0 ? account / 10000 : account;
    if (subAccount > 9999) subAccount %= 10000;
    CString text;
    if (number <= 0) return text;
    text.Format("%04ld", number);
    CString part;
    if (subAccount > 0) {
        part.Format(".%04ld", subAccount);
        text += part;
    }
    if (department > 0) {
        part.Format("-%04ld", department);
        text += part;
    }
    return text;
}

CString ClCmnProcHpr::FormatKmkName(long account, long subAccount, long department, int slash) {
    // Names are looked up by full code: the account at number * 10000 and the sub-account at that
    // code plus subAccount, so 123 and 12 look up 1230000 and 1230012. Each failed lookup returns
    // the text built so far. A nonzero slash joins the parts with "/"; otherwise "." and "-" are
    // used, as in FormatKmkCode.
    const long code = (account / 10000 > 0 ? account / 10000 : account) * 10000;
    if (subAccount > 9999) subAccount %= 10000;
    CString text;
    if (code <= 0) return text;
    // Each name is cut at its NUL or field size, then stripped with mode 0x70, which StripBlanks
    // turns into trim 7: leading, trailing and inner blanks.
    auto nameOf = [](const char* field, std::size_t size) {
        return StripBlanks(CString(std::string(field, strnlen(field, size))), 0x70);
    };
    StKAMOKUINFO kmk{};
    if (m_dbProcHpr.FindKmk(code, &kmk) != 0) return text;
    text = nameOf(kmk.name, sizeof kmk.name);
    if (subAccount > 0) {
        if (m_dbProcHpr.FindKmk(code + subAccount, &kmk) != 0) return text;
        text += slash ? "/" : ".";
        text += nameOf(kmk.name, sizeof kmk.name);
    }
    if (department > 0) {
        StBUMONINFO bmn{};
        if (m_dbProcHpr.FindBmn(department, &bmn) != 0) return text;
        text += slash ? "/" : "-";
        text += nameOf(bmn.name, sizeof bmn.name);
    }
    return text;
}

// Bits 4 to 6 of mode become the trim mask, and all three blank kinds are stripped. The buffer
// holds the text's length plus one, which is enough because stripping never grows text. Empty text
// or a failed strip gives empty text.
CString ClCmnProcHpr::StripBlanks(const CString& text, unsigned mode) {
    if (text.IsEmpty()) return CString();
    std::string out(static_cast<std::size_t>(text.GetLength()) + 1, '\0');
    if (StripBlanksMbcs(text, out.data(), out.size(), (mode >> 4) & 7, 7) != 0) return CString();
    out.resize(std::strlen(out.c_str()));
    return CString(out);
}

// Trim bit 1 drops leading blanks, bit 2 trailing ones and bit 4 inner ones. In blankSet, bit 1
// counts spaces, bit 2 the byte pair 0x81 0x40 and bit 4 tabs. out needs room for the whole source
// plus its NUL; otherwise it is emptied and BKR_ERR_ARGUMENT is returned. For example, "  a b  "
// with trim 3 gives "a b".
long ClCmnProcHpr::StripBlanksMbcs(const char* source, char* out, std::size_t size, unsigned trim,
                                   unsigned blankSet) {
    if (source == nullptr || out == nullptr) return BKR_ERR_ARGUMENT;
    const std::string_view text(source);
    if (size < text.size() + 1) {
        if (size > 0) out[0] = '\0';
        return BKR_ERR_ARGUMENT;
    }
    // The text as characters: a lead byte followed by a trail byte is one character.
    struct Unit {
        std::size_t pos;
        std::size_t len;
        bool blank;
    };
    std::vector<Unit> units;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A lead byte at the very end, or one not followed by a trail byte, stands alone as one
        // byte.
        const bool pair = cp932::IsLead(c) && i + 1 < text.size() &&
                          cp932::IsTrail(static_cast<unsigned char>(text[i + 1]));
        const std::size_t len = pair ? 2 : 1;
        bool blank;
        if (pair) {
            blank =
                (blankSet & 2) != 0 && c == 0x81 && static_cast<unsigned char>(text[i + 1]) == 0x40;
        } else {
            blank = ((blankSet & 1) != 0 && c == ' ') || ((blankSet & 4) != 0 && c == '\t');
        }
        units.push_back({i, len, blank});
        i += len;
    }
    // first and last bound the non-blank units; when there are none, first stays at units.size().
    std::size_t first = units.size();
    std::size_t last = 0;
    for (std::size_t u = 0; u < units.size(); ++u) {
        if (!units[u].blank) {
            if (first == units.size()) first = u;
            last = u;
        }
    }
    std::size_t n = 0;
    for (std::size_t u = 0; u < units.size(); ++u) {
        const Unit& unit = units[u];
        if (unit.blank) {
            const bool leading = u < first;
            // In an all-blank text every unit is both leading and trailing, so either trim bit 1
            // or trim bit 2 empties it.
            const bool trailing = first == units.size() || u > last;
            if ((leading && (trim & 1) != 0) || (trailing && (trim & 2) != 0) ||
                (!leading && !trailing && (trim & 4) != 0)) {
                continue;
            }
        }
        std::memcpy(out + n, source + unit.pos, unit.len);
        n += unit.len;
    }
    out[n] = '\0';
    return 0;
}

}  // namespace BkrUty
