// The general helper of the utility library: dates, eras and fiscal periods as the texts screens
// and exchange files show, over the current data set or a copied neighbouring one.
#pragma once

#include <cstddef>
#include <functional>
#include <source_location>

#include "BkrUty/DBProcHpr.h"
#include "classlib/CString.h"
#include "win/types.h"
#include "win/winsys.h"

class CWnd;
class ClBkrPeriod;
struct StMNKINFO;

namespace BkrUty {

class ClCmnProcHpr {
public:
    // Styles of FormatDate.
    enum DateStyle : unsigned {
        kEraKanji = 0,
        kEraLetter = 1,
        kSlash = 2,
        kSlashPadYear = 3,
        kKanji = 4,
        kEraKanjiGan = 5,
    };

    // A non-zero offset selects (and opens) the data set at that offset as the copy.
    explicit ClCmnProcHpr(int copyOffset = 0);
    ClCmnProcHpr(CWnd* owner, const CString& caption, int copyOffset);
    virtual ~ClCmnProcHpr();
    ClCmnProcHpr(const ClCmnProcHpr&) = delete;
    ClCmnProcHpr& operator=(const ClCmnProcHpr&) = delete;

    // 0 when the owner was accepted, -1 when not; the copy is selected either way.
    long Init(CWnd* owner, const CString& caption, int copyOffset);
    long SetCopyData(int copyOffset);

    ClSetMgr* GetSetMgr();
    ClSetData* GetSetData();
    ClDBProcHpr& GetDBProcHpr() { return m_dbProcHpr; }
    BOOL HasOwner() const { return m_bOwner; }
    const CString& GetCaption() const { return m_strCaption; }

    // A new period object of the selected data set; the caller deletes it.
    long GetBkrPeriod(ClBkrPeriod** period);
    long GetDataInfo(StDATAINFO* info, int offset);

    // Eras.
    long GetGengo(long date, StGENGOINFO* era, long* eraYear);
    // The era name into `name` of `size` bytes (name and NUL must fit).
    long GetGengoName(long date, char* name, std::size_t size, long* eraYear);
    template <std::size_t N>
    long GetGengoName(long date, char (&name)[N], long* eraYear) {
        return GetGengoName(date, name, N, eraYear);
    }

    // Dates.
    CString FormatDate(long date, unsigned style, int pad);
    CString FormatGengoDate(long date) { return FormatDate(date, kEraKanji, FALSE); }
    CString FormatGengoDateAbbr(long date, int pad) { return FormatDate(date, kEraLetter, pad); }
    CString FormatGengoDateGan(long date) { return FormatDate(date, kEraKanjiGan, FALSE); }
    static CString FormatDateKanji(long date);
    static CString FormatDateSlash(long date, int pad);
    static CString FormatDateSlashPadYear(long date, int pad);
    CString FormatNow(unsigned style, int withTime, int pad);
    CString FormatToday(int kind, int pad);
    CString FormatYearMonth(long date, int era);
    CString FormatYearText(long date, const CString& text, int era);
    CString FormatYearMonthDot(long year, long month, char kind);
    CString FormatMonthDate(short dayForm, long date, int special);
    CString FormatMonthKind(short dayForm, short monthKind, int useStart);
    CString FormatMonthKindRange(short dayForm, short fromKind, short toKind);
    CString FormatMonthDateRange(short dayForm, long fromDate, long toDate, int fromSpecial,
                                 int toSpecial);

    // Periods.
    long GetPeriod(long* start, long* end);
    long GetPeriodByKind(short monthKind, long* start, long* end, int flag);
    long GetMonthByMonthKind(short monthKind, unsigned* month);
    long GetMonthKindByDate(long date, short* monthKind);

    // Menu rights and filters: the rights filter's answer, 0 for a menu item the books lack, -1
    // after recording the failure when the books cannot be read.
    long CheckMenuKengen(long menuNo, long item);
    long CheckMenuKengen(long menuNo, long item, long extra);
    long CheckMenuFilter(long menuNo, long item);

