/*
 * Gives ClDBProcHpr cursor-based access to four master sets (accounts, departments and two Tekiyo
 * sets), department hierarchy tests, account-code arithmetic and the parser for account code text.
 * MasterOps keeps each master's cursors in two fixed slots of m_hCursor, a look-up slot used by
 * Find and a walk slot used by Walk, and releases a slot on any failure so the next call opens a
 * fresh cursor. The department tests and the parser are built on FindBmn and FindKmk from these
 * operations. The parser first splits the text into up to three four-digit fields with the Parse
 * state machine, then checks each field against the masters and blanks those that are not found.
 */
#include <cstring>
#include <string>

#include "BkrUty/DBProcHpr.h"
#include "DBProcHprInternal.h"
#include "books/BkrCmn.h"
#include "books/Vocabulary.h"

namespace BkrUty {

using dbproc::IsFatal;
using dbproc::Rec;

namespace {

// Binds the account set, its record type, its set kind, its two cursor slots and the item that
// CodeCondition searches for a code; the three master types below bind the same things for their
// own sets.
struct KmkMaster {
    using Set = ClSetKamoku;
    using Record = StKAMOKUINFO;
    static constexpr int kKind = kSetKamoku;
    static constexpr int kLookup = ClDBProcHpr::kKmkLookup;
    static constexpr int kWalk = ClDBProcHpr::kKmkWalk;
    static constexpr int kFindItem = 2;
};
struct BmnMaster {
    using Set = ClSetBumon;
    using Record = StBUMONINFO;
    static constexpr int kKind = kSetBumon;
    static constexpr int kLookup = ClDBProcHpr::kBmnLookup;
    static constexpr int kWalk = ClDBProcHpr::kBmnWalk;
    static constexpr int kFindItem = 1;
};
struct TekiyoMaster {
    using Set = ClSetTekiyo;
    using Record = StTEKIYOINFO;
    static constexpr int kKind = kSetTekiyo;
    static constexpr int kLookup = ClDBProcHpr::kTekiyoLookup;
    static constexpr int kWalk = ClDBProcHpr::kTekiyoWalk;
    static constexpr int kFindItem = 20;
};
struct HojTekiyoMaster {
    using Set = ClSetHojTekiyo;
    using Record = StHOJTEKIYOINFO;
    static constexpr int kKind = kSetHojTekiyo;
    static constexpr int kLookup = ClDBProcHpr::kHojTekiyoLookup;
    static constexpr int kWalk = ClDBProcHpr::kHojTekiyoWalk;
    static constexpr int kFindItem = 90;
};

// One condition: the master's code item equal to `code`.
StFINDINFO CodeCondition(int item, long code) {
    // Builds one equality condition with no connector; the code is narrowed to 32 bits into
    // value32, the field that valueType 3 goes with here.
    StFINDINFO c{};
    c.item = item;
    c.comparison = 1;
    c.valueType = 3;
    c.value32 = static_cast<std::int32_t>(code);
    c.connector = 0;
    return c;
}

// Finds the record whose class item equals books::cls::kSpecialAccount; used by both
// GetSpecialKmkCode and FindSpecialKmk.
StFINDINFO SpecialCondition() {
    StFINDINFO c{};
    c.item = 16;
    c.comparison = 1;
    c.valueType = 19;
    c.valueU32 = books::cls::kSpecialAccount;
    c.connector = 0;
    return c;
}

}  // namespace

// A slot holds kNoCursor while closed and otherwise the handle of an open cursor; every function
// here reopens or releases through the helper, so the slot never keeps a stale handle after a
// failure.
template <class Master>
struct MasterOps {
    using Set = typename Master::Set;
    using Record = typename Master::Record;

    // Only the master's own two slots are accepted, so one master cannot reach another master's
    // cursor.
    static bool OwnSlot(int slot) { return slot == Master::kLookup || slot == Master::kWalk; }

    static Set* SetOf(ClDBProcHpr& h) {
        ClSetMgr* mgr = h.GetSetMgr();
        return mgr != nullptr ? dynamic_cast<Set*>(mgr->GetSetObject(Master::kKind, 1)) : nullptr;
    }

