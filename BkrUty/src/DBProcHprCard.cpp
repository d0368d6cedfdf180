/*
 * Carries out the card operations of the helper for two families of card sets, S and M, through
 * one template. FamilyS and FamilyM map a fixed set of names onto each set's own suffixed methods,
 * and CardOps uses only those names. Every operation first calls Select, which finds the chosen
 * screen and caches its record in the helper's CardFamily as the set, the screen number and the
 * screen record. Frame and List then work on that cached state. The macro at the end turns each
 * CardOps function into a public ClDBProcHpr member for S and for M.
 */
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "BkrUty/DBProcHpr.h"
#include "DBProcHprInternal.h"

namespace BkrUty {

using dbproc::Rec;

namespace {

// Routes the uniform names that CardOps calls to the S-suffixed methods of ClSetKensakuCardS; the
// screen-adding and card-adding calls pass nullptr as their last argument.
struct FamilyS {
    using Set = ClSetKensakuCardS;
    using Card = StKENSAKUCARDSINFO;
    using Gamen = StKENSAKUGAMENSINFO;
    // kKind is used twice: it asks the set manager for this set kind, and it makes CardOps::Of
    // pick m_cardS.
    static constexpr int kKind = kSetKensakuCardS;
    static long GetGamenCursor(Set& s, long* h) { return s.GetGamenSCursor(h); }
    static long WalkFindGamen(Set& s, const StFINDINFO* c, Gamen* g, long h) {
        return s.WalkFindGamenS(c, g, h);
    }
    static long AddGamen(Set& s, const Gamen* g) { return s.AddGamenS(g, nullptr); }
    static long AddCard(Set& s, Card* c, const Gamen* g) { return s.AddCardS(c, g, nullptr); }
    static long EditCard(Set& s, const Card* c) { return s.EditCardS(c); }
    static long RemoveCard(Set& s, const Card* c, const Gamen* g) { return s.RemoveCardS(c, g); }
    static long GetCardCursor(Set& s, long* h, const Gamen* g) { return s.GetCardSCursor(h, g); }
    static long ReadyCardCursor(Set& s, long h) { return s.ReadyCardSCursor(h); }
    static long WalkCard(Set& s, Card* c, long h) { return s.WalkCardS(c, h); }
};

// The same mapping for the M-suffixed methods of ClSetKensakuCardM; kKind makes CardOps::Of pick
// m_cardM.
struct FamilyM {
    using Set = ClSetKensakuCardM;
    using Card = StKENSAKUCARDMINFO;
    using Gamen = StKENSAKUGAMENMINFO;
    static constexpr int kKind = kSetKensakuCardM;
    static long GetGamenCursor(Set& s, long* h) { return s.GetGamenMCursor(h); }
    static long WalkFindGamen(Set& s, const StFINDINFO* c, Gamen* g, long h) {
        return s.WalkFindGamenM(c, g, h);
    }
    static long AddGamen(Set& s, const Gamen* g) { return s.AddGamenM(g, nullptr); }
    static long AddCard(Set& s, Card* c, const Gamen* g) { return s.AddCardM(c, g, nullptr); }
    static long EditCard(Set& s, const Card* c) { return s.EditCardM(c); }
    static long RemoveCard(Set& s, const Card* c, const Gamen* g) { return s.RemoveCardM(c, g); }
    static long GetCardCursor(Set& s, long* h, const Gamen* g) { return s.GetCardMCursor(h, g); }
    static long ReadyCardCursor(Set& s, long h) { return s.ReadyCardMCursor(h); }
    static long WalkCard(Set& s, Card* c, long h) { return s.WalkCardM(c, h); }
};

// The library's codes for a card operation on a screen that does not exist.
constexpr long kNoScreen = -5021;
// Thrown only by Remove; Edit and the entry functions throw kNoScreen instead.
constexpr long kNoScreenToRemove = 5010;

// A code raised by the card library (or for a missing screen) is shown, recorded and returned.
long Raised(long code, std::source_location where = std::source_location::current()) {
    // Shows the code in mode -1 and ignores the answer of the check, so the code is recorded and
    // returned whether or not it counts as fatal.
    ClMsgMgr::Inst()->CheckFatalErrorWithMsg(code, -1, 1, nullptr);
    // The default argument is evaluated at the call site, so the recorded line is that of the
    // Raised call in a catch block, not the line that threw.
    return RecordResult(code, "DBProcHpr", static_cast<int>(where.line()));
}

}  // namespace

// Holds one implementation for both families; all state it reads or writes lives in the helper's
// CardFamily for the family (set, screen, screenNo), so calls on S and on M never disturb each
// other's cached screen.
template <class Family>
struct CardOps {
    using Set = typename Family::Set;
    using Card = typename Family::Card;
    using Gamen = typename Family::Gamen;

