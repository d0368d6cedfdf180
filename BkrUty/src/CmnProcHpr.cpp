/*
 * Owns an optional copy of a neighbouring data set through the embedded ClDBProcHpr and answers
 * era, date-text and fiscal-period questions against whichever set manager GetSetMgr and
 * GetSetData pick. SelectCopy runs before AcceptOwner in both the constructor and Init, so the
 * copy is selected even when the owner is refused. Era texts all go through GetGengo, which walks
 * the era set with a cursor. Period queries go through WithPeriod, which makes and deletes one
 * period object per call. Outcomes are recorded with the line they came from, and failures go to
 * the fatal-error check with the owner window.
 */
#include "BkrUty/CmnProcHpr.h"

#include <cstring>
#include <memory>
#include <source_location>
#include <string>

#include "BkrUty/LocalTime.h"
#include "books/BkrCmn.h"
#include "books/BkrMsgMgr.h"
#include "classlib/Wnd.h"
#include "win/window.h"

namespace BkrUty {

namespace {

// The default argument is evaluated at the call site, so the recorded line is the caller's. The
// code comes back unchanged, which lets callers write return Rec(x).
long Rec(long code, std::source_location where = std::source_location::current()) {
    return RecordResult(code, "CmnProcHpr", static_cast<int>(where.line()));
}

// The fields of a packed era record, as text.
std::string EraName(const StGENGOINFO& era) {
    // The packed field need not end in a NUL, so the length is bounded by the field size.
    return std::string(era.name, strnlen(era.name, sizeof era.name));
}

std::string EraLetter(const StGENGOINFO& era) {
    return std::string(era.letter, strnlen(era.letter, sizeof era.letter));
}

// Written in place of the year number when the era year is 1, by the Gan style, FormatYearMonth
// and FormatYearText.
constexpr const char* kGan = "元";
// GetGengo refuses later dates with an argument error even when an era matches them.
constexpr long kLastDate = 99991231;

}  // namespace

ClCmnProcHpr::ClCmnProcHpr(int copyOffset) {
    SelectCopy(copyOffset);
}

ClCmnProcHpr::ClCmnProcHpr(CWnd* owner, const CString& caption, int copyOffset) {
    SelectCopy(copyOffset);
    AcceptOwner(owner, caption);
}

ClCmnProcHpr::~ClCmnProcHpr() {
    CloseCopy();
}

// CloseCopyData takes only the set manager and database manager, so the data-set pointer is
// cleared here; otherwise GetSetData could hand out a pointer into the closed copy.
void ClCmnProcHpr::CloseCopy() {
    if (m_pCopySetMgr != nullptr || m_pCopyDBMgr != nullptr) {
        m_dbProcHpr.CloseCopyData(m_pCopySetMgr, m_pCopyDBMgr);
    }
    m_pCopySetData = nullptr;
}

// A copy belongs to one offset: whatever the new offset is, the old copy goes first.
void ClCmnProcHpr::SelectCopy(int copyOffset) {
    CloseCopy();
    m_nCopyOffset = copyOffset;
    // With offset 0 nothing opens, and GetSetMgr and GetSetData fall back to the current data set.
    if (copyOffset == 0) return;
    StDATAINFO info{};
    // When no data set sits at the offset, the copy pointers stay null and every later query
    // fails.
    if (m_dbProcHpr.GetDataInfo(&info, copyOffset) == 0) {
        m_dbProcHpr.OpenCopyData(info.dataNo, m_pCopySetMgr, m_pCopySetData, m_pCopyDBMgr,
                                 info.dbKey);
    }
}

// The previous owner is cleared first, so a refused owner leaves none behind. An owner is accepted
// only if its handle is a live window.
long ClCmnProcHpr::AcceptOwner(CWnd* owner, const CString& caption) {
    m_bOwner = FALSE;
    m_pOwner = nullptr;
    m_strCaption.Empty();
    if (owner == nullptr || !IsWindow(owner->GetSafeHwnd())) return -1;
    m_pOwner = owner;
    m_strCaption = caption;
    m_bOwner = TRUE;
    return 0;
}

// Only the owner's outcome is returned; a copy that fails to open shows up only through
// SetCopyData.
long ClCmnProcHpr::Init(CWnd* owner, const CString& caption, int copyOffset) {
    SelectCopy(copyOffset);
    return AcceptOwner(owner, caption);
}

// With a non-zero offset, the answer is the message manager's last error, where OpenCopyData
// leaves its outcome. A failed look-up of the offset returns its own code.
long ClCmnProcHpr::SetCopyData(int copyOffset) {
    CloseCopy();
    m_nCopyOffset = copyOffset;
    if (copyOffset == 0) return Rec(0);
    StDATAINFO info{};
    long rc = m_dbProcHpr.GetDataInfo(&info, copyOffset);
    if (rc != 0) return rc;
    m_dbProcHpr.OpenCopyData(info.dataNo, m_pCopySetMgr, m_pCopySetData, m_pCopyDBMgr, info.dbKey);
    return ClMsgMgr::Inst()->GetLastError();
}

// The choice follows the offset, not whether the copy opened, so a non-zero offset with a failed
// copy gives null instead of the current set manager.
ClSetMgr* ClCmnProcHpr::GetSetMgr() {
    return m_nCopyOffset != 0 ? m_pCopySetMgr : ClDataMgr::Inst(nullptr)->GetSetMgr();
}

ClSetData* ClCmnProcHpr::GetSetData() {
    if (m_nCopyOffset != 0) return m_pCopySetData;
    return dynamic_cast<ClSetData*>(ClDataMgr::Inst(nullptr)->GetSetObject(kSetData, 0));
}

HWND ClCmnProcHpr::OwnerHwnd() const {
    return m_bOwner && m_pOwner != nullptr ? m_pOwner->GetSafeHwnd() : nullptr;
}

// Some callers ignore the answer and call this only so the user is told.
bool ClCmnProcHpr::IsFatal(long result) {
    return ClMsgMgr::Inst()->CheckFatalErrorWithMsg(result, 0, 1, OwnerHwnd()) != 0;
}

// Answers library codes, not 0 or -1. On success the caller deletes the period object.
long ClCmnProcHpr::GetBkrPeriod(ClBkrPeriod** period) {
    if (period == nullptr) return Rec(BKR_ERR_ARGUMENT);
    *period = nullptr;
    ClSetData* data = GetSetData();
    if (data == nullptr) return Rec(BKR_ERR_FAILED);
    *period = data->GetBkrPeriod();
    return Rec(*period == nullptr ? BKR_ERR_NO_OBJECT : 0);
}

// The record is zeroed first, so a caller sees an empty record on failure. A failure is recorded
// only when the fatal check counts it, yet -1 is returned either way.
long ClCmnProcHpr::GetDataInfo(StDATAINFO* info, int offset) {
    if (info == nullptr) {
        Rec(BKR_ERR_ARGUMENT);
        return -1;
    }
    std::memset(info, 0, sizeof *info);
    long rc = m_dbProcHpr.GetDataInfo(info, offset);
    if (rc == 0) return 0;
    if (IsFatal(rc)) Rec(rc);
    return -1;
}

long ClCmnProcHpr::GetGengo(long date, StGENGOINFO* era, long* eraYear) {
    if (era == nullptr) {
        Rec(BKR_ERR_ARGUMENT);
        return -1;
    }
    std::memset(era, 0, sizeof *era);
    ClSetMgr* mgr = GetSetMgr();
    auto* gengo =
        mgr != nullptr ? dynamic_cast<ClSetGengo*>(mgr->GetSetObject(kSetGengo, 0)) : nullptr;
    if (gengo == nullptr) {
        Rec(BKR_ERR_FAILED);
        return -1;
    }
    long handle = 0;
    // If readying the cursor fails it is released here, because the failure branch below does not
    // release it.
    long rc = gengo->GetCursor(&handle);
    if (rc == 0) {
        rc = gengo->ReadyCursor(handle);
        if (rc != 0) gengo->ReleaseCursor(handle);
    }
    if (rc != 0) {
        IsFatal(rc);
        Rec(rc);
        return -1;
    }
    StGENGOINFO taken{};
    bool haveEra = false;
    for (;;) {
        StGENGOINFO next{};
        rc = gengo->Walk(&next, handle);
        // Any non-zero Walk result ends the walk; only a fatal one abandons the era taken so far.
        if (rc != 0) {
            if (IsFatal(rc)) {
                gengo->ReleaseCursor(handle);
                Rec(rc);
                return -1;
            }
            break;
        }
        // The latest record whose start is not after the date is kept, and the walk stops at the
        // first that starts later.
        const long start = next.startDate;
        if (!haveEra) {
            // A date before the first era has no era at all.
            if (start > date) break;
        } else if (date < start) {
            break;
        }
        taken = next;
        haveEra = true;
    }
    gengo->ReleaseCursor(handle);
    if (!haveEra || date > kLastDate) {
        Rec(date > kLastDate ? BKR_ERR_ARGUMENT : BKR_NO_RECORD);
        return -1;
    }
    std::memcpy(era, &taken, sizeof taken);
    // The era year counts calendar years: an era starting 20190501 gives year 1 for 20191231 and
    // year 2 for 20200101.
    if (eraYear != nullptr) *eraYear = date / 10000 - taken.startDate / 10000 + 1;
    Rec(0);
    return 0;
}

// The buffer is emptied first, so any failure leaves an empty name. A 6-byte era name needs a size
// of at least 7.
long ClCmnProcHpr::GetGengoName(long date, char* name, std::size_t size, long* eraYear) {
    if (name == nullptr || size == 0) {
        Rec(BKR_ERR_ARGUMENT);
        return -1;
    }
    name[0] = '\0';
    StGENGOINFO era{};
    if (GetGengo(date, &era, eraYear) != 0) return -1;
    std::string text = EraName(era);
    if (text.size() >= size) {
        Rec(BKR_ERR_ARGUMENT);
        return -1;
    }
    std::memcpy(name, text.c_str(), text.size() + 1);
    return 0;
}

// For 20240315, m is 315 / 100 = 3 and d is 15. An unknown style gives an empty text, and so does
// an era style when GetGengo fails.
CString ClCmnProcHpr::FormatDate(long date, unsigned style, int pad) {
    const long m = date % 10000 / 100, d = date % 100;
    CString text;
    switch (style) {
        case kSlash:
            return FormatDateSlash(date, pad);
        case kSlashPadYear:
            return FormatDateSlashPadYear(date, pad);
        case kKanji:
            return FormatDateKanji(date);
        case kEraKanji:
        case kEraLetter:
        case kEraKanjiGan: {
            StGENGOINFO era{};
            long n = 0;
            if (GetGengo(date, &era, &n) != 0) return text;
            if (style == kEraLetter) {
                text.Format(pad ? "%s.%02ld/%02ld/%02ld" : "%s.%ld/%ld/%ld", EraLetter(era).c_str(),
                            n, m, d);
            } else if (style == kEraKanjiGan && n == 1) {
                text.Format("%s%s年%ld月%ld日", EraName(era).c_str(), kGan, m, d);
            } else {
                text.Format("%s%ld年%ld月%ld日", EraName(era).c_str(), n, m, d);
            }
            return text;
        }
        default:
            return text;
    }
}

CString ClCmnProcHpr::FormatDateKanji(long date) {
    CString text;
    text.Format("%ld年%ld月%ld日", date / 10000, date % 10000 / 100, date % 100);
    return text;
}

CString ClCmnProcHpr::FormatDateSlash(long date, int pad) {
    CString text;
    text.Format(pad ? "%ld/%02ld/%02ld" : "%ld/%ld/%ld", date / 10000, date % 10000 / 100,
                date % 100);
    return text;
}

CString ClCmnProcHpr::FormatDateSlashPadYear(long date, int pad) {
    CString text;
    // The year always has at least two digits, so 2024 stays 2024 and year 5 becomes 05. Pad
    // affects only month and day.
    text.Format(pad ? "%02ld/%02ld/%02ld" : "%02ld/%ld/%ld", date / 10000, date % 10000 / 100,
                date % 100);
    return text;
}

CString ClCmnProcHpr::FormatNow(unsigned style, int withTime, int pad) {
    const LocalTime now = GetLocalTime();
    // A clock reading of 2024, 3, 5 becomes 20240305.
    CString date = FormatDate(now.year * 10000L + now.month * 100L + now.day, style, pad);
    if (!withTime || date.IsEmpty()) return date;
    CString time;
    // The hour pads with a space, not a zero: 9:05 becomes " 9:05".
    time.Format(pad ? "%2d:%02d" : "%d:%d", now.hour, now.minute);
    CString text;
    text.Format("%s\x81\x40%s", static_cast<const char*>(date), static_cast<const char*>(time));
    return text;
}

// Kinds 1 and 3 give the same date-only text; kind 2 adds the time. Era calendar 2 in the current
// data set picks the era style with the Gan year.
CString ClCmnProcHpr::FormatToday(int kind, int pad) {
    if (kind != 1 && kind != 2 && kind != 3) return CString();
    StDATAINFO info{};
    if (GetDataInfo(&info, 0) != 0) return CString();
    unsigned style = info.eraCalendar == 2 ? kEraKanjiGan : kKanji;
    return FormatNow(style, kind == 2, pad);
}

CString ClCmnProcHpr::FormatYearMonth(long date, int era) {
    const long y = date / 10000, m = date % 10000 / 100;
    CString text;
    if (!era) {
        text.Format("%ld年%ld月度", y, m);
        return text;
    }
    StGENGOINFO g{};
    long n = 0;
    if (GetGengo(date, &g, &n) != 0) return text;
    if (n == 1) {
        text.Format("%s%s年%ld月度", EraName(g).c_str(), kGan, m);
    } else {
        text.Format("%s%ld年%ld月度", EraName(g).c_str(), n, m);
    }
    return text;
}

CString ClCmnProcHpr::FormatYearText(long date, const CString& what, int era) {
    const long y = date / 10000;
    const char* w = what;
    CString text;
    if (!era) {
        text.Format("%ld年%s", y, w);
        return text;
    }
    StGENGOINFO g{};
    long n = 0;
    if (GetGengo(date, &g, &n) != 0) return text;
    if (n == 1) {
        text.Format("%s%s年%s", EraName(g).c_str(), kGan, w);
    } else {
        text.Format("%s%ld年%s", EraName(g).c_str(), n, w);
    }
    return text;
}

// Kind 1 gives "2024.3" for 2024 and 3. Kind 2 uses the era of the first day of the month. Any
// other kind gives an empty text.
CString ClCmnProcHpr::FormatYearMonthDot(long year, long month, char kind) {
    CString text;
    if (kind == 1) {
        text.Format("%ld.%ld", year, month);
    } else if (kind == 2) {
        StGENGOINFO g{};
        long n = 0;
        if (GetGengo(year * 10000 + month * 100 + 1, &g, &n) == 0) {
            text.Format("%s%d.%ld", EraLetter(g).c_str(), static_cast<int>(n), month);
        }
    }
    return text;
}

// A special value overrides dayForm. Otherwise dayForm 0 gives the year-month text, an era
// calendar gives the full era date, dayForm 2 the kanji date, and anything else the padded slash
// date.
CString ClCmnProcHpr::FormatMonthDate(short dayForm, long date, int special) {
    StDATAINFO info{};
    if (GetDataInfo(&info, 0) != 0) return CString();
    const int era = info.eraCalendar == 2;
    if (special == 1) return FormatYearText(date, "中間月", era);
    if (special == 2) return FormatYearText(date, "決算月", era);
    if (dayForm == 0) return FormatYearMonth(date, era);
    return FormatDate(date, era ? kEraKanjiGan : (dayForm == 2 ? kKanji : kSlash), TRUE);
}

CString ClCmnProcHpr::FormatMonthKind(short dayForm, short monthKind, int useStart) {
    long start = 0;
    long end = 0;
    if (GetPeriodByKind(monthKind, &start, &end, 1) != 0) return CString();
    // Kind 15 becomes special 1 and kind 18 special 2, which FormatMonthDate prints with its fixed
    // texts instead of the date.
    int special = monthKind == 15 ? 1 : (monthKind == 18 ? 2 : 0);
    return FormatMonthDate(dayForm, useStart ? start : end, special);
}

CString ClCmnProcHpr::FormatMonthKindRange(short dayForm, short fromKind, short toKind) {
    // The from side uses the period start, except for dayForm 0, where both sides use their end
    // dates. If either side is empty, so is the range.
    CString from = FormatMonthKind(dayForm, fromKind, dayForm == 0 ? 0 : 1);
    CString to = FormatMonthKind(dayForm, toKind, 0);
    CString text;
    if (!from.IsEmpty() && !to.IsEmpty()) {
        text.Format("%s\x81\x60%s", static_cast<const char*>(from), static_cast<const char*>(to));
    }
    return text;
}

CString ClCmnProcHpr::FormatMonthDateRange(short dayForm, long fromDate, long toDate,
                                           int fromSpecial, int toSpecial) {
    CString from = FormatMonthDate(dayForm, fromDate, fromSpecial);
    CString to = FormatMonthDate(dayForm, toDate, toSpecial);
    CString text;
    if (!from.IsEmpty() && !to.IsEmpty()) {
        text.Format("%s\x81\x60%s", static_cast<const char*>(from), static_cast<const char*>(to));
    }
    return text;
}

// Any result other than 0 is a failure of the query; the fatal-error check only decides whether
// the user is told.
long ClCmnProcHpr::WithPeriod(const std::function<long(ClBkrPeriod&)>& query,
                              std::source_location where) {
    // The unique_ptr deletes the period object after the query, whether it succeeded or not. The
    // recorded line is the caller's, taken from the default argument.
    ClBkrPeriod* raw = nullptr;
    if (GetBkrPeriod(&raw) != 0) return -1;
    std::unique_ptr<ClBkrPeriod> period(raw);
    long rc = query(*period);
    if (rc != 0) {
        IsFatal(rc);
        RecordResult(rc, "CmnProcHpr", static_cast<int>(where.line()));
        return -1;
    }
    Rec(0);
    return 0;
}

long ClCmnProcHpr::GetPeriod(long* start, long* end) {
    // Outputs are zeroed first so a failure leaves zeros. Null outputs are passed on to the period
    // object as they are.
    if (start) *start = 0;
    if (end) *end = 0;
    return WithPeriod([&](ClBkrPeriod& p) { return p.GetPeriod(start, end); });
}

long ClCmnProcHpr::GetPeriodByKind(short monthKind, long* start, long* end, int flag) {
    if (start) *start = 0;
    if (end) *end = 0;
    // Month kind 0 stands for the whole period.
    if (monthKind == 0) return GetPeriod(start, end);
    return WithPeriod(
        [&](ClBkrPeriod& p) { return p.GetPeriodByMonthKind(monthKind, start, end, flag); });
}

long ClCmnProcHpr::GetMonthByMonthKind(short monthKind, unsigned* month) {
    if (month) *month = static_cast<unsigned>(-1);
    return WithPeriod([&](ClBkrPeriod& p) {
        long start = 0;
        long end = 0;
        long rc = p.GetPeriodByMonthKind(monthKind, &start, &end, 0);
        if (rc != 0) return rc;
        // The month comes from the end date: 20240331 gives 3. A month outside 1 to 12 counts as
        // no record, and *month keeps -1.
        long m = end % 10000 / 100;
        if (m < 1 || m > 12) return BKR_NO_RECORD;
        if (month) *month = static_cast<unsigned>(m);
        return BKR_OK;
    });
}

long ClCmnProcHpr::GetMonthKindByDate(long date, short* monthKind) {
    if (monthKind == nullptr) {
        Rec(BKR_ERR_ARGUMENT);
        return -1;
    }
    *monthKind = 0;
    // The month kind is required here; it is zeroed so a failure leaves 0.
    return WithPeriod([&](ClBkrPeriod& p) { return p.GetMonthKindByDate(date, 1, monthKind); });
}

}  // namespace BkrUty
