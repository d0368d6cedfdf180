/*
 * Gives the book-keeping helpers their database side: the selected data-set record and its
 * neighbours, an optional private copy of another data set, date and era lookups, and the cursors
 * and card sets the helper holds. A nonzero copy offset makes SelectCopy or SetCopyData open a
 * separate set manager for the record that many steps from the selected one. GetSetMgr and
 * GetSetData then answer that copy instead of the product's own objects. Cursors, card sets, the
 * journal rule and the journal-source table belong to the current manager, so LeaveSetMgr drops
 * them before a copy is closed or replaced. Results are recorded through RecordResult at the
 * calling line.
 */
#include "BkrUty/DBProcHpr.h"

#include <cstring>
#include <new>
#include <source_location>

#include "BkrUty/LocalTime.h"
#include "books/BkrCmn.h"
#include "books/BkrDBMgr.h"
#include "books/BkrEnvMgr.h"
#include "books/BkrMsgMgr.h"

namespace BkrUty {

// Code 0 clears the last error; any other code is stored with its source and line. The answer is
// whatever SetLastError returns.
long RecordResult(long code, const char* source, int line) {
    return code == 0 ? ClMsgMgr::Inst()->SetLastError(0, nullptr, 0)
                     : ClMsgMgr::Inst()->SetLastError(code, source, line);
}

// Checks a YYYYMMDD number: a year above 0, a month from 1 to 12 and a day within that month, so 0
// fails. Under the Gregorian rule, a year divisible by 100 but not 400, such as 1900, has no day
// 29 in month 2, while 2000 has one.
bool IsValidDate(long date) {
    long y = date / 10000, m = date % 10000 / 100, d = date % 100;
    if (y <= 0 || m < 1 || m > 12 || d < 1) return false;
    static constexpr long kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= (m == 2 && leap ? 29 : kDays[m - 1]);
}

namespace {

// Records at the caller's line under this file's source name.
long Rec(long code, std::source_location where = std::source_location::current()) {
    return RecordResult(code, "DBProcHpr", static_cast<int>(where.line()));
}

// Passes the code to the message manager's fatal check and returns its answer.
long CheckFatal(long code) {
    return ClMsgMgr::Inst()->CheckFatalErrorWithMsg(code, 0, 1, nullptr);
}

ClSetData* CurrentSetData() {
    return dynamic_cast<ClSetData*>(ClDataMgr::Inst(nullptr)->GetSetObject(kSetData, 0));
}

// Walks the data cursor of `data` to the selected record, then `steps` records back (or
// forward); the record reached must belong to the selected record's company group.
long StepFromSelected(ClSetData* data, const StDATAINFO& selected, long steps, bool back,
                      StDATAINFO* out) {
    long handle = 0;
    long rc = data->GetDatCursor(&handle);
    // A cursor that fails to get ready is released here; one that could not be obtained needs no
    // release.
    if (rc == 0) {
        rc = data->ReadyDat(handle, 0);
        if (rc != 0) data->ReleaseDatCursor(handle);
    }
    if (rc != 0) {
        CheckFatal(rc);
        return rc;
    }
    StDATAINFO rec{};
    bool found = false;
    // The first walk ends at the selected record or at the end of the set; in the latter case
    // found stays false.
    while ((rc = data->WalkDat(&rec, handle)) == 0) {
        if (rec.dataNo == selected.dataNo) {
            found = true;
            break;
        }
    }
    long made = 0;
    long failure = 0;
    while (found && made < steps) {
        rc = back ? data->WalkBackDat(&rec, handle) : data->WalkDat(&rec, handle);
        if (rc != 0) {
            // Only a fatal code is kept as the failure. The end of the walk or a non-fatal code
            // just stops the steps short, and that answers BKR_NO_RECORD.
            if (rc != BKR_NO_RECORD && CheckFatal(rc)) failure = rc;
            break;
        }
        ++made;
    }
    data->ReleaseDatCursor(handle);
    if (failure != 0) return failure;
    // A data set that the walk does not hold has no neighbours.
    if (!found || made != steps || rec.groupId != selected.groupId) return BKR_NO_RECORD;
    // out is written only on success.
    std::memcpy(out, &rec, sizeof rec);
    return BKR_OK;
}

// Master kind of each cursor slot, two per kind: slots 0 and 1 for kSetKamoku, 2 and 3 for
// kSetBumon, 4 and 5 for kSetTekiyo, and 6 and 7 for kSetHojTekiyo.
const int kSlotKinds[ClDBProcHpr::kCursorSlots] = {kSetKamoku,    kSetKamoku,   kSetBumon,
                                                   kSetBumon,     kSetTekiyo,   kSetTekiyo,
                                                   kSetHojTekiyo, kSetHojTekiyo};

}  // namespace

ClDBProcHpr::ClDBProcHpr(int copyOffset) {
    // Every slot is marked empty before SelectCopy, because SelectCopy first runs LeaveSetMgr,
    // which reads the slots.
    m_hCursor.fill(kNoCursor);
    SelectCopy(copyOffset);
}

ClDBProcHpr::~ClDBProcHpr() {
    // Cursors are released and card sets saved while their manager still exists; the copy, if any,
    // is closed last.
    ReleaseAllCursors();
    SaveCardS();
    SaveCardM();
    m_shiwakeMoto.clear();
    CloseOwnCopy();
}

// Cursors, card sets, the journal rule and the journal-source table belong to the set manager
// they came from; a card set whose save failed is forgotten all the same, since its manager
// goes away.
void ClDBProcHpr::LeaveSetMgr() {
    bool holds = m_cardS.set != nullptr || m_cardM.set != nullptr || m_pRuleShiwake != nullptr ||
                 !m_shiwakeMoto.empty();
    for (unsigned long handle : m_hCursor) holds = holds || handle != kNoCursor;
    if (!holds) return;
    ReleaseAllCursors();
    SaveCardS();
    SaveCardM();
    // The families are cleared even when SaveCardS or SaveCardM kept them after a raised code.
    m_cardS = CardFamily{};
    m_cardM = CardFamily{};
    m_pRuleShiwake.reset();
    m_shiwakeMoto.clear();
}

void ClDBProcHpr::CloseOwnCopy() {
    // CloseCopyData nulls both manager members. The set data came from the closed set manager, so
    // its pointer is cleared too.
    if (m_pCopySetMgr != nullptr || m_pCopyDBMgr != nullptr) {
        CloseCopyData(m_pCopySetMgr, m_pCopyDBMgr);
    }
    m_pCopySetData = nullptr;
}

// A copy belongs to one offset: whatever the new offset is, the old copy goes first.
void ClDBProcHpr::SelectCopy(int copyOffset) {
    LeaveSetMgr();
    CloseOwnCopy();
    m_nCopyOffset = copyOffset;
    // Offset 0 means the product's own data, so no copy is opened.
    if (copyOffset == 0) return;
    StDATAINFO info{};
    // When the record at the offset cannot be read, no copy is opened and the offset stays set, so
    // GetSetMgr and GetSetData answer null.
    if (GetDataInfo(&info, copyOffset) == 0) {
        OpenCopyData(info.dataNo, m_pCopySetMgr, m_pCopySetData, m_pCopyDBMgr, info.dbKey);
    }
}

// Keeps the caller's value and text, then selects the copy. It always answers 1, whatever the
// copy's outcome.
long ClDBProcHpr::Init(long value, const CString& text, int copyOffset) {
    m_lCallerValue = value;
    m_strCallerText = text;
    SelectCopy(copyOffset);
    return 1;
}

// Takes the same steps as SelectCopy but reports a result. A failed record read answers its code.
// OpenCopyData returns nothing, so the last error it recorded is the answer.
long ClDBProcHpr::SetCopyData(int copyOffset) {
    LeaveSetMgr();
    CloseOwnCopy();
    m_nCopyOffset = copyOffset;
    if (copyOffset == 0) return Rec(0);
    StDATAINFO info{};
    long rc = GetDataInfo(&info, copyOffset);
    if (rc != 0) return rc;
    OpenCopyData(info.dataNo, m_pCopySetMgr, m_pCopySetData, m_pCopyDBMgr, info.dbKey);
    return ClMsgMgr::Inst()->GetLastError();
}

ClSetMgr* ClDBProcHpr::GetSetMgr() {
    // With a copy offset set, this answers the copy's object, which is null when no copy is open;
    // otherwise it answers the product's object. GetSetData follows the same rule.
    return m_nCopyOffset != 0 ? m_pCopySetMgr : ClDataMgr::Inst(nullptr)->GetSetMgr();
}

ClSetData* ClDBProcHpr::GetSetData() {
    return m_nCopyOffset != 0 ? m_pCopySetData : CurrentSetData();
}

// Reads from the product's current data set, never from a copy. Offset 0 copies the selected
// record. A positive offset walks that many records back and a negative one walks forward, so -2
// walks two records forward.
long ClDBProcHpr::GetDataInfo(StDATAINFO* info, long offset) {
    if (info == nullptr) return Rec(BKR_ERR_ARGUMENT);
    ClSetData* data = CurrentSetData();
    if (data == nullptr) {
        CheckFatal(BKR_ERR_NO_OBJECT);
        return Rec(BKR_ERR_NO_OBJECT);
    }
    StDATAINFO selected = *data->GetSelectedInfo();
    if (offset == 0) {
        std::memcpy(info, &selected, sizeof selected);
        return Rec(0);
    }
    long steps = offset > 0 ? offset : -offset;
    return Rec(StepFromSelected(data, selected, steps, offset > 0, info));
}

// Builds a private set manager selected on dataNo. Any failure goes through fail, which closes
// what was built, leaves setData null and records the code. setData is set only after every step
// has succeeded.
void ClDBProcHpr::OpenCopyData(long dataNo, ClSetMgr*& setMgr, ClSetData*& setData, ClDBMgr*& dbMgr,
                               long dbKey) {
    CloseCopyData(setMgr, dbMgr);
    setData = nullptr;
    auto fail = [&](long code, std::source_location where = std::source_location::current()) {
        CloseCopyData(setMgr, dbMgr);
        setData = nullptr;
        RecordResult(code, "DBProcHpr", static_cast<int>(where.line()));
    };

    setMgr = new (std::nothrow) ClSetMgr();
    if (setMgr == nullptr) return fail(BKR_ERR_FAILED);

    ClDBMgr* product = ClDBMgr::Inst();
    dbMgr = product;
    const long dbType = ClSysEnvMgr::Inst()->GetAppDBType();
    if (dbType < 0) return fail(dbType);
    // Database type 1 gets its own copy of the database manager, opened on dbKey. Any other type
    // shares the product's manager, which CloseCopyData never deletes.
    if (dbType == 1) {
        dbMgr = product->CopyDBMgr();
        if (dbMgr == nullptr) return fail(BKR_ERR_FAILED);
        long rc = dbMgr->Init(-1);
        if (rc == 0) {
            rc = dbMgr->GetSysSrvDB(-1)->Init(product->GetSysDB(-1), product->GetSysMngDB(-1));
        }
        if (rc == 0) rc = dbMgr->GetSysSrvDB(-1)->Open(dbKey);
        if (rc != 0) return fail(rc);
    }

    long rc =
        setMgr->Setup(product->GetSysDB(-1), product->GetSysMngDB(-1), dbMgr->GetSysSrvDB(-1));
    if (rc == 0) rc = setMgr->AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
    if (rc == 0) rc = setMgr->LoadSets(0, 0);
    if (rc != 0) return fail(rc);

    auto* data = dynamic_cast<ClSetData*>(setMgr->GetSetObject(kSetData, 0));
    if (data == nullptr) return fail(BKR_ERR_FAILED);
    rc = data->AttachSetMgr(setMgr);
    if (rc == 0) rc = data->Select(dataNo);
    if (rc == 0) rc = setMgr->LetSetDataID(data->GetSelectedInfo());
    if (rc == 0) rc = setMgr->LetSetAttachSetMgr();
    // This second LoadSets call follows Select, LetSetDataID and LetSetAttachSetMgr, so it runs
    // with dataNo selected.
    if (rc == 0) rc = setMgr->LoadSets(1, 0);
    if (rc != 0) return fail(rc);
    setData = data;
    Rec(0);
}

// The product's own database manager is never deleted; the member is cleared all the same, so
// that empty members always mean no copy.
void ClDBProcHpr::CloseCopyData(ClSetMgr*& setMgr, ClDBMgr*& dbMgr) {
    if (setMgr != nullptr) {
        setMgr->Shutdown();
        delete setMgr;
        setMgr = nullptr;
    }
    if (dbMgr != nullptr) {
        if (dbMgr != ClDBMgr::Inst()) ClDBMgr::Inst()->DeleteCopyDBMgr(dbMgr);
        dbMgr = nullptr;
    }
    Rec(0);
}

// Opens dbKey on a temporary copy of the database manager and answers 0 or the code of the first
// failing step. The copy is deleted whatever the result. A dbKey of 0 or below is refused.
long ClDBProcHpr::CheckDataOpen(long dbKey) {
    if (dbKey <= 0) return Rec(BKR_ERR_ARGUMENT);
    ClDBMgr* product = ClDBMgr::Inst();
    ClDBMgr* probe = product->CopyDBMgr();
    if (probe == nullptr) return BKR_ERR_FAILED;
    long rc = probe->Init(-1);
    if (rc == 0) {
        rc = probe->GetSysSrvDB(-1)->Init(product->GetSysDB(-1), product->GetSysMngDB(-1));
    }
    if (rc == 0) rc = probe->GetSysSrvDB(-1)->Open(dbKey);
    product->DeleteCopyDBMgr(probe);
    return rc;
}

// Here the offset is a count and forward picks the direction: forward 0 walks back. The reached
// record is copied to info before its database is test-opened, so info is filled even when the
// open fails.
long ClDBProcHpr::CheckDataByOffset(long offset, StDATAINFO* info, int forward) {
    if (offset < 0) return Rec(BKR_ERR_ARGUMENT);
    ClSetData* data = CurrentSetData();
    if (data == nullptr) {
        CheckFatal(BKR_ERR_NO_OBJECT);
        return Rec(BKR_ERR_NO_OBJECT);
    }
    StDATAINFO selected = *data->GetSelectedInfo();
    StDATAINFO rec = selected;
    if (offset != 0) {
        long rc = StepFromSelected(data, selected, offset, forward == 0, &rec);
        if (rc != 0) return Rec(rc);
    }
    if (info != nullptr) std::memcpy(info, &rec, sizeof rec);
    return CheckDataOpen(rec.dbKey);
}

// Walks the data cursor, readied with readyMode, to the record numbered dataNo. Reaching the end
// answers the walk's code and leaves info untouched.
long ClDBProcHpr::CheckDataByNo(long dataNo, long readyMode, StDATAINFO* info) {
    if (dataNo < 0) return Rec(BKR_ERR_ARGUMENT);
    ClSetData* data = CurrentSetData();
    if (data == nullptr) {
        CheckFatal(BKR_ERR_NO_OBJECT);
        return Rec(BKR_ERR_NO_OBJECT);
    }
    long handle = 0;
    long rc = data->GetDatCursor(&handle);
    if (rc != 0) {
        CheckFatal(rc);
        return Rec(rc);
    }
    rc = data->ReadyDat(handle, static_cast<int>(readyMode));
    StDATAINFO rec{};
    while (rc == 0 && (rc = data->WalkDat(&rec, handle)) == 0 && rec.dataNo != dataNo) {
    }
    data->ReleaseDatCursor(handle);
    if (rc != 0) {
        CheckFatal(rc);
        return Rec(rc);
    }
    if (info != nullptr) std::memcpy(info, &rec, sizeof rec);
    return CheckDataOpen(rec.dbKey);
}

// Replaces the record with the same dataNo in the current set, which is the copy's set when one is
// open, then saves; the cursor is released before the save. A missing set answers BKR_ERR_FAILED
// under a copy offset and BKR_ERR_NO_OBJECT otherwise.
long ClDBProcHpr::EditDataInfo(const StDATAINFO* info) {
    if (info == nullptr) return Rec(BKR_ERR_ARGUMENT);
    ClSetData* data = GetSetData();
    if (data == nullptr) return Rec(m_nCopyOffset != 0 ? BKR_ERR_FAILED : BKR_ERR_NO_OBJECT);
    const long dataNo = info->dataNo;
    long handle = 0;
    long rc = data->GetDatCursor(&handle);
    if (rc == 0) {
        rc = data->ReadyDat(handle, 0);
        StDATAINFO rec{};
        while (rc == 0 && (rc = data->WalkDat(&rec, handle)) == 0 && rec.dataNo != dataNo) {
        }
        if (rc == 0) rc = data->EditDat(info, handle);
        data->ReleaseDatCursor(handle);
    }
    if (rc == 0) rc = data->Save();
    CheckFatal(rc);
    return Rec(rc);
}

long ClDBProcHpr::GetDateMonthInfo(StDATEMONTHINFO* info, long date) {
    if (info == nullptr) return Rec(BKR_ERR_ARGUMENT);
    // Only date 0 stands for today. Any other date must pass IsValidDate, so a negative date is
    // refused.
    if (date != 0 && !IsValidDate(date)) return Rec(BKR_ERR_ARGUMENT);
    ClSetData* data = GetSetData();
    ClBkrPeriod* period = data != nullptr ? data->GetBkrPeriod() : nullptr;
    if (period == nullptr) return Rec(BKR_ERR_NO_OBJECT);
    // The period object from GetBkrPeriod is owned here and deleted on return.
    std::unique_ptr<ClBkrPeriod> owned(period);
    if (date <= 0) {
        LocalTime now = GetLocalTime();
        date = now.year * 10000L + now.month * 100L + now.day;
    }
    StDATEMONTHINFO out{};
    out.date = static_cast<std::int32_t>(date);
    // The first failed step decides the result: later figures would rest on it.
    long failure = 0;
    auto step = [&](long rc, std::source_location where = std::source_location::current()) {
        if (rc != 0 && failure == 0) {
            failure = RecordResult(rc, "DBProcHpr", static_cast<int>(where.line()));
        }
        return rc == 0;
    };
    short aMonth = 0;
    short monthKind = 0;
    if (step(period->GetAMonthByDate(date, &aMonth, 0)) &&
        step(period->GetMonthKindByAMonth(aMonth, &monthKind))) {
        out.monthKind = monthKind;
        // A nonzero month kind moves the date to the start of that kind's period, with kind 1
        // looking up kind 0. The ledger month and its month number are then taken from that date.
        if (monthKind != 0) {
            long start = 0;
            long end = 0;
            short kind = monthKind <= 1 ? short{0} : monthKind;
            if (step(period->GetPeriodByMonthKind(kind, &start, &end, 0))) {
                out.date = static_cast<std::int32_t>(start);
            }
        }
    }
    long lMonth = 0;
    long aMonthOfLedger = 0;
    if (failure == 0 && step(period->GetLMonthByDate(out.date, &lMonth)) &&
        step(period->GetAMonthByLMonth(lMonth, &aMonthOfLedger))) {
        out.lMonth = static_cast<std::int32_t>(lMonth);
        out.aMonth = static_cast<std::int32_t>(aMonthOfLedger);
    }
    if (failure != 0) return failure;
    // yearMonth joins the date's year with aMonth: a year part Y and aMonth 4 give Y * 10000 +
    // 400.
    out.yearMonth = static_cast<std::int32_t>(out.date / 10000 * 10000 + out.aMonth * 100);
    std::memcpy(info, &out, sizeof out);
    return Rec(0);
}

// Asks the kSetGengo set at index 1 for the texts of value, then copies text number which. A which
// outside 0 to 3 answers success and leaves out as it was. out must be longer than the text;
// otherwise it is emptied and BKR_ERR_ARGUMENT is answered.
long ClDBProcHpr::GetGengoText(char* out, std::size_t size, long value, int type, short which) {
    ClSetMgr* mgr = GetSetMgr();
    auto* gengo =
        mgr != nullptr ? dynamic_cast<ClSetGengo*>(mgr->GetSetObject(kSetGengo, 1)) : nullptr;
    if (gengo == nullptr) return Rec(BKR_ERR_NO_OBJECT);
    StREQUESTGENGOINFO request{};
    request.value = static_cast<std::int32_t>(value);
    long rc = gengo->GetGengo(type, &request);
    if (rc != 0) return Rec(rc);
    if (which < 0 || which > 3) return Rec(0);
    const char* text = request.text[which];
    std::size_t length = strnlen(text, sizeof request.text[which]);
    if (out == nullptr || size <= length) {
        if (out != nullptr && size > 0) out[0] = '\0';
        return Rec(BKR_ERR_ARGUMENT);
    }
    std::memcpy(out, text, length);
    out[length] = '\0';
    return Rec(0);
}

// The slot is marked empty whether or not the set was found, so a second call answers 0 at once.
// Otherwise it answers the set's ReleaseCursor code, or 0.
long ClDBProcHpr::ReleaseHandle(int setKind, int slot) {
    unsigned long& handle = m_hCursor[static_cast<std::size_t>(slot)];
    if (handle == kNoCursor) return 0;
    ClSetMgr* mgr = GetSetMgr();
    ClSetBase* set = mgr != nullptr ? mgr->GetSetObject(setKind, 0) : nullptr;
    long rc = set != nullptr ? set->ReleaseCursor(static_cast<long>(handle)) : 0;
    handle = kNoCursor;
    return rc;
}

// A slot is released only through its own master's operations.
long ClDBProcHpr::ReleaseSlot(int setKind, int slot) {
    // Refuses a slot that is out of range or belongs to another kind; ReleaseBmnCursor(0) fails
    // because slot 0 is kSetKamoku.
    if (slot < 0 || slot >= kCursorSlots || kSlotKinds[slot] != setKind) {
        return Rec(BKR_ERR_ARGUMENT);
    }
    return Rec(ReleaseHandle(setKind, slot));
}

long ClDBProcHpr::ReleaseKmkCursor(int slot) {
    return ReleaseSlot(kSetKamoku, slot);
}

long ClDBProcHpr::ReleaseBmnCursor(int slot) {
    return ReleaseSlot(kSetBumon, slot);
}

long ClDBProcHpr::ReleaseTekiyoCursor(int slot) {
    return ReleaseSlot(kSetTekiyo, slot);
}

long ClDBProcHpr::ReleaseHojTekiyoCursor(int slot) {
    return ReleaseSlot(kSetHojTekiyo, slot);
}

long ClDBProcHpr::ReleaseAllCursors() {
    long first = 0;
    // Every slot is released even after a failure, and the first nonzero code is the answer.
    for (int slot = 0; slot < kCursorSlots; ++slot) {
        long rc = ReleaseSlot(kSlotKinds[slot], slot);
        if (first == 0) first = rc;
    }
    return first == 0 ? Rec(0) : first;
}

namespace {

// Writes a held card set; a code the card library raises is shown and kept as the result, and
// the screen then stays chosen.
long SaveCards(ClDBProcHpr::CardFamily& family) {
    if (family.set == nullptr) return Rec(0);
    long rc;
    try {
        // A long thrown by Save is caught and the family stays held. A normal return clears the
        // family even when Save answered nonzero.
        rc = family.set->Save();
    } catch (long raised) {
        ClMsgMgr::Inst()->CheckFatalErrorWithMsg(raised, -1, 1, nullptr);
        return Rec(raised);
    }
    family = ClDBProcHpr::CardFamily{};
    return Rec(rc);
}

}  // namespace

long ClDBProcHpr::SaveCardS() {
    return SaveCards(m_cardS);
}

long ClDBProcHpr::SaveCardM() {
    return SaveCards(m_cardM);
}

}  // namespace BkrUty