    // Picks the family's state at compile time from kKind; any family whose kind is not S gets
    // m_cardM.
    static ClDBProcHpr::CardFamily& Of(ClDBProcHpr& h) {
        if constexpr (Family::kKind == kSetKensakuCardS) {
            return h.m_cardS;
        } else {
            return h.m_cardM;
        }
    }

    // Valid only after Select has succeeded, because only Select stores a set, and it stores one
    // already checked by dynamic_cast to be this Set.
    static Set* SetOf(ClDBProcHpr& h) { return static_cast<Set*>(Of(h).set); }

    // Returns a pointer into the cached screen record, or null when the chosen screen has no
    // record.
    static const Gamen* Screen(ClDBProcHpr& h) {
        auto& screen = Of(h).screen;
        return screen ? reinterpret_cast<const Gamen*>(screen->data()) : nullptr;
    }

    // The screen cursor is released on every path, and a failed choice leaves no screen
    // current.
    static long Select(ClDBProcHpr& h, int screenNo) {
        ClDBProcHpr::CardFamily& f = Of(h);
        // Only numbers 0 to 255 are accepted, since the number is stored and searched as a single
        // byte.
        if (screenNo < 0 || screenNo > 255) return Rec(BKR_ERR_ARGUMENT);
        ClSetMgr* mgr = h.GetSetMgr();
        auto* set =
            mgr != nullptr ? dynamic_cast<Set*>(mgr->GetSetObject(Family::kKind, 1)) : nullptr;
        if (set == nullptr) {
            f.screen.reset();
            f.screenNo = -1;
            return Rec(BKR_ERR_FAILED);
        }
        // A different set object from the manager makes the cached screen stale, so the number is
        // forgotten and the screen is searched again below.
        if (f.set != set) f.screenNo = -1;
        f.set = set;
        // A repeat of the current number returns without a query, also when the cached answer is
        // that the screen does not exist (screen empty, screenNo kept).
        if (screenNo == f.screenNo) return Rec(0);
        long handle = -1;
        try {
            long rc = Family::GetGamenCursor(*set, &handle);
            // Throwing sends every failure to the one catch block, which releases the cursor and
            // clears the choice.
            if (rc != 0) throw rc;
            // A single condition with no connector; its one-byte value is the screen number.
            StFINDINFO c{};
            c.item = 44;
            c.comparison = 1;
            c.valueType = 16;
            c.valueBytes[0] = static_cast<BYTE>(screenNo);
            c.connector = 0;
            Gamen found{};
            rc = Family::WalkFindGamen(*set, &c, &found, handle);
            if (rc == 0) {
                std::array<BYTE, 8> record{};
                // The found screen record is copied into the 8-byte cache that Screen later points
                // into.
                std::memcpy(record.data(), &found, sizeof found);
                f.screen = record;
            } else if (rc == BKR_NO_RECORD) {
                f.screen.reset();
            } else {
                throw rc;
            }
        } catch (long raised) {
            // A handle still at -1 means the cursor was never opened, so there is nothing to
            // release.
            if (handle != -1) set->ReleaseCursor(handle);
            f.screen.reset();
            f.screenNo = -1;
            return Raised(raised);
        }
        // The cursor is released before the choice is committed, on success as well as on failure.
        set->ReleaseCursor(handle);
        f.screenNo = screenNo;
        return Rec(0);
    }

    // The common frame: a card, the screen chosen, then `call` on the set and the screen (NULL
    // when the screen does not exist). Codes the library raises are shown, recorded and returned.
    template <class Call>
    static long Frame(ClDBProcHpr& h, int screenNo, const void* card, Call&& call) {
        // The card is checked before the screen is selected, so a null card changes no cached
        // state.
        if (card == nullptr) return Rec(BKR_ERR_ARGUMENT);
        long rc = Select(h, screenNo);
        if (rc != 0) return rc;
        try {
            // Both thrown codes (the no-screen codes from the lambdas) and codes a set method
            // throws are caught here.
            rc = call(*SetOf(h), Screen(h));
        } catch (long raised) {
            return Raised(raised);
        }
        // Whatever the call returned, 0 or a library code, is only recorded here; only thrown
        // codes are shown through Raised.
        return Rec(rc);
    }