    static long GetCursor(ClDBProcHpr& h, int slot) {
        if (!OwnSlot(slot)) return Rec(BKR_ERR_ARGUMENT);
        Set* set = SetOf(h);
        if (set == nullptr) return Rec(BKR_ERR_FAILED);
        // Any cursor already in the slot is released first, so reopening a slot does not leave the
        // old cursor open.
        h.ReleaseHandle(Master::kKind, slot);
        long handle = 0;
        long rc = set->GetCursor(&handle);
        if (rc != 0) {
            // For departments a failure returns BKR_ERR_NO_OBJECT without recording, and the set's
            // code is dropped; the other masters record and return the set's code.
            if constexpr (Master::kKind == kSetBumon) return BKR_ERR_NO_OBJECT;
            return Rec(rc);
        }
        h.m_hCursor[static_cast<std::size_t>(slot)] = static_cast<unsigned long>(handle);
        return Rec(0);
    }

    static long WalkFind(ClDBProcHpr& h, const StFINDINFO* conditions, Record* record, int slot,
                         int mode) {
        if (record == nullptr) return Rec(BKR_ERR_ARGUMENT);
        // The record is zeroed before the other checks, so it reads all zero after every failure.
        std::memset(record, 0, sizeof *record);
        if (!OwnSlot(slot)) return Rec(BKR_ERR_ARGUMENT);
        Set* set = SetOf(h);
        if (set == nullptr) return Rec(BKR_ERR_FAILED);
        unsigned long& handle = h.m_hCursor[static_cast<std::size_t>(slot)];
        // A closed slot forces mode 0, so mode 1 or 2 on a slot with no cursor still opens one.
        if (handle == ClDBProcHpr::kNoCursor) mode = 0;
        long rc = 0;
        // Mode 0 opens a fresh cursor and readies it, mode 1 readies the slot's open cursor, and
        // any other mode walks on from where the cursor stands.
        if (mode == 0) {
            rc = GetCursor(h, slot);
            if (rc == 0) rc = set->ReadyCursor(static_cast<long>(handle));
        } else if (mode == 1) {
            rc = set->ReadyCursor(static_cast<long>(handle));
        }
        if (rc == 0) rc = set->WalkFind(conditions, record, static_cast<long>(handle));
        if (rc != 0) {
            // Any failure, including the end of a walk, is passed to the fatal check, closes the
            // slot and is recorded, so the next mode 1 or 2 call reopens the cursor through the
            // check above.
            IsFatal(rc);
            h.ReleaseHandle(Master::kKind, slot);
            return Rec(rc);
        }
        return Rec(0);
    }

    // A look-up cursor opened for one find is released again.
    static long Find(ClDBProcHpr& h, long code, Record* record) {
        // Finds by code through the look-up slot, keeping that cursor open only if it was open
        // before the call.
        const bool wasClosed =
            h.m_hCursor[static_cast<std::size_t>(Master::kLookup)] == ClDBProcHpr::kNoCursor;
        StFINDINFO c = CodeCondition(Master::kFindItem, code);
        // Mode 1 reuses a cursor opened by Open..Lookup; when the slot is closed, WalkFind opens
        // one for this find.
        long rc = WalkFind(h, &c, record, Master::kLookup, 1);
        if (wasClosed) h.ReleaseHandle(Master::kKind, Master::kLookup);
        return rc;
    }

