// Records exchanged with the accounting product's libraries. Their byte layouts are the product's
// wire formats: packed, little-endian, every byte not named is zero.
#pragma once

#include <cstddef>
#include <cstdint>

#include "books/Vocabulary.h"
#include "win/types.h"

#pragma pack(push, 1)

// One company data set: a company's books for one fiscal period.
struct StDATAINFO {
    BYTE dataId[16];
    std::int32_t dataNo;
    std::int32_t groupId;  // shared by the data sets of one company
    char companyName[257];
    BYTE eraCalendar;  // 2: the data set shows dates in the Japanese-era calendar
    BYTE reserved282[2];
    std::int32_t periodStart;  // yyyymmdd
    std::int32_t periodEnd;
    BYTE reserved292[8];
    std::int32_t manufacturingCost;  // non-zero: the books keep a manufacturing-cost statement
    std::int32_t interimClosing;     // 1: the company closes an interim period
    BYTE reserved308[18];
    std::int16_t introMonth;  // fiscal position from which the books are kept; 99 past results
    BYTE reserved328[16];
    BYTE form;  // 0 or 1 corporation, 3 blue-form individual, 4 white-form individual
    BYTE reserved345[531];
    BYTE companiesAct;        // 1: Companies-Act form
    BYTE depreciationOption;  // the depreciation-option switch
    BYTE reserved878[69];
    BYTE businessKind;  // 1 to 6 for individuals
    BYTE reserved948[19];
    std::int32_t dbKey;
    BYTE reserved971[261];
    BYTE rounding;  // fraction rounding: 0 half up, 1 up, 2 down
    BYTE reserved1233[2];
    BYTE extension[256];
    BYTE reserved1491[15];
};
static_assert(sizeof(StDATAINFO) == 1506);
static_assert(offsetof(StDATAINFO, dataNo) == 16);
static_assert(offsetof(StDATAINFO, groupId) == 20);
static_assert(offsetof(StDATAINFO, companyName) == 24);
static_assert(offsetof(StDATAINFO, eraCalendar) == 281);
static_assert(offsetof(StDATAINFO, periodStart) == 284);
static_assert(offsetof(StDATAINFO, periodEnd) == 288);
static_assert(offsetof(StDATAINFO, manufacturingCost) == 300);
static_assert(offsetof(StDATAINFO, interimClosing) == 304);
static_assert(offsetof(StDATAINFO, introMonth) == 326);
static_assert(offsetof(StDATAINFO, form) == 344);
static_assert(offsetof(StDATAINFO, companiesAct) == 876);
static_assert(offsetof(StDATAINFO, depreciationOption) == 877);
static_assert(offsetof(StDATAINFO, businessKind) == 947);
static_assert(offsetof(StDATAINFO, dbKey) == 967);
static_assert(offsetof(StDATAINFO, rounding) == 1232);
static_assert(offsetof(StDATAINFO, extension) == 1235);

// One search condition; a list is a run of conditions, the last one with connector 0.
struct StFINDINFO {
    std::int32_t item;        // 2 account code, 16 classification code, 17 fiscal month, 999 nested
    std::int16_t side;        // 1 debit, 2 credit, where the item has sides
    std::int16_t comparison;  // 1 =, 2 <>, 3 >, 4 >=, 5 <, 6 <=
    std::int16_t reserved8;
    std::int16_t valueType;  // 2 16-bit, 3 32-bit, 16 8-bit value, 19 32-bit classification code
    BYTE reserved12[6];
    union {
        std::int16_t value16;
        std::int32_t value32;
        std::uint32_t valueU32;
        BYTE valueBytes[8];
    };
    std::uint32_t nested;    // item 999: handle of the nested list (FindListHandle)
    std::int16_t connector;  // 1 and, 2 or, 0 last
    std::int16_t reserved32;
};
static_assert(sizeof(StFINDINFO) == 34);
static_assert(offsetof(StFINDINFO, side) == 4);
static_assert(offsetof(StFINDINFO, comparison) == 6);
static_assert(offsetof(StFINDINFO, valueType) == 10);
static_assert(offsetof(StFINDINFO, value16) == 18);
static_assert(offsetof(StFINDINFO, nested) == 26);
static_assert(offsetof(StFINDINFO, connector) == 30);