    static long Add(ClDBProcHpr& h, int screenNo, Card* card) {
        return Frame(h, screenNo, card, [&](Set& set, const Gamen* screen) {
            // A missing screen is created first, so adding a card to a new screen number needs no
            // separate call.
            if (screen == nullptr) {
                std::array<BYTE, 8> record{};
                // screenNo is already within 0 to 255 after Select, so the mask keeps it whole;
                // the other seven bytes stay zero.
                record[0] = static_cast<BYTE>(screenNo & 0xFF);
                long rc = Family::AddGamen(set, reinterpret_cast<const Gamen*>(record.data()));
                // If the screen cannot be added, its code goes back through Frame, no card is
                // added and the cache stays empty.
                if (rc != 0) return rc;
                // Caching the new record lets a following Edit or Remove on this number find the
                // screen without a query; screenNo was already set by Select.
                Of(h).screen = record;
                screen = Screen(h);
            }
            return Family::AddCard(set, card, screen);
        });
    }

    static long Edit(ClDBProcHpr& h, int screenNo, Card* card) {
        return Frame(h, screenNo, card, [&](Set& set, const Gamen* screen) {
            // The screen must exist, but the edit call itself is given only the card.
            if (screen == nullptr) throw kNoScreen;
            return Family::EditCard(set, card);
        });
    }

    static long Remove(ClDBProcHpr& h, int screenNo, Card* card) {
        return Frame(h, screenNo, card, [&](Set& set, const Gamen* screen) {
            // Unlike Edit, a missing screen here raises the positive code kNoScreenToRemove.
            if (screen == nullptr) throw kNoScreenToRemove;
            return Family::RemoveCard(set, card, screen);
        });
    }

    // The blocks are appended only when the whole walk succeeded: a failure leaves the caller's
    // array as it was.
    static long List(ClDBProcHpr& h, int screenNo, CArray<Card*, Card*>* cards, int* count) {
        // The count is zeroed before any check, so it reads 0 after every failure and after an
        // empty screen.
        if (count != nullptr) *count = 0;
        if (cards == nullptr) return Rec(BKR_ERR_ARGUMENT);
        long rc = Select(h, screenNo);
        if (rc != 0) return rc;
        const Gamen* screen = Screen(h);
        // A screen without a record counts as an empty list: success, count 0, nothing appended.
        if (screen == nullptr) return Rec(0);
        Set& set = *SetOf(h);
        // The walked cards are held by unique_ptr, so a walk that fails part-way frees every card
        // read so far.
        std::vector<std::unique_ptr<Card>> blocks;
        long handle = -1;
        try {
            rc = Family::GetCardCursor(set, &handle, screen);
            if (rc != 0) throw rc;
            // The cursor must be readied before the first WalkCard.
            rc = Family::ReadyCardCursor(set, handle);
            if (rc != 0) throw rc;
            for (;;) {
                Card card{};
                rc = Family::WalkCard(set, &card, handle);
                // BKR_NO_RECORD marks the normal end of the walk; any other nonzero code is a
                // failure.
                if (rc == BKR_NO_RECORD) break;
                if (rc != 0) throw rc;
                blocks.push_back(std::make_unique<Card>(card));
            }
        } catch (long raised) {
            if (handle != -1) set.ReleaseCursor(handle);
            return Raised(raised);
        }
        set.ReleaseCursor(handle);
        // The caller's array takes each block over; nothing here frees them later.
        for (auto& block : blocks) cards->Add(block.release());
        // The count is the number appended by this call, not the array's size: an array holding 3
        // entries that gains 2 reports 2.
        if (count != nullptr) *count = static_cast<int>(blocks.size());
        return Rec(0);
    }

