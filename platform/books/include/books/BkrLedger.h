// The accounting product's ledger and journal rules and its saved financial statements: the lines
// of an account's general ledger, the lines of a transaction, and the statement texts saved with
// a data set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "books/BkrBCore.h"
#include "books/records.h"

#pragma pack(push, 1)

// One journal line. Amounts are ten-thousandths of a yen, tax excluded; the tax is beside them.
struct StSWKTINFO {
    std::int32_t dataNo;
    std::int32_t txnNo;     // +4: the transaction
    std::int32_t number;    // +8: the voucher number (the transaction number in these books)
    std::int32_t lineNo;    // +12: 1 for the first line of its transaction
    std::int32_t date;      // +16: yyyymmdd
    std::int16_t monthPos;  // +20: fiscal month position, 15 interim and 18 year-end closing
    BYTE reserved22[64];
    // +86: 0x11 one line on each side of the entry, 0x12 several credit lines, 0x21 several
    // debit lines, 0x22 several on both sides.
    BYTE compound;
    BYTE reserved87;
    std::int32_t debitCode;  // +88
    std::int32_t debitDept;
    std::int64_t debitAmount;  // +96
    std::int64_t debitTax;     // +104
    BYTE debitTaxClass;
    BYTE debitTaxRate;
    BYTE debitBusinessType;
    BYTE debitReduced;    // +115: 1 the reduced rate
    BYTE debitNoInvoice;  // +116: 1 no invoice, 80 % deductible; 2 no invoice, 50 %
    BYTE reserved117[16];
    std::int32_t creditCode;  // +133
    std::int32_t creditDept;
    std::int64_t creditAmount;  // +141
    std::int64_t creditTax;     // +149
    BYTE creditTaxClass;
    BYTE creditTaxRate;
    BYTE creditBusinessType;
    BYTE creditReduced;    // +160
    BYTE creditNoInvoice;  // +161
    BYTE reserved162[16];
    char description[121];  // +178
    BYTE reserved299[305];
};
static_assert(sizeof(StSWKTINFO) == 604);
static_assert(offsetof(StSWKTINFO, txnNo) == 4);
static_assert(offsetof(StSWKTINFO, number) == 8);
static_assert(offsetof(StSWKTINFO, lineNo) == 12);
static_assert(offsetof(StSWKTINFO, date) == 16);
static_assert(offsetof(StSWKTINFO, compound) == 86);
static_assert(offsetof(StSWKTINFO, debitCode) == 88);
static_assert(offsetof(StSWKTINFO, debitAmount) == 96);
static_assert(offsetof(StSWKTINFO, debitTax) == 104);
static_assert(offsetof(StSWKTINFO, creditCode) == 133);
static_assert(offsetof(StSWKTINFO, creditAmount) == 141);
static_assert(offsetof(StSWKTINFO, creditTax) == 149);
static_assert(offsetof(StSWKTINFO, description) == 178);
static_assert(offsetof(StSWKTINFO, debitTaxClass) == 112);
static_assert(offsetof(StSWKTINFO, debitBusinessType) == 114);
static_assert(offsetof(StSWKTINFO, debitReduced) == 115);
static_assert(offsetof(StSWKTINFO, creditTaxClass) == 157);
static_assert(offsetof(StSWKTINFO, creditReduced) == 160);

// One line of an account's general ledger: the journal line and the side the account is on.
struct StMOTOCHOINFO {
    StSWKTINFO line;
    BYTE reserved604[16];
    BYTE side;  // +620: 1 the account is credited on this line, 2 debited
    BYTE reserved621[7];
};
static_assert(sizeof(StMOTOCHOINFO) == 628);
static_assert(offsetof(StMOTOCHOINFO, side) == 620);

// What a general-ledger walk shows: the account and the days of the window.
struct StMOTOCHOHYOJIINFO {
    std::int32_t code;  // +0: an account (code divisible by 10000, with its sub-accounts) or one
                        // sub-account
    BYTE reserved4[52];
    std::int32_t interim;   // +56: 1 the interim closing entries belong to the window
    std::int32_t firstDay;  // +60: yyyymmdd, 0 from the start
    std::int32_t lastDay;   // +64: yyyymmdd, 0 to the end
    std::int32_t reserved68;
    std::int16_t reserved72;
    BYTE reserved74[2];
    // +76: handle of the caller's selection block; these books take every handle as no
    // selection.
    std::uint32_t selection;
    BYTE reserved80[8];
};
static_assert(sizeof(StMOTOCHOHYOJIINFO) == 88);
static_assert(offsetof(StMOTOCHOHYOJIINFO, interim) == 56);
static_assert(offsetof(StMOTOCHOHYOJIINFO, firstDay) == 60);
static_assert(offsetof(StMOTOCHOHYOJIINFO, lastDay) == 64);
static_assert(offsetof(StMOTOCHOHYOJIINFO, reserved68) == 68);
static_assert(offsetof(StMOTOCHOHYOJIINFO, reserved72) == 72);
static_assert(offsetof(StMOTOCHOHYOJIINFO, selection) == 76);

// The sort of a ledger or journal walk. These books always deliver lines by date, transaction
// and line number; the record is carried.
struct StORDERINFO {
    std::int16_t head;
    std::int32_t keys[11];
    std::int16_t tail;
};
static_assert(sizeof(StORDERINFO) == 48);
static_assert(offsetof(StORDERINFO, keys) == 2);
static_assert(offsetof(StORDERINFO, tail) == 46);

#pragma pack(pop)

// The display settings of a journal walk; these books need none.
struct StSWKDISPINFO;

