// The product's search cards (KensakuCardSet): the two families of saved search conditions the
// utility library reads.
#include <algorithm>
#include <cstring>
#include <string>

#include "books/BkrBCoreCards.h"
#include "session.h"
#include "win/mbcs.h"

using books::Session;
using books::Stmt;

namespace books {

namespace {

// A card record: the card number, the name and the conditions (the rest of the record).
constexpr std::size_t kNameAt = 4;
// The name field fills bytes 4 to 64 of a card record, right after the 4-byte card number.
constexpr std::size_t kNameSize = 61;
// The conditions start at byte 65 and run to the end of the record, whose full length is
// m_cardSize. Load builds the first 65 bytes itself and appends the stored conditions after them.
constexpr std::size_t kConditionsAt = kNameAt + kNameSize;

// Reads the card number from the first four bytes with memcpy, so the record needs no alignment.
// The number is read in the machine's byte order, the same order Load and AddCard use to write it.
long CardNoOf(const BYTE* card) {
    std::int32_t no = 0;
    std::memcpy(&no, card, sizeof no);
    return no;
}

}  // namespace

// Loads at once. A failed load does not throw here; it is kept in m_loadError, so every later call
// that goes through Loaded throws it.
KensakuCardSet::KensakuCardSet(long dataNo, sqlite3* db, char family, std::size_t cardSize)
    : ClSetBase(dataNo, db), m_family(family), m_cardSize(cardSize) {
    Load();
}

// Switching data sets reloads everything and drops any changes not yet saved, since Load clears
// the lists and m_dirty.
long KensakuCardSet::Rebind(long dataNo) {
    m_dataNo = dataNo;
    return Load();
}

long KensakuCardSet::Load() {
    // Clearing first means a load that fails partway leaves an empty set with its error in
    // m_loadError, not a mix of old and new data.
    m_screens.clear();
    m_cards.clear();
    m_dirty = false;
    const std::string family(1, m_family);
    std::vector<int> screens;
    // Results collect in these locals and are moved into the members only after every query has
    // ended with SQLITE_DONE.
    std::vector<Card> cards;
    {
        // Sorted by screen number: AddGamen keeps that order with upper_bound, and WalkFindGamen
        // walks the screens in it.
        Stmt q(Db(),
               "SELECT screen_no FROM search_screens WHERE data_no = ?1 AND family = ?2 "
               "ORDER BY screen_no");
        q.Bind(1, m_dataNo).BindText(2, family).Rows("data_no " + std::to_string(m_dataNo));
        int rc;
        while ((rc = q.Step()) == SQLITE_ROW) screens.push_back(q.Get<std::int32_t>(0));
        if (rc != SQLITE_DONE) return m_loadError = BKR_ERR_IO;
    }
    {
        // Sorted by card number, an order AddCard keeps by appending each new card with the
        // highest number plus one.
        Stmt q(Db(),
               "SELECT card_no, screen_no, name, conditions FROM search_cards "
               "WHERE data_no = ?1 AND family = ?2 ORDER BY card_no");
        q.Bind(1, m_dataNo).BindText(2, family).Rows("data_no " + std::to_string(m_dataNo), {0});
        int rc;
        while ((rc = q.Step()) == SQLITE_ROW) {
            Card c{q.Get<std::int32_t>(0), q.Get<std::int32_t>(1), {}, {}, {}};
            // The record is put together as stored; a record of the wrong size is found damaged
            // when the walk reaches it.
            std::string name = q.Cp932(2);
            int size = 0;
            const void* blob = q.Blob(3, &size);
            // The record is 65 zero bytes with the number at 0 and the name at 4, followed by the
            // stored conditions. With no blob it stays 65 bytes, and WalkCard rejects it unless
            // m_cardSize is 65.
            c.content.assign(kConditionsAt, '\0');
            std::int32_t no = static_cast<std::int32_t>(c.cardNo);
            std::memcpy(c.content.data(), &no, sizeof no);
            CopyField(c.content.data() + kNameAt, kNameSize, name);
            if (blob != nullptr) c.content.append(static_cast<const char*>(blob), size);
            cards.push_back(std::move(c));
        }
        if (rc != SQLITE_DONE) return m_loadError = BKR_ERR_IO;
    }
    // Each card takes two more queries, one for its screens and one for its users, both ordered by
    // seq, the index Save writes them under.
    for (Card& c : cards) {
        Stmt s(Db(),
               "SELECT screen_no FROM search_card_screens WHERE data_no = ?1 AND family = ?2 AND "
               "card_no = ?3 ORDER BY seq");
        s.Bind(1, m_dataNo).BindText(2, family).Bind(3, c.cardNo);
        s.Rows("data_no " + std::to_string(m_dataNo) + ", card_no " + std::to_string(c.cardNo));
        int rc;
        while ((rc = s.Step()) == SQLITE_ROW) {
            c.screens.push_back(StCARDSCRINFO{s.Get<std::int32_t>(0)});
        }
        if (rc != SQLITE_DONE) return m_loadError = BKR_ERR_IO;
        Stmt u(Db(),
               "SELECT user_id FROM search_card_users WHERE data_no = ?1 AND family = ?2 AND "
               "card_no = ?3 ORDER BY seq");
        u.Bind(1, m_dataNo).BindText(2, family).Bind(3, c.cardNo);
        while ((rc = u.Step()) == SQLITE_ROW) {
            // Zero-initialized so the id field holds zero bytes after the copied text.
            StCARDUSERINFO entry{};
            CopyField(entry.userId, sizeof entry.userId, u.Cp932(0));
            c.users.push_back(entry);
        }
        if (rc != SQLITE_DONE) return m_loadError = BKR_ERR_IO;
    }
    m_screens = std::move(screens);
    m_cards = std::move(cards);
    return m_loadError = BKR_OK;
}

// Every public method calls this first, so after a failed load each one throws the same code until
// Rebind loads successfully.
void KensakuCardSet::Loaded() const {
    if (m_loadError != BKR_OK) throw m_loadError;
}

// Finds the held card whose number matches the first four bytes of the caller's record. The
// returned reference points into m_cards and becomes invalid once a card is added or removed.
KensakuCardSet::Card& KensakuCardSet::CardOf(const BYTE* card) {
    if (card == nullptr) throw BKR_ERR_ARGUMENT;
    const long no = CardNoOf(card);
    auto it =
        std::find_if(m_cards.begin(), m_cards.end(), [&](const Card& c) { return c.cardNo == no; });
    if (it == m_cards.end()) throw BKR_NO_RECORD;
    return *it;
}

long KensakuCardSet::GetGamenCursor(long* handle) {
    Loaded();
    return GetCursor(handle);
}

// Advances the cursor past each screen it tests, the matching one included, so the next call
// resumes after it. The conditions see the screen number as item 44 and see no other item.
long KensakuCardSet::WalkFindGamen(const StFINDINFO* conditions, BYTE* screen, long handle) {
    Loaded();
    if (conditions == nullptr || screen == nullptr) throw BKR_ERR_ARGUMENT;
    std::size_t* pos = CursorPos(handle);
    if (pos == nullptr) throw BKR_ERR_NO_OBJECT;
    while (*pos < m_screens.size()) {
        const int no = m_screens[(*pos)++];
        std::optional<bool> ok =
            EvalFind(conditions, [&](int item, int) -> std::optional<std::int64_t> {
                if (item == 44) return no;
                return std::nullopt;
            });
        if (!ok) throw BKR_ERR_ARGUMENT;
        if (*ok) {
            // The output is cleared over 8 bytes and receives the screen number in its first byte.
            std::memset(screen, 0, 8);
            screen[0] = static_cast<BYTE>(no);
            return BKR_OK;
        }
    }
    // When no screen from the current position on matches, the position is left at the end of the
    // list.
    return BKR_NO_RECORD;
}

long KensakuCardSet::AddGamen(const BYTE* screen) {
    Loaded();
    if (screen == nullptr) throw BKR_ERR_ARGUMENT;
    const int no = screen[0];
    // A screen number already held is refused rather than stored twice.
    if (std::find(m_screens.begin(), m_screens.end(), no) != m_screens.end()) {
        throw BKR_ERR_ARGUMENT;
    }
    // Inserting at upper_bound keeps the list ascending, as Load read it. With screens 1 and 3
    // held, adding 2 lands before 3.
    m_screens.insert(std::upper_bound(m_screens.begin(), m_screens.end(), no), no);
    m_dirty = true;
    return BKR_OK;
}

// A card can only go under a screen that already exists. The caller's record receives the new card
// number before its m_cardSize bytes are copied, so the stored content and the caller both carry
// that number.
long KensakuCardSet::AddCard(BYTE* card, const BYTE* screen) {
    Loaded();
    if (card == nullptr || screen == nullptr) throw BKR_ERR_ARGUMENT;
    const int no = screen[0];
    if (std::find(m_screens.begin(), m_screens.end(), no) == m_screens.end()) {
        throw BKR_ERR_NO_OBJECT;
    }
    long next = 1;
    // The new number is one above the highest held, or 1 when no cards are held. With cards 1 and
    // 4 it is 5, and after the highest card is removed its number is handed out again.
    for (const Card& c : m_cards) next = std::max(next, c.cardNo + 1);
    std::int32_t cardNo = static_cast<std::int32_t>(next);
    std::memcpy(card, &cardNo, sizeof cardNo);
    m_cards.push_back(
        Card{next, no, std::string(reinterpret_cast<const char*>(card), m_cardSize), {}, {}});
    m_dirty = true;
    return BKR_OK;
}

// Replaces the whole record, name and conditions included, finding the card by its number. The
// card's screen, its screens list and its users are kept.
long KensakuCardSet::EditCard(const BYTE* card) {
    Loaded();
    Card& c = CardOf(card);
    c.content.assign(reinterpret_cast<const char*>(card), m_cardSize);
    m_dirty = true;
    return BKR_OK;
}

long KensakuCardSet::RemoveCard(const BYTE* card, const BYTE* screen) {
    Loaded();
    if (screen == nullptr) throw BKR_ERR_ARGUMENT;
    Card& c = CardOf(card);
    // The card must belong to the given screen; a card held under another screen counts as not
    // found.
    if (c.screenNo != screen[0]) throw BKR_NO_RECORD;
    // The number is copied before erase_if runs, since c refers into the vector that erase_if
    // compacts.
    const long no = c.cardNo;
    std::erase_if(m_cards, [&](const Card& x) { return x.cardNo == no; });
    m_dirty = true;
    return BKR_OK;
}

long KensakuCardSet::GetCardCursor(long* handle, const BYTE* screen) {
    Loaded();
    if (handle == nullptr || screen == nullptr) throw BKR_ERR_ARGUMENT;
    long rc = GetCursor(handle);
    if (rc != BKR_OK) throw rc;
    // WalkCard refuses a handle that has no screen recorded in this map.
    m_cardCursorScreen[*handle] = screen[0];
    return BKR_OK;
}

long KensakuCardSet::ReadyCardCursor(long handle) {
    Loaded();
    // A failure code from the base is thrown rather than returned, like every other failure in
    // these methods.
    long rc = ReadyCursor(handle, 0);
    if (rc != BKR_OK) throw rc;
    return BKR_OK;
}

long KensakuCardSet::WalkCard(BYTE* card, long handle) {
    Loaded();
    if (card == nullptr) throw BKR_ERR_ARGUMENT;
    std::size_t* pos = CursorPos(handle);
    auto screen = m_cardCursorScreen.find(handle);
    if (pos == nullptr || screen == m_cardCursorScreen.end()) throw BKR_ERR_NO_OBJECT;
    // Cards of other screens are skipped, but the position still moves past them, so each matching
    // card comes back once per walk.
    while (*pos < m_cards.size()) {
        const Card& c = m_cards[(*pos)++];
        if (c.screenNo != screen->second) continue;
        // If a card's content length differs from m_cardSize because its stored conditions were a
        // different size, the walk stops with BKR_ERR_IO instead of copying a short or long
        // record.
        if (c.content.size() != m_cardSize) throw BKR_ERR_IO;
        std::memcpy(card, c.content.data(), m_cardSize);
        return BKR_OK;
    }
    return BKR_NO_RECORD;
}

long KensakuCardSet::GetCardScrNo(StCARDSCRINFO** entries, unsigned long* count, const BYTE* card) {
    Loaded();
    if (entries == nullptr || count == nullptr) throw BKR_ERR_ARGUMENT;
    // The list handed out is the set's own copy, so the pointer lasts until the next GetCardScrNo
    // on this set replaces it. An empty list gives a null pointer and a count of 0.
    m_outScreens = CardOf(card).screens;
    *entries = m_outScreens.empty() ? nullptr : m_outScreens.data();
    *count = static_cast<unsigned long>(m_outScreens.size());
    return BKR_OK;
}

long KensakuCardSet::SetCardScrNo(const StCARDSCRINFO* entries, int count, const BYTE* card) {
    Loaded();
    if (count < 0 || (count > 0 && entries == nullptr)) throw BKR_ERR_ARGUMENT;
    // A count of 0 with null entries empties the list, since the range is then empty.
    CardOf(card).screens.assign(entries, entries + count);
    m_dirty = true;
    return BKR_OK;
}

long KensakuCardSet::GetCardUserId(StCARDUSERINFO** entries, unsigned long* count,
                                   const BYTE* card) {
    Loaded();
    if (entries == nullptr || count == nullptr) throw BKR_ERR_ARGUMENT;
    // Works like GetCardScrNo: the pointer reaches into m_outUsers, and the next call replaces
    // that copy.
    m_outUsers = CardOf(card).users;
    *entries = m_outUsers.empty() ? nullptr : m_outUsers.data();
    *count = static_cast<unsigned long>(m_outUsers.size());
    return BKR_OK;
}

long KensakuCardSet::SetCardUserId(const StCARDUSERINFO* entries, int count, const BYTE* card) {
    Loaded();
    if (count < 0 || (count > 0 && entries == nullptr)) throw BKR_ERR_ARGUMENT;
    // Replaces the card's users as a whole; a count of 0 clears them.
    CardOf(card).users.assign(entries, entries + count);
    m_dirty = true;
    return BKR_OK;
}

// Everything the set holds replaces what the books hold for its data set and family, in one
// transaction: a failed save leaves the books as they were.
long KensakuCardSet::Save() {
    Loaded();
    // Nothing has changed since the load or the last save, so the books are not touched.
    if (!m_dirty) return BKR_OK;
    sqlite3* db = Db();
    if (db == nullptr) throw BKR_ERR_NO_OBJECT;
    // A savepoint works both inside and outside an open transaction, and rolling back to it undoes
    // only this save's writes.
    if (sqlite3_exec(db, "SAVEPOINT card_save", nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw BKR_ERR_IO;
    }
    const std::string family(1, m_family);
    bool ok = true;
    // Once one step fails, ok stays false; the remaining statements are still prepared and bound
    // but are no longer stepped.
    auto run = [&](Stmt& q) { ok = ok && q.Step() == SQLITE_DONE; };
    // All rows of this data set and family are deleted first, so rows for removed cards, screens
    // and users disappear. Rows of the other family are kept.
    for (const char* table :
         {"search_screens", "search_cards", "search_card_screens", "search_card_users"}) {
        std::string sql =
            std::string("DELETE FROM ") + table + " WHERE data_no = ?1 AND family = ?2";
        Stmt q(db, sql.c_str());
        q.Bind(1, m_dataNo).BindText(2, family);
        run(q);
    }
    for (int no : m_screens) {
        Stmt q(db, "INSERT INTO search_screens(data_no, family, screen_no) VALUES (?1, ?2, ?3)");
        q.Bind(1, m_dataNo).BindText(2, family).Bind(3, no);
        run(q);
    }
    for (const Card& c : m_cards) {
        Stmt q(db,
               "INSERT INTO search_cards(data_no, family, card_no, screen_no, name, conditions) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        const std::string& r = c.content;
        // The name is read back from bytes 4 to 64 and cut at its first zero byte. A record of 4
        // bytes or fewer gives an empty name.
        std::string name = r.size() > kNameAt ? r.substr(kNameAt, kNameSize) : std::string();
        name.resize(strnlen(name.c_str(), name.size()));
        q.Bind(1, m_dataNo).BindText(2, family).Bind(3, c.cardNo).Bind(4, c.screenNo);
        q.BindText(5, cp932::ToUtf8(name));
        // Everything after byte 65 is the conditions. When there is nothing after it, an empty
        // blob is bound from a non-null pointer with length 0.
        const int rest = r.size() > kConditionsAt ? static_cast<int>(r.size() - kConditionsAt) : 0;
        q.BindBlob(6, rest > 0 ? r.data() + kConditionsAt : "", rest);
        run(q);
        // The index is stored as seq, which Load orders by, so the lists come back in this order.
        for (std::size_t i = 0; i < c.screens.size(); ++i) {
            Stmt s(db,
                   "INSERT INTO search_card_screens(data_no, family, card_no, seq, screen_no) "
                   "VALUES (?1, ?2, ?3, ?4, ?5)");
            s.Bind(1, m_dataNo).BindText(2, family).Bind(3, c.cardNo);
            s.Bind(4, static_cast<std::int64_t>(i)).Bind(5, c.screens[i].screenNo);
            run(s);
        }
        for (std::size_t i = 0; i < c.users.size(); ++i) {
            Stmt u(db,
                   "INSERT INTO search_card_users(data_no, family, card_no, seq, user_id) "
                   "VALUES (?1, ?2, ?3, ?4, ?5)");
            const char* id = c.users[i].userId;
            u.Bind(1, m_dataNo).BindText(2, family).Bind(3, c.cardNo);
            u.Bind(4, static_cast<std::int64_t>(i));
            // The id may fill its whole field with no terminator, so its length is measured by
            // strnlen within the field size.
            u.BindText(5, cp932::ToUtf8(std::string(id, strnlen(id, sizeof c.users[i].userId))));
            run(u);
        }
    }
    // If any step or the release failed, the savepoint is rolled back and released, leaving the
    // books as they were. m_dirty stays set, so a later Save writes everything again.
    if (!ok || sqlite3_exec(db, "RELEASE card_save", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK TO card_save; RELEASE card_save", nullptr, nullptr, nullptr);
        throw BKR_ERR_IO;
    }
    m_dirty = false;
    return BKR_OK;
}

}  // namespace books

using books::KensakuCardSet;

namespace {
// Views a typed record as bytes. The const overload keeps input records read-only on their way to
// the base methods.
template <class T>
const BYTE* B(const T* p) {
    return reinterpret_cast<const BYTE*>(p);
}
template <class T>
BYTE* B(T* p) {
    return reinterpret_cast<BYTE*>(p);
}
}  // namespace

// Defines, for one family letter X, the constructor and the typed methods, each forwarding to the
// byte-based methods of KensakuCardSet. The card size passed in is the size of that family's card
// struct, so m_cardSize matches the caller's records. The void* arguments are ignored.
#define CARD_FAMILY(X, FAMILY)                                                                    \
    ClSetKensakuCard##X::ClSetKensakuCard##X(long dataNo, sqlite3* db)                            \
        : KensakuCardSet(dataNo, db, FAMILY, sizeof(StKENSAKUCARD##X##INFO)) {}                   \
    long ClSetKensakuCard##X::WalkFindGamen##X(const StFINDINFO* c, StKENSAKUGAMEN##X##INFO* out, \
                                               long handle) {                                     \
        return WalkFindGamen(c, B(out), handle);                                                  \
    }                                                                                             \
    long ClSetKensakuCard##X::AddGamen##X(const StKENSAKUGAMEN##X##INFO* screen, void*) {         \
        return AddGamen(B(screen));                                                               \
    }                                                                                             \
    long ClSetKensakuCard##X::AddCard##X(StKENSAKUCARD##X##INFO* card,                            \
                                         const StKENSAKUGAMEN##X##INFO* screen, void*) {          \
        return AddCard(B(card), B(screen));                                                       \
    }                                                                                             \
    long ClSetKensakuCard##X::EditCard##X(const StKENSAKUCARD##X##INFO* card) {                   \
        return EditCard(B(card));                                                                 \
    }                                                                                             \
    long ClSetKensakuCard##X::RemoveCard##X(const StKENSAKUCARD##X##INFO* card,                   \
                                            const StKENSAKUGAMEN##X##INFO* screen) {              \
        return RemoveCard(B(card), B(screen));                                                    \
    }                                                                                             \
    long ClSetKensakuCard##X::GetCard##X##Cursor(long* handle,                                    \
                                                 const StKENSAKUGAMEN##X##INFO* screen) {         \
        return GetCardCursor(handle, B(screen));                                                  \
    }                                                                                             \
    long ClSetKensakuCard##X::WalkCard##X(StKENSAKUCARD##X##INFO* out, long handle) {             \
        return WalkCard(B(out), handle);                                                          \
    }                                                                                             \
    long ClSetKensakuCard##X::GetCardScrNo(StCARDSCRINFO** out, unsigned long* count,             \
                                           const StKENSAKUCARD##X##INFO* card) {                  \
        return KensakuCardSet::GetCardScrNo(out, count, B(card));                                 \
    }                                                                                             \
    long ClSetKensakuCard##X::SetCardScrNo(const StCARDSCRINFO* entries, int count,               \
                                           const StKENSAKUCARD##X##INFO* card) {                  \
        return KensakuCardSet::SetCardScrNo(entries, count, B(card));                             \
    }                                                                                             \
    long ClSetKensakuCard##X::GetCardUserId(StCARDUSERINFO** out, unsigned long* count,           \
                                            const StKENSAKUCARD##X##INFO* card) {                 \
        return KensakuCardSet::GetCardUserId(out, count, B(card));                                \
    }                                                                                             \
    long ClSetKensakuCard##X::SetCardUserId(const StCARDUSERINFO* entries, int count,             \
                                            const StKENSAKUCARD##X##INFO* card) {                 \
        return KensakuCardSet::SetCardUserId(entries, count, B(card));                            \
    }

// Two families, S and M, share the same tables and are kept apart by the family column, which
// holds 'S' or 'M'.
CARD_FAMILY(S, 'S')
CARD_FAMILY(M, 'M')