    // The current user's environments: 0, or -1 after recording the failure.
    long GetChoboEnv(int kind, StCHOBOENVINFO* env);
    long SetChoboEnv(int kind, const StCHOBOENVINFO* env);
    long GetChoboSelectInfo(int kind, int number, StCHOBOSELECTINFO* info);
    long SetChoboSelectInfo(int kind, int number, const StCHOBOSELECTINFO* info);
    long GetUserEnv(StRYKINFO* env);
    // The environment's text into `text` of `size` bytes (text and NUL must fit) and its value
    // times 1000.
    long GetUserEnvItem(char* text, std::size_t size, long* value);
    template <std::size_t N>
    long GetUserEnvItem(char (&text)[N], long* value) {
        return GetUserEnvItem(text, N, value);
    }

    // Consumption-tax settings: the byte as 0 to 255, or -1.
    long GetTaxationType();
    long GetShohizeiFlag1();
    long GetShohizeiFlag2();
    long GetTaxRateDay(long date, long* day);

    // The current user's display parameters: 0, or -1 after recording the failure.
    long GetLookParam(StLOOKPARAMS* params);
    // The product's output folder joined with `fileName` into `path` of `size` bytes: 1 when it
    // fits with its NUL, else 0 with the buffer zeroed.
    long GetAppFilePath(const char* fileName, char* path, unsigned size);

    // Fields of the selected data set.
    long GetDataStartMonth(short* month);
    CString GetCompanyName();
    long GetInterimFlag(int* flag);
    long GetManufacturingFlag(int* flag);
    long GetCompanyCodes(short* code1, short* code2);
    CString FormatCompanyCodes();

    // The digit of a key message (top row or numeric pad), else `fallback`.
    static int GetKeyNumber(const MSG& msg, int fallback);

    // 1 once per data set when its tax settings call for the notice of the new tax kinds.
    long MarkAndCheckTaxKind(StDATAINFO* info);
    // 0, 1 or 2 by the depreciation options of a data set, -1 on failure.
    long GetGenkaOptKind(const StDATAINFO* info);

    // Fields of the extension area of a data-set record by key: false for an unknown key.
    static bool GetExtItem(const StDATAINFO& info, int key, long* value);
    static bool SetExtItem(StDATAINFO& info, int key, long value);

    // Account code and name texts.
    static CString FormatKmkCode(long account, long subAccount, long department);
    CString FormatKmkName(long account, long subAccount, long department, int slash);
    static CString StripBlanks(const CString& text, unsigned mode);
    // Removes blanks of `blankSet` (1 half-width space, 2 full-width space, 4 tab) where `trim`
    // says (1 leading, 2 trailing, 4 inner) into `out` of `size` bytes, which must hold the
    // source and its NUL; -1003 (and nothing written) when it cannot.
    static long StripBlanksMbcs(const char* source, char* out, std::size_t size, unsigned trim,
                                unsigned blankSet);

private:
    // 0 when a library call passes the checked-call convention, else -1 after recording it.
    long Checked(long result, std::source_location where = std::source_location::current());
    // The menu entry's answer by `check`, as CheckMenuKengen gives it.
    long MenuAnswer(long menuNo, long item, const std::function<long(const StMNKINFO&)>& check);
    ClSetShohizei* ShohizeiSet();
    long GetShohizeiByte(int index);
    HWND OwnerHwnd() const;
    // The library result judged by the fatal-error check: true when it counts as a failure.
    bool IsFatal(long result);
    // Runs a query on a fresh period object of the selected data set.
    long WithPeriod(const std::function<long(ClBkrPeriod&)>& query,
                    std::source_location where = std::source_location::current());
    void CloseCopy();
    void SelectCopy(int copyOffset);
    long AcceptOwner(CWnd* owner, const CString& caption);

    BOOL m_bOwner = FALSE;
    CWnd* m_pOwner = nullptr;
    CString m_strCaption;
    ClDBProcHpr m_dbProcHpr{0};
    ClSetMgr* m_pCopySetMgr = nullptr;
    ClSetData* m_pCopySetData = nullptr;
    int m_nCopyOffset = 0;
    ClDBMgr* m_pCopyDBMgr = nullptr;
};

}  // namespace BkrUty