    static long Walk(ClDBProcHpr& h, const StFINDINFO* conditions, Record* record, int first) {
        // A nonzero first opens a new walk (mode 0); zero continues the current one (mode 2).
        return WalkFind(h, conditions, record, Master::kWalk, first != 0 ? 0 : 2);
    }
};

// Defines six ClDBProcHpr members for each master by pasting X into the names; Open..Lookup and
// Close..Lookup bracket a run of Find calls that share one cursor.
#define MASTER_OPERATIONS(X, M)                                                              \
    long ClDBProcHpr::Get##X##Cursor(int slot) {                                             \
        return MasterOps<M>::GetCursor(*this, slot);                                         \
    }                                                                                        \
    long ClDBProcHpr::WalkFind##X(const StFINDINFO* conditions, M::Record* record, int slot, \
                                  int mode) {                                                \
        return MasterOps<M>::WalkFind(*this, conditions, record, slot, mode);                \
    }                                                                                        \
    long ClDBProcHpr::Open##X##Lookup() {                                                    \
        return MasterOps<M>::GetCursor(*this, M::kLookup);                                   \
    }                                                                                        \
    long ClDBProcHpr::Find##X(long code, M::Record* record) {                                \
        return MasterOps<M>::Find(*this, code, record);                                      \
    }                                                                                        \
    long ClDBProcHpr::Walk##X(const StFINDINFO* conditions, M::Record* record, int first) {  \
        return MasterOps<M>::Walk(*this, conditions, record, first);                         \
    }                                                                                        \
    long ClDBProcHpr::Close##X##Lookup() {                                                   \
        return ReleaseSlot(M::kKind, M::kLookup);                                            \
    }

// Produces the members for all four masters.
MASTER_OPERATIONS(Kmk, KmkMaster)
MASTER_OPERATIONS(Bmn, BmnMaster)
MASTER_OPERATIONS(Tekiyo, TekiyoMaster)
MASTER_OPERATIONS(HojTekiyo, HojTekiyoMaster)

// Departments.

namespace {

// Fetches the department set anew on each call; null when there is no manager or the object is not
// a ClSetBumon.
ClSetBumon* BumonSet(ClDBProcHpr& h) {
    ClSetMgr* mgr = h.GetSetMgr();
    return mgr != nullptr ? dynamic_cast<ClSetBumon*>(mgr->GetSetObject(kSetBumon, 1)) : nullptr;
}

}  // namespace

// The climb is bounded by the number of departments, so a tree whose parents run in a circle
// ends with 0.
long ClDBProcHpr::IsParentBmn(long ancestorCode, long code) {
    StBUMONINFO ancestor{};
    StBUMONINFO department{};
    // Both departments must exist; either failing answers 0, with no error returned.
    if (FindBmn(ancestorCode, &ancestor) != 0 || FindBmn(code, &department) != 0) return 0;
    if (department.level == 0) return 0;
    ClSetBumon* set = BumonSet(*this);
    long count = 0;
    if (set == nullptr || set->GetBmnCount(&count, 0) != 0) return 0;
    const long ancestorLevel = ancestor.level;
    // Each step climbs one parent, so even a circular chain stops after count steps.
    for (long step = 0; step < count; ++step) {
        StBUMONINFO parent{};
        long rc = set->GetParentInfo(&department, &parent);
        if (rc != 0) {
            IsFatal(rc);
            Rec(rc);
            return 0;
        }
        // Example: ancestor at level 1 and department at level 3: the first parent (level 2) is
        // not the ancestor and is deeper, so the climb goes on; the next parent is at level 1 and
        // answers 1 if its code matches, else 0 by the next check.
        if (parent.code == ancestor.code) return 1;
        // Reaching the ancestor's level without a match, or level 0, means the ancestor cannot be
        // further up.
        if (parent.level <= ancestorLevel || parent.level == 0) return 0;
        department = parent;
    }
    return 0;
}

long ClDBProcHpr::IsCalcRefBmn(long calcCode, long code) {
    StBUMONINFO calc{};
    if (FindBmn(calcCode, &calc) != 0) {
        Rec(BKR_ERR_ARGUMENT);
        return 0;
    }
    // Only a department of kind 2 has calculation references; every other kind answers 0 without
    // an error.
    if (calc.kind != 2) return 0;
    ClSetBumon* set = BumonSet(*this);
    if (set == nullptr) {
        IsFatal(BKR_ERR_FAILED);
        Rec(BKR_ERR_FAILED);
        return 0;
    }
    long count = 0;
    // A failure here is recorded only when the check finds it fatal; the answer is 0 either way.
    long rc = set->GetCalcReferenceCount(&count, calcCode);
    if (rc != 0) {
        if (IsFatal(rc)) Rec(rc);
        return 0;
    }
    for (long i = 0; i < count; ++i) {
        StBUMONINFO reference{};
        long sign = 0;
        rc = set->GetCalcReference(calcCode, i, &reference, &sign);
        if (rc != 0) {
            if (IsFatal(rc)) Rec(rc);
            return 0;
        }
        // A department matches when it is a reference itself or lies below one, using the same
        // climb as IsParentBmn.
        if (code == reference.code || IsParentBmn(reference.code, code) == 1) return 1;
    }
    return 0;
}