    // Serves both the screen-number and the user-ID lists of a card; Entry picks the set call and
    // users picks the answer for a missing screen.
    template <class Entry>
    static long GetEntries(ClDBProcHpr& h, int screenNo, Card* card, Entry** entries,
                           unsigned long* count, bool users) {
        if (card == nullptr) return Rec(BKR_ERR_ARGUMENT);
        long rc = Select(h, screenNo);
        if (rc != 0) return rc;
        // A missing screen answers -1 for user IDs without a record, -5021 for screen numbers.
        if (Screen(h) == nullptr && users) return -1;
        // Frame selects again, which returns at once because screenNo now matches, and checks the
        // card again.
        return Frame(h, screenNo, card, [&](Set& set, const Gamen* screen) {
            if (screen == nullptr) throw kNoScreen;
            if constexpr (std::is_same_v<Entry, StCARDUSERINFO>) {
                return set.GetCardUserId(entries, count, card);
            } else {
                return set.GetCardScrNo(entries, count, card);
            }
        });
    }

    // The writing counterpart of GetEntries; count is passed to the set without a check here.
    template <class Entry>
    static long SetEntries(ClDBProcHpr& h, int screenNo, Card* card, const Entry* entries,
                           int count) {
        return Frame(h, screenNo, card, [&](Set& set, const Gamen* screen) {
            if (screen == nullptr) throw kNoScreen;
            if constexpr (std::is_same_v<Entry, StCARDUSERINFO>) {
                return set.SetCardUserId(entries, count, card);
            } else {
                return set.SetCardScrNo(entries, count, card);
            }
        });
    }
};

// Defines nine ClDBProcHpr members for the family X by pasting X into the names, e.g. X = S gives
// AddCardS(int, StKENSAKUCARDSINFO*); the ScrNo and UserId pairs differ only in their entry type
// and the users flag.
#define CARD_OPERATIONS(X)                                                                   \
    long ClDBProcHpr::SelectGamen##X(int screenNo) {                                         \
        return CardOps<Family##X>::Select(*this, screenNo);                                  \
    }                                                                                        \
    long ClDBProcHpr::AddCard##X(int screenNo, StKENSAKUCARD##X##INFO* card) {               \
        return CardOps<Family##X>::Add(*this, screenNo, card);                               \
    }                                                                                        \
    long ClDBProcHpr::EditCard##X(int screenNo, StKENSAKUCARD##X##INFO* card) {              \
        return CardOps<Family##X>::Edit(*this, screenNo, card);                              \
    }                                                                                        \
    long ClDBProcHpr::RemoveCard##X(int screenNo, StKENSAKUCARD##X##INFO* card) {            \
        return CardOps<Family##X>::Remove(*this, screenNo, card);                            \
    }                                                                                        \
    long ClDBProcHpr::GetCard##X##List(                                                      \
        int screenNo, CArray<StKENSAKUCARD##X##INFO*, StKENSAKUCARD##X##INFO*>* cards,       \
        int* count) {                                                                        \
        return CardOps<Family##X>::List(*this, screenNo, cards, count);                      \
    }                                                                                        \
    long ClDBProcHpr::GetCard##X##ScrNo(int screenNo, StKENSAKUCARD##X##INFO* card,          \
                                        StCARDSCRINFO** entries, unsigned long* count) {     \
        return CardOps<Family##X>::GetEntries(*this, screenNo, card, entries, count, false); \
    }                                                                                        \
    long ClDBProcHpr::SetCard##X##ScrNo(int screenNo, StKENSAKUCARD##X##INFO* card,          \
                                        const StCARDSCRINFO* entries, int count) {           \
        return CardOps<Family##X>::SetEntries(*this, screenNo, card, entries, count);        \
    }                                                                                        \
    long ClDBProcHpr::GetCard##X##UserId(int screenNo, StKENSAKUCARD##X##INFO* card,         \
                                         StCARDUSERINFO** entries, unsigned long* count) {   \
        return CardOps<Family##X>::GetEntries(*this, screenNo, card, entries, count, true);  \
    }                                                                                        \
    long ClDBProcHpr::SetCard##X##UserId(int screenNo, StKENSAKUCARD##X##INFO* card,         \
                                         const StCARDUSERINFO* entries, int count) {         \
        return CardOps<Family##X>::SetEntries(*this, screenNo, card, entries, count);        \
    }

// Produces the S and the M members from the same template.
CARD_OPERATIONS(S)
CARD_OPERATIONS(M)

}  // namespace BkrUty