// The general ledger of one account over a window of days and fiscal months.
class ClRuleMotocho : public ClRuleBase {
public:
    // Collects the lines of `display->code` dated within the display's days whose month position
    // meets `conditions` (item 17 fiscal month); the interim closing entries also when the
    // display asks for them or the conditions take the sixth month. A line that debits and credits
    // the account gives two lines. The data set's provisional consumption-tax accounts also receive
    // the tax of every line booked to another account on their side.
    long MoveReady(const StFINDINFO* conditions, const StORDERINFO* order,
                   const StMOTOCHOHYOJIINFO* display, int flag);
    long GetCount(const StFINDINFO* conditions, const StMOTOCHOHYOJIINFO* display, long* count,
                  int flag) const;
    long SetMovePos(long pos);
    long MoveFirst(StMOTOCHOINFO* out);
    long MoveNext(StMOTOCHOINFO* out);
    long MoveFinish();

    ClRuleMotocho();
    ~ClRuleMotocho() override;

private:
    // The walk's lines are read from the books as MoveNext asks for them, never held together:
    // a busy account has millions.
    struct Walk;
    std::unique_ptr<Walk> m_walk;
    long m_pos = 0;
    bool m_ready = false;
};

// The journal lines of the bound data set under find conditions (items 6 transaction number,
// 17 fiscal month, 2 account code and 3 tax class on the condition's side).
class ClRuleShiwake : public ClRuleBase {
public:
    // The cursor type of a forward-only walk: its lines are read one at a time as MoveNext asks
    // for them (the conditions must outlive the walk), never held together, in the order the
    // books store them; it cannot be rewound. Every other type reads the walk's lines at
    // MoveReady, in date, transaction and line order.
    static constexpr int kForwardCursor = 4;

    ClRuleShiwake();
    ~ClRuleShiwake() override;

    long MoveReady(const StFINDINFO* conditions, const StORDERINFO* order,
                   const StSWKDISPINFO* display, int cursorType);

    // One side's amounts of the lines a forward walk would hand out, summed by account,
    // department, tax class and month position: the amount less its tax and the tax, as the
    // walk's records give them.
    struct SideSum {
        BYTE side;  // 1 debit, 2 credit
        BYTE taxClass;
        std::int16_t monthPos;
        std::int32_t code;
        std::int32_t dept;  // 0 where the walk was announced without departments
        std::int64_t amount;
        std::int64_t tax;
    };
    struct WalkSums {
        // The lines the walk would hand out.
        long long lines = 0;
        // The sum of the sizes of every amount and tax in `sides`: no sum of a part of them, in
        // any order, is larger.
        unsigned long long magnitude = 0;
        std::vector<SideSum> sides;
    };
    // Tells the books, before the run's first journal question, the conditions of a forward walk
    // it will make (month positions and tax classes only; the list must outlive the walk), so
    // that the journal's one read sums that walk's lines too, by department with `departments`.
    // 0; -1003 for conditions that test anything else, which are not announced.
    long AnnounceWalk(const StFINDINFO* conditions, bool departments);
    // The sums of the lines of the forward walk under `conditions` (the list announced), held to
    // every rule the walk holds them to, instead of the walk: 0 with the sums; 5000 when the
    // walk must be made (it was not announced, or it would tell something of the books);
    // -1000 for books that break a rule of the walk, stated.
    long GetWalkSums(const StFINDINFO* conditions, WalkSums* sums) const;

    // The lines of the prepared walk; without one, the lines that meet `conditions`.
    long GetSwkCount(const StFINDINFO* conditions, const StSWKDISPINFO* display, long* count) const;
    // The number of lines under `window` with business type `type` on either side.
    long CheckExistSwkByJigyoBunrui(const StFINDINFO* window, int type, long* count) const;
    // The rates of the lines under `window` with a tax class, as bits: 0x01 3 %, 0x02 5 %, 0x04
    // 8 %, 0x08 8 % reduced, 0x10 10 %. `mode` is carried.
    long CheckExistSwkByZeiRate(const StFINDINFO* window, DWORD* rates, int mode) const;
    // The largest line number of a transaction of the bound data set; 0 when it has no line.
    long GetMaxTorihikinaiJun(long txnNo, long* maxLine) const;
    long SetMovePos(long pos);
    long MoveFirst(StSWKTINFO* out);
    // The next line into the whole of `out`: every field the books do not fill is 0.
    long MoveNext(StSWKTINFO* out);
    long MoveFinish();

private:
    std::vector<StSWKTINFO> m_lines;
    std::size_t m_pos = 0;
    bool m_ready = false;
    std::unique_ptr<class LineWalk> m_walk;
    const StFINDINFO* m_conditions = nullptr;
    bool m_started = false;
};

// The financial statements saved with a data set: the general settings, the notes settings and
// the notes text.
class ClSaveKessansho : public ClSaveBase {
public:
    enum _SaveKessanshoDataType02_DataKind {
        _DataKind_General = 0,
        _DataKind_NoteSetting = 100,
        _DataKind_NoteText = 1000,
    };

    ClSaveKessansho() = default;
    ~ClSaveKessansho() override = default;

    // Hands out the text of `kind` in CP932, NUL-terminated, in a buffer from CoTaskMemAlloc
    // that the caller releases with CoTaskMemFree; `length` counts the bytes without the NUL.
    // 5000 when the data set has no such text (the buffer NULL), -1003 for another kind.
    long GetDataType02(_SaveKessanshoDataType02_DataKind kind, unsigned char** buffer,
                       long* length);
    // Saves the text of `kind` (CP932, `length` bytes) for the bound data set.
    long SetDataType02(_SaveKessanshoDataType02_DataKind kind, const unsigned char* buffer,
                       long length);
};