long ClDBProcHpr::IsSumBmn(long code) {
    // Negative codes answer 0, code 0 answers 1 without a look-up, and otherwise kinds 1 and 2
    // answer 1.
    if (code < 0) return 0;
    if (code == 0) return 1;
    StBUMONINFO department{};
    if (FindBmn(code, &department) != 0) return 0;
    return department.kind == 1 || department.kind == 2 ? 1 : 0;
}

long ClDBProcHpr::CheckBmnKind(int flag, long code) {
    // A nonzero flag answers 0 without looking the code up.
    if (flag != 0) return 0;
    StBUMONINFO department{};
    if (FindBmn(code, &department) != 0) return 0;
    return department.kind != 0 ? 1 : 0;
}

// Works on a cursor of its own rather than a slot, so no walk or look-up of the caller is moved.
long ClDBProcHpr::HasBmn() {
    ClSetBumon* set = BumonSet(*this);
    if (set == nullptr) {
        IsFatal(BKR_ERR_FAILED);
        Rec(BKR_ERR_FAILED);
        return 0;
    }
    long handle = 0;
    long rc = set->GetCursor(&handle);
    if (rc != 0) {
        if (IsFatal(rc)) Rec(rc);
        return 0;
    }
    long answer = 0;
    rc = set->ReadyCursor(handle);
    StBUMONINFO department{};
    // Stops at the first department whose code is not 0, so a set that holds only code 0 answers
    // 0.
    while (rc == 0 && (rc = set->Walk(&department, handle)) == 0) {
        if (department.code != 0) {
            answer = 1;
            break;
        }
    }
    // The cursor is released before the end code is examined, on every path after it was opened.
    set->ReleaseCursor(handle);
    // A failure, or the end of the walk, is recorded only when nothing was found and the check
    // calls the code fatal.
    if (answer == 0 && rc != 0 && IsFatal(rc)) Rec(rc);
    return answer;
}

long ClDBProcHpr::GetParentBmn(const StBUMONINFO* department, StBUMONINFO* parent) {
    ClSetBumon* set = BumonSet(*this);
    if (set == nullptr) {
        IsFatal(BKR_ERR_FAILED);
        return Rec(BKR_ERR_FAILED);
    }
    long rc = set->GetParentInfo(department, parent);
    // The result, 0 included, is passed to the fatal check and recorded.
    IsFatal(rc);
    return Rec(rc);
}

// Account codes.

long ClDBProcHpr::MakeKmkCode(long account, long subAccount) {
    // Example: account 12 with sub-account 3 gives 120003; with sub-account 0 or -1 it gives
    // 120000; a non-positive account drops the sub-account.
    long code = account * 10000;
    if (account > 0 && subAccount > 0) code += subAccount;
    return code;
}

long ClDBProcHpr::IsKmkOnlyCode(int flag, long code) {
    // Example: 120000 gives 1 and 120003 gives 0; a nonzero flag always gives 0.
    return flag == 0 && code % 10000 == 0 ? 1 : 0;
}

long ClDBProcHpr::IsKmkFlagged(long code) {
    StKAMOKUINFO account{};
    if (FindKmk(code, &account) != 0) return 0;
    // Answers 0 both for an account that is not found and for one whose special field is not 1.
    return account.special == 1 ? 1 : 0;
}

long ClDBProcHpr::GetSpecialKmkCode(long* code) {
    // A null pointer answers 0 without recording anything.
    if (code == nullptr) return 0;
    *code = -1;
    StFINDINFO c = SpecialCondition();
    StKAMOKUINFO account{};
    // Runs on the account walk slot in mode 0, so a walk the caller had open there is replaced; a
    // failure leaves the slot closed.
    if (WalkFindKmk(&c, &account, kKmkWalk, 0) != 0) return 0;
    *code = account.code;
    return 1;
}