// Account totals of one record of the account-total walk. Amounts are ten-thousandths of a yen;
// slot 0 brought forward, 1-12 the fiscal months, 13 year-end closing, 14 interim closing.
struct StKAMOKUSUMINFO {
    BYTE accountId[16];
    BYTE reserved16[16];
    std::int32_t code;  // account * 10000 + sub-account
    std::int16_t seq;
    char formalName[31];
    char name[26];
    char secondName[31];
    BYTE hidden;     // +126: 1 an account the books do not use
    BYTE totalLine;  // +127: 1 a group or total line of the classification hierarchy
    BYTE kind;       // +128: 0 account, 1 sub-account or an account's total record, 2 line
    BYTE hasSub;     // +129: 1 the account has sub-accounts
    BYTE side;       // +130: 1 debit balance, 2 credit balance
    BYTE reserved131[5];
    std::uint32_t classCode;
    BYTE reserved140[12];
    std::int64_t debitExcl[15];
    std::int64_t debitIncl[15];
    std::int64_t creditExcl[15];
    std::int64_t creditIncl[15];
    BYTE reserved632[4];
};
static_assert(sizeof(StKAMOKUSUMINFO) == 636);
static_assert(offsetof(StKAMOKUSUMINFO, code) == 32);
static_assert(offsetof(StKAMOKUSUMINFO, seq) == 36);
static_assert(offsetof(StKAMOKUSUMINFO, formalName) == 38);
static_assert(offsetof(StKAMOKUSUMINFO, name) == 69);
static_assert(offsetof(StKAMOKUSUMINFO, secondName) == 95);
static_assert(offsetof(StKAMOKUSUMINFO, hidden) == 126);
static_assert(offsetof(StKAMOKUSUMINFO, totalLine) == 127);
static_assert(offsetof(StKAMOKUSUMINFO, kind) == 128);
static_assert(offsetof(StKAMOKUSUMINFO, hasSub) == 129);
static_assert(offsetof(StKAMOKUSUMINFO, side) == 130);
static_assert(offsetof(StKAMOKUSUMINFO, classCode) == 136);
static_assert(offsetof(StKAMOKUSUMINFO, debitExcl) == 152);
static_assert(offsetof(StKAMOKUSUMINFO, debitIncl) == 272);
static_assert(offsetof(StKAMOKUSUMINFO, creditExcl) == 392);
static_assert(offsetof(StKAMOKUSUMINFO, creditIncl) == 512);

// One entry of the account master: accounts, sub-accounts and the lines of the hierarchy.
struct StKAMOKUINFO {
    BYTE accountId[16];
    std::int32_t code;
    std::int16_t seq;
    char formalName[31];
    char name[26];
    char secondName[31];
    BYTE notListed;  // +110: 1 a group or total line, never offered as an account
    BYTE side;       // 1 debit, 2 credit
    BYTE kind;       // +112: 0 account, 1 sub-account, 2 group or total line
    BYTE hidden;
    BYTE reserved114[22];
    BYTE special;  // +136: the product's own flag
    BYTE reserved137[7];
    std::uint32_t classCode;
    BYTE reserved148[73];
};
static_assert(sizeof(StKAMOKUINFO) == 221);
static_assert(offsetof(StKAMOKUINFO, code) == 16);
static_assert(offsetof(StKAMOKUINFO, seq) == 20);
static_assert(offsetof(StKAMOKUINFO, formalName) == 22);
static_assert(offsetof(StKAMOKUINFO, name) == 53);
static_assert(offsetof(StKAMOKUINFO, notListed) == 110);
static_assert(offsetof(StKAMOKUINFO, kind) == 112);
static_assert(offsetof(StKAMOKUINFO, special) == 136);
static_assert(offsetof(StKAMOKUINFO, classCode) == 144);

// One department.
struct StBUMONINFO {
    BYTE departmentId[16];
    std::int32_t code;
    std::int16_t level;  // 0 top
    std::int16_t seq;
    std::int32_t parentCode;
    BYTE reserved28[25];
    char name[26];
    BYTE kind;  // 0 ordinary, 1 stands for other departments, 2 calculation department
    BYTE reserved80[48];
    BYTE incomeCategory;  // 1 and 8 business, 3 real estate, others other income
    BYTE reserved129[31];
};
static_assert(sizeof(StBUMONINFO) == 160);
static_assert(offsetof(StBUMONINFO, code) == 16);
static_assert(offsetof(StBUMONINFO, level) == 20);
static_assert(offsetof(StBUMONINFO, name) == 53);
static_assert(offsetof(StBUMONINFO, kind) == 79);
static_assert(offsetof(StBUMONINFO, incomeCategory) == 128);

// Consumption-tax settings of a data set.
struct StSHOHIZEIINFO {
    BYTE taxationType;  // 0 exempt, 1 simplified, 2 general
    BYTE reserved1;
    BYTE roundingKind;
    BYTE deductionMethod;   // 0 individual correspondence, 1 lump-sum proportional, 2 none
    BYTE mainBusinessType;  // 0 none, 1 to 6
    BYTE taxInclusive;      // non-zero: tax-inclusive bookkeeping
    BYTE reserved6[14];
};
static_assert(sizeof(StSHOHIZEIINFO) == 20);
static_assert(offsetof(StSHOHIZEIINFO, roundingKind) == 2);
static_assert(offsetof(StSHOHIZEIINFO, taxInclusive) == 5);

// One era of the calendar.
struct StGENGOINFO {
    std::int32_t reserved0;
    std::int32_t startDate;  // yyyymmdd
    char name[7];
    char letter[9];
};
static_assert(sizeof(StGENGOINFO) == 24);
static_assert(offsetof(StGENGOINFO, startDate) == 4);
static_assert(offsetof(StGENGOINFO, name) == 8);
static_assert(offsetof(StGENGOINFO, letter) == 15);

// An era conversion request of ClSetGengo::GetGengo: the value to convert, and the four texts the
// call fills, each NUL-terminated.
struct StREQUESTGENGOINFO {
    std::int32_t value;
    BYTE reserved4[21];
    char text[4][21];
};
static_assert(sizeof(StREQUESTGENGOINFO) == 109);
static_assert(offsetof(StREQUESTGENGOINFO, text) == 25);

#pragma pack(pop)

// A condition of item 999 stands for a nested list. A 32-bit record field cannot hold an address,
// so the list is registered and the field holds its handle. The list must outlive its handle's use;
// handles stay valid for the run.
std::uint32_t FindListHandle(const StFINDINFO* list);
const StFINDINFO* FindListFromHandle(std::uint32_t handle);
