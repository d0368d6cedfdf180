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
#include "books/BkrBCoreCards.h"
#include "books/BkrLedger.h"
#include "books/Vocabulary.h"
#include "books/records.h"
#include "classlib/CArray.h"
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
    kSetKamoku = static_cast<int>(books::SetKind::Kamoku),
    kSetBumon = static_cast<int>(books::SetKind::Bumon),
    kSetShohizei = static_cast<int>(books::SetKind::Shohizei),
    kSetData = static_cast<int>(books::SetKind::Data),
    kSetTekiyo = static_cast<int>(books::SetKind::Tekiyo),
    kSetGengo = static_cast<int>(books::SetKind::Gengo),
    kSetKensakuCardS = static_cast<int>(books::SetKind::KensakuCardS),
    kSetKensakuCardM = static_cast<int>(books::SetKind::KensakuCardM),
    kSetSCR = static_cast<int>(books::SetKind::SCR),
    kSetHojTekiyo = static_cast<int>(books::SetKind::HojTekiyo),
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

    // Environment and settings queries.
    long GetUserEnv(StRYKINFO* env);
    long SetUserEnv(const StRYKINFO* env);
    // The largest line number of a transaction (1 for a transaction without lines), or the
    // failure's code.
    long GetMaxTorihikinaiJun(long txnNo);
    long CreateRuleShiwake();
    long GetSCRInfoCount(unsigned long* count);
    long GetSCRInfo(StSHIWAKEMOTOINFO** table);
    long GetSonotaHojo(StSHJTINFO* out);

    // Master cursors, per master: a cursor into one of its own slots, the next record matching
    // the conditions (mode 0 a new cursor, 1 from the start, 2 on), the record of a code on the
    // look-up cursor, and the walk cursor's next record.
    long GetKmkCursor(int slot);
    long WalkFindKmk(const StFINDINFO* conditions, StKAMOKUINFO* record, int slot, int mode);
    long OpenKmkLookup();
    long FindKmk(long code, StKAMOKUINFO* record);
    long WalkKmk(const StFINDINFO* conditions, StKAMOKUINFO* record, int first);
    long CloseKmkLookup();
    long GetBmnCursor(int slot);
    long WalkFindBmn(const StFINDINFO* conditions, StBUMONINFO* record, int slot, int mode);
    long OpenBmnLookup();
    long FindBmn(long code, StBUMONINFO* record);
    long WalkBmn(const StFINDINFO* conditions, StBUMONINFO* record, int first);
    long CloseBmnLookup();
    long GetTekiyoCursor(int slot);
    long WalkFindTekiyo(const StFINDINFO* conditions, StTEKIYOINFO* record, int slot, int mode);
    long OpenTekiyoLookup();
    long FindTekiyo(long code, StTEKIYOINFO* record);
    long WalkTekiyo(const StFINDINFO* conditions, StTEKIYOINFO* record, int first);
    long CloseTekiyoLookup();
    long GetHojTekiyoCursor(int slot);
    long WalkFindHojTekiyo(const StFINDINFO* conditions, StHOJTEKIYOINFO* record, int slot,
                           int mode);
    long OpenHojTekiyoLookup();
    long FindHojTekiyo(long code, StHOJTEKIYOINFO* record);
    long WalkHojTekiyo(const StFINDINFO* conditions, StHOJTEKIYOINFO* record, int first);
    long CloseHojTekiyoLookup();
    long ReleaseKmkCursor(int slot);
    long ReleaseBmnCursor(int slot);
    long ReleaseTekiyoCursor(int slot);
    long ReleaseHojTekiyoCursor(int slot);
    long ReleaseAllCursors();
    unsigned long GetCursorHandle(int slot) const { return m_hCursor[slot]; }

    // Department rules (1 or 0).
    long IsParentBmn(long ancestorCode, long code);
    long IsCalcRefBmn(long calcCode, long code);
    long IsSumBmn(long code);
    long CheckBmnKind(int flag, long code);
    long HasBmn();
    long GetParentBmn(const StBUMONINFO* department, StBUMONINFO* parent);

    // Account codes.
    static long MakeKmkCode(long account, long subAccount);
    static long IsKmkOnlyCode(int flag, long code);
    long IsKmkFlagged(long code);
    long GetSpecialKmkCode(long* code);
    // 0 refused, 1 read, 2 read in full four-digit fields; -1 for a part not read or not found.
    long ParseKmkCodeText(const CString& text, long* account, long* subAccount, long* department);
    // The same with every -1 turned into 0.
    long ParseKmkCode(const CString& text, long* account, long* subAccount, long* department);

    // Search cards, named by screen number (0 to 255).
    long SelectGamenS(int screenNo);
    long SelectGamenM(int screenNo);
    long AddCardS(int screenNo, StKENSAKUCARDSINFO* card);
    long AddCardM(int screenNo, StKENSAKUCARDMINFO* card);
    long EditCardS(int screenNo, StKENSAKUCARDSINFO* card);
    long EditCardM(int screenNo, StKENSAKUCARDMINFO* card);
    long RemoveCardS(int screenNo, StKENSAKUCARDSINFO* card);
    long RemoveCardM(int screenNo, StKENSAKUCARDMINFO* card);
    // Appends a new copy of every card of the screen (the caller deletes them); on failure the
    // array is left as it was.
    long GetCardSList(int screenNo, CArray<StKENSAKUCARDSINFO*, StKENSAKUCARDSINFO*>* cards,
                      int* count);
    long GetCardMList(int screenNo, CArray<StKENSAKUCARDMINFO*, StKENSAKUCARDMINFO*>* cards,
                      int* count);
    // The arrays handed out belong to the card set and stay valid until its next call.
    long GetCardSScrNo(int screenNo, StKENSAKUCARDSINFO* card, StCARDSCRINFO** entries,
                       unsigned long* count);
    long GetCardMScrNo(int screenNo, StKENSAKUCARDMINFO* card, StCARDSCRINFO** entries,
                       unsigned long* count);
    long SetCardSScrNo(int screenNo, StKENSAKUCARDSINFO* card, const StCARDSCRINFO* entries,
                       int count);
    long SetCardMScrNo(int screenNo, StKENSAKUCARDMINFO* card, const StCARDSCRINFO* entries,
                       int count);
    long GetCardSUserId(int screenNo, StKENSAKUCARDSINFO* card, StCARDUSERINFO** entries,
                        unsigned long* count);
    long GetCardMUserId(int screenNo, StKENSAKUCARDMINFO* card, StCARDUSERINFO** entries,
                        unsigned long* count);
    long SetCardSUserId(int screenNo, StKENSAKUCARDSINFO* card, const StCARDUSERINFO* entries,
                        int count);
    long SetCardMUserId(int screenNo, StKENSAKUCARDMINFO* card, const StCARDUSERINFO* entries,
                        int count);
    // Writes the held card set and forgets it and its screen.
    long SaveCardS();
    long SaveCardM();

    // The state of one card family, for the card operations.
    struct CardFamily {
        ClSetBase* set = nullptr;                   // borrowed from the set manager
        std::optional<std::array<BYTE, 8>> screen;  // the current screen record
        long screenNo = -1;
    };

private:
    template <class Master>
    friend struct MasterOps;
    template <class Family>
    friend struct CardOps;

    // Releases the cursor of a slot without recording anything.
    long ReleaseHandle(int setKind, int slot);
    long ReleaseSlot(int setKind, int slot);
    // Before the set manager changes: cursors released, card sets saved, rule and table dropped.
    void LeaveSetMgr();
    void CloseOwnCopy();
    void SelectCopy(int copyOffset);
    long FindSpecialKmk(long* code);

    std::array<unsigned long, kCursorSlots> m_hCursor;
    std::unique_ptr<ClRuleShiwake> m_pRuleShiwake;  // the journal rule, made on first use
    long m_lCallerValue = 0;
    CString m_strCallerText;
    CardFamily m_cardS;
    CardFamily m_cardM;
    std::vector<StSHIWAKEMOTOINFO> m_shiwakeMoto;  // journal-source records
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