// The parser looks for the account on a cursor of its own, so that the caller's account walk
// stays where it was: 0 found, 5000 none, another code a failure.
long ClDBProcHpr::FindSpecialKmk(long* code) {
    *code = -1;
    // Unlike GetSpecialKmkCode, the codes returned here are not recorded.
    ClSetMgr* mgr = GetSetMgr();
    auto* set =
        mgr != nullptr ? dynamic_cast<ClSetKamoku*>(mgr->GetSetObject(kSetKamoku, 1)) : nullptr;
    if (set == nullptr) return BKR_ERR_FAILED;
    long handle = 0;
    long rc = set->GetCursor(&handle);
    if (rc != 0) return rc;
    rc = set->ReadyCursor(handle);
    StFINDINFO c = SpecialCondition();
    StKAMOKUINFO account{};
    if (rc == 0) rc = set->WalkFind(&c, &account, handle);
    // The private cursor is released whether the find succeeded or not.
    set->ReleaseCursor(handle);
    if (rc == 0) *code = account.code;
    return rc;
}

namespace {

// Indexes into the parse fields and the stored flags of Parse.
enum Field { kAccount, kSub, kDept };

// Keeps the parse state: the three fields as digit text, which of them hold a value, which
// separators were seen and the field now being read; result stays 1, becomes 2 for a complete code
// text and 0 for an invalid one.
struct Parse {
    std::string field[3];
    bool stored[3] = {false, false, false};
    bool sawDot = false;
    bool sawDash = false;
    int current = kAccount;
    long result = 1;

    void Store(int which, const std::string& digits) {
        field[which] = digits;
        stored[which] = true;
    }

    // A field ended by a separator.
    bool EndField(const std::string& digits, char separator) {
        const std::size_t n = digits.size();
        // An empty field before a separator is allowed except for the account field, so text
        // opening with a separator fails.
        if (n == 0) return current != kAccount;
        if (n <= 4) {
            Store(current, digits);
            return true;
        }
        // Eight digits are the current field and the next one written together; 5 to 7 or more
        // than 8 digits fail.
        if (n != 8) return false;
        // Before a dot the last four digits are the department, e.g. "00120005." gives account
        // 0012 and department 0005; before a dash they are the sub-account.
        if (separator == '.') {
            if (stored[kDept] || sawDash) return false;
            Store(current, digits.substr(0, 4));
            Store(kDept, digits.substr(4));
        } else {
            if (stored[kSub] || sawDot) return false;
            Store(current, digits.substr(0, 4));
            Store(kSub, digits.substr(4));
        }
        return true;
    }

    // The last field, ended by the end of the text.
    void EndText(const std::string& digits) {
        // A field already filled by an earlier eight-digit split keeps its value and the trailing
        // digits are dropped.
        if (stored[current] || digits.empty()) return;
        const std::size_t n = digits.size();
        if (n <= 4) {
            Store(current, digits);
            // Example: "0012.0003-0005" stores the department here and sets result 2; "12.3-5"
            // ends with one digit and keeps result 1.
            if (n == 4 && stored[kAccount] &&
                ((stored[kSub] && (stored[kDept] || sawDash)) || (stored[kDept] && sawDot))) {
                result = 2;
            }
        } else if (n == 8) {
            Store(current, digits.substr(0, 4));
            // After a dot the second four digits go to the department; without one they go to the
            // sub-account, e.g. "0012.00030005" fills all three fields and gives 2.
            if (stored[kSub] || sawDot) {
                if (stored[kDept] || sawDash) {
                    result = 0;
                    return;
                }
                Store(kDept, digits.substr(4));
            } else {
                Store(kSub, digits.substr(4));
            }
            if (stored[kAccount] && stored[kSub] && stored[kDept]) result = 2;
        } else if (n == 12) {
            // Twelve digits are valid only as the whole text, e.g. "001200030005" gives account
            // 0012, sub-account 0003, department 0005 and result 2.
            if (stored[kSub] || stored[kDept] || sawDot || sawDash) {
                result = 0;
                return;
            }
            Store(current, digits.substr(0, 4));
            Store(kSub, digits.substr(4, 4));
            Store(kDept, digits.substr(8));
            if (stored[kAccount]) result = 2;
        } else {
            // Any other length (5 to 7, 9 to 11 or more than 12 digits) marks the text invalid.
            result = 0;
        }
    }
};

// Every stored field has at most four digits, so the value cannot overflow.
long ToLong(const std::string& digits) {
    long v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return v;
}

}  // namespace

