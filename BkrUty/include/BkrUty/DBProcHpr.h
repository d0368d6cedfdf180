// The data-access helper of the utility library: data sets by offset within their company group,
// the copied data set (a private set manager opened on a neighbouring data set), the master
// cursors and the search-card sets it holds for its caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "books/BkrBCore.h"
#include "books/records.h"
#include "classlib/CString.h"

class ClDBMgr;

namespace BkrUty {

#pragma pack(push, 1)
// The month position of a date within the fiscal period.
struct StDATEMONTHINFO {
    std::int32_t date;
    std::int16_t monthKind;
    std::int32_t aMonth;     // accounting month
    std::int32_t lMonth;     // ledger month
    std::int32_t yearMonth;  // year * 10000 + accounting month * 100
};
#pragma pack(pop)
static_assert(sizeof(StDATEMONTHINFO) == 18);
static_assert(offsetof(StDATEMONTHINFO, monthKind) == 4);
static_assert(offsetof(StDATEMONTHINFO, aMonth) == 6);
static_assert(offsetof(StDATEMONTHINFO, lMonth) == 10);
static_assert(offsetof(StDATEMONTHINFO, yearMonth) == 14);

// Set kinds of the masters and card sets the helper uses.
enum SetKind : int {
    kSetKamoku = 1,
    kSetBumon = 2,
    kSetData = 5,
    kSetTekiyo = 6,
    kSetGengo = 13,
    kSetKensakuCardS = 19,
    kSetKensakuCardM = 20,
    kSetHojTekiyo = 27,
};

class ClDBProcHpr {
public:
    // Cursor slots, in the order of the handles.
    enum CursorSlot : int {
        kKmkLookup,
        kKmkWalk,
        kBmnLookup,
        kBmnWalk,
        kTekiyoLookup,
        kTekiyoWalk,
        kHojTekiyoLookup,
        kHojTekiyoWalk,
        kCursorSlots
    };
    static constexpr unsigned long kNoCursor = static_cast<unsigned long>(-1);

    // A non-zero offset opens the data set at that offset as this helper's copy.
    explicit ClDBProcHpr(int copyOffset = 0);
    virtual ~ClDBProcHpr();
    ClDBProcHpr(const ClDBProcHpr&) = delete;
    ClDBProcHpr& operator=(const ClDBProcHpr&) = delete;

    // Stores the caller's value and text and selects the copy at the offset; returns 1.
    long Init(long value, const CString& text, int copyOffset);
    // 0, or the code of the failed read of the data set at the offset.
    long SetCopyData(int copyOffset);

    // The copy's set manager and data-set object under a non-zero offset (NULL when the copy is
    // not open), else the current ones.
    ClSetMgr* GetSetMgr();
    ClSetData* GetSetData();
    int GetCopyOffset() const { return m_nCopyOffset; }

    // The data set `offset` places before (positive) or after (negative) the selected one, within
    // its company group; always from the current data sets.
    long GetDataInfo(StDATAINFO* info, long offset);

    // Opens data set `dataNo` into the three copy members (closing what they held first); the
    // outcome is recorded, and after a failure the members are empty.
    void OpenCopyData(long dataNo, ClSetMgr*& setMgr, ClSetData*& setData, ClDBMgr*& dbMgr,
                      long dbKey);
    void CloseCopyData(ClSetMgr*& setMgr, ClDBMgr*& dbMgr);
    // Whether the database of the data set with this key opens.
    long CheckDataOpen(long dbKey);
    long CheckDataByOffset(long offset, StDATAINFO* info, int forward);
    long CheckDataByNo(long dataNo, long readyMode, StDATAINFO* info);
    // Writes a changed record of the selected data sets back.
    long EditDataInfo(const StDATAINFO* info);

    long GetDateMonthInfo(StDATEMONTHINFO* info, long date);
    // Text `which` (0 to 3) of an era conversion into `out` of `size` bytes.
    long GetGengoText(char* out, std::size_t size, long value, int type, short which);
    template <std::size_t N>
    long GetGengoText(char (&out)[N], long value, int type, short which) {
        return GetGengoText(out, N, value, type, which);
    }

    // Master cursors.
    long ReleaseKmkCursor(int slot);
    long ReleaseBmnCursor(int slot);
    long ReleaseTekiyoCursor(int slot);
    long ReleaseHojTekiyoCursor(int slot);
    long ReleaseAllCursors();
    unsigned long GetCursorHandle(int slot) const { return m_hCursor[slot]; }

    // Search cards: writes the held card set and forgets it and its screen.
    long SaveCardS();
    long SaveCardM();

private:
    long ReleaseSlot(int setKind, int slot);
    void CloseOwnCopy();
    void SelectCopy(int copyOffset);

    std::array<unsigned long, kCursorSlots> m_hCursor;
    std::unique_ptr<ClRuleBase> m_pRuleShiwake;  // the journal rule, made on first use
    long m_lCallerValue = 0;
    CString m_strCallerText;
    ClSetBase* m_pSetCardS = nullptr;
    ClSetBase* m_pSetCardM = nullptr;
    std::optional<std::array<BYTE, 8>> m_curGamenS;  // the current screen records
    std::optional<std::array<BYTE, 8>> m_curGamenM;
    long m_lGamenNoS = -1;
    long m_lGamenNoM = -1;
    std::vector<std::array<BYTE, 448>> m_shiwakeMoto;  // journal-source records
    ClSetMgr* m_pCopySetMgr = nullptr;
    ClSetData* m_pCopySetData = nullptr;
    int m_nCopyOffset = 0;
    ClDBMgr* m_pCopyDBMgr = nullptr;
};

// Records an outcome of the library with its source and answers the code.
long RecordResult(long code, const char* source, int line);
// Whether a date yyyymmdd names a day of the Gregorian calendar.
bool IsValidDate(long date);

}  // namespace BkrUty