long ClDBProcHpr::ParseKmkCodeText(const CString& text, long* account, long* subAccount,
                                   long* department) {
    // Null outputs fail before the outputs are touched.
    if (account == nullptr || subAccount == nullptr || department == nullptr) {
        return Rec(BKR_ERR_ARGUMENT);
    }
    long special = -1;
    long rc = FindSpecialKmk(&special);
    // On this early return the outputs are left as the caller passed them.
    if (rc != 0 && rc != BKR_NO_RECORD) {
        if (IsFatal(rc)) Rec(rc);
        return 0;
    }
    *account = *subAccount = *department = -1;
    const std::string s = text.str();
    std::size_t dots = 0;
    std::size_t dashes = 0;
    for (char c : s) {
        dots += c == '.';
        dashes += c == '-';
    }
    // The text is rejected before parsing when it is empty or has a second dot or dash; the
    // outputs are already -1 then.
    if (s.empty() || dots > 1 || dashes > 1) return 0;

    Parse p;
    std::string digits;
    bool ended = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c == '.' || c == '-') {
            // A failing field stops the parse at once, so EndText is skipped below.
            if (!p.EndField(digits, c)) {
                p.result = 0;
                ended = true;
                break;
            }
            if (c == '.') {
                p.sawDot = true;
                p.current = kSub;
            } else {
                p.sawDash = true;
                p.current = kDept;
            }
            digits.clear();
        } else {
            p.result = 0;
            ended = true;
            break;
        }
    }
    // Only a text read to its end gets its last field.
    if (!ended) p.EndText(digits);

    long result = p.result;
    // Without an account field the result is 0, though a sub-account or department that was read
    // is still reported.
    if (p.stored[kAccount]) {
        if (p.field[kAccount].empty()) result = 0;
        *account = ToLong(p.field[kAccount]);
    } else {
        result = 0;
    }
    if (p.stored[kSub]) *subAccount = ToLong(p.field[kSub]);
    if (p.stored[kDept]) *department = ToLong(p.field[kDept]);

    const long parsedAccount = *account;
    StKAMOKUINFO found{};
    // The account must exist as code account * 10000 with a kind no greater than 1; a non-positive
    // account also voids the sub-account.
    if (*account < 1) {
        *subAccount = -1;
    } else if (FindKmk(*account * 10000, &found) != 0 || found.kind > 1) {
        *account = -1;
    }
    // The sub-account is looked up under the account as parsed, even when that account was just
    // rejected.
    if (*subAccount >= 1 && FindKmk(parsedAccount * 10000 + *subAccount, &found) != 0) {
        *subAccount = -1;
    }
    // The department is dropped when the account is invalid or the account code equals the special
    // account, e.g. 12 with sub-account 3 compared as 120003.
    if (*account < 1 || MakeKmkCode(*account, *subAccount) == special) *department = -1;
    StBUMONINFO dept{};
    if (*department >= 1 && FindBmn(*department, &dept) != 0) *department = -1;
    // Both look-up slots end closed, including any one the caller had opened.
    ReleaseHandle(kSetKamoku, kKmkLookup);
    ReleaseHandle(kSetBumon, kBmnLookup);
    // The result reflects only the form of the text; the master checks above change the outputs,
    // never the result.
    return result;
}

// Parts that were not read or not found become 0.
long ClDBProcHpr::ParseKmkCode(const CString& text, long* account, long* subAccount,
                               long* department) {
    long result = ParseKmkCodeText(text, account, subAccount, department);
    for (long* v : {account, subAccount, department}) {
        // Each part left at -1 reads 0, so the caller gets 0 for an absent, invalid or unknown
        // part.
        if (v != nullptr && *v < 0) *v = 0;
    }
    return result;
}

}  // namespace BkrUty
