// Set and save objects of the business core that the utility library reads beside the account
// and department masters: descriptions, auxiliary descriptions, journal sources, the saved
// auxiliary data and the two families of search cards.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "books/BkrBCore.h"
#include "books/uty_records.h"

namespace books {

// A master of codes and names read once, walked in code order; `Rec` has `code` and `name`.
template <class Rec>
class CodeNameSet : public ClSetBase {
public:
    long Walk(Rec* out, long handle);
    // Conditions on the master's code item (20 descriptions, 90 auxiliary descriptions).
    long WalkFind(const StFINDINFO* conditions, Rec* out, long handle);

protected:
    CodeNameSet(long dataNo, sqlite3* db, const char* table, int codeItem);
    long Rebind(long dataNo) override;
    long Load() override;

private:
    const char* m_table;
    int m_codeItem;
    std::vector<Rec> m_entries;
};

}  // namespace books

class ClSetTekiyo : public books::CodeNameSet<StTEKIYOINFO> {
public:
    explicit ClSetTekiyo(long dataNo, sqlite3* db = nullptr);
};

class ClSetHojTekiyo : public books::CodeNameSet<StHOJTEKIYOINFO> {
public:
    explicit ClSetHojTekiyo(long dataNo, sqlite3* db = nullptr);
};

// The journal sources of a data set, read on every call.
class ClSetSCR : public ClSetBase {
public:
    explicit ClSetSCR(long dataNo, sqlite3* db = nullptr) : ClSetBase(dataNo, db) {}
    long GetSCRInfoCount(unsigned long* count);
    // Fills `out`, which holds as many records as GetSCRInfoCount answered; -1003 when the books
    // hold more by now.
    long GetSCRInfo(StSHIWAKEMOTOINFO* out, unsigned long capacity);
};

class ClSaveSonotaHojo : public ClSaveBase {
public:
    // The saved auxiliary data of the bound data set; 5000 when nothing is saved.
    long GetData(StSHJTINFO* out) const;
};

namespace books {

// One family of search cards of a data set: screens, cards on them, and each card's screen
// numbers and user IDs. Changes are kept until Save writes them. The card library signals
// every failure by raising a long (the cursor walks answer 5000 at the end).
class KensakuCardSet : public ClSetBase {
protected:
    KensakuCardSet(long dataNo, sqlite3* db, char family, std::size_t cardSize);
    long Rebind(long dataNo) override;
    long Load() override;

    long GetGamenCursor(long* handle);
    long WalkFindGamen(const StFINDINFO* conditions, BYTE* screen, long handle);
    long AddGamen(const BYTE* screen);
    long AddCard(BYTE* card, const BYTE* screen);
    long EditCard(const BYTE* card);
    long RemoveCard(const BYTE* card, const BYTE* screen);
    long GetCardCursor(long* handle, const BYTE* screen);
    long ReadyCardCursor(long handle);
    long WalkCard(BYTE* card, long handle);
    long GetCardScrNo(StCARDSCRINFO** entries, unsigned long* count, const BYTE* card);
    long SetCardScrNo(const StCARDSCRINFO* entries, int count, const BYTE* card);
    long GetCardUserId(StCARDUSERINFO** entries, unsigned long* count, const BYTE* card);
    long SetCardUserId(const StCARDUSERINFO* entries, int count, const BYTE* card);

public:
    long Save() override;

private:
    struct Card {
        long cardNo;
        int screenNo;
        std::string content;  // the record as stored
        std::vector<StCARDSCRINFO> screens;
        std::vector<StCARDUSERINFO> users;
    };
    void Loaded() const;  // raises the read error of the set
    Card& CardOf(const BYTE* card);

    char m_family;
    std::size_t m_cardSize;
    std::vector<int> m_screens;
    std::vector<Card> m_cards;
    std::map<long, int> m_cardCursorScreen;
    std::vector<StCARDSCRINFO> m_outScreens;  // handed out until the next call
    std::vector<StCARDUSERINFO> m_outUsers;
    bool m_dirty = false;
};

}  // namespace books

class ClSetKensakuCardS : public books::KensakuCardSet {
public:
    explicit ClSetKensakuCardS(long dataNo, sqlite3* db = nullptr);
    long GetGamenSCursor(long* handle) { return GetGamenCursor(handle); }
    long WalkFindGamenS(const StFINDINFO* c, StKENSAKUGAMENSINFO* out, long handle);
    long AddGamenS(const StKENSAKUGAMENSINFO* screen, void* reserved);
    long AddCardS(StKENSAKUCARDSINFO* card, const StKENSAKUGAMENSINFO* screen, void* reserved);
    long EditCardS(const StKENSAKUCARDSINFO* card);
    long RemoveCardS(const StKENSAKUCARDSINFO* card, const StKENSAKUGAMENSINFO* screen);
    long GetCardSCursor(long* handle, const StKENSAKUGAMENSINFO* screen);
    long ReadyCardSCursor(long handle) { return ReadyCardCursor(handle); }
    long WalkCardS(StKENSAKUCARDSINFO* out, long handle);
    long GetCardScrNo(StCARDSCRINFO** out, unsigned long* count, const StKENSAKUCARDSINFO* card);
    long SetCardScrNo(const StCARDSCRINFO* entries, int count, const StKENSAKUCARDSINFO* card);
    long GetCardUserId(StCARDUSERINFO** out, unsigned long* count, const StKENSAKUCARDSINFO* card);
    long SetCardUserId(const StCARDUSERINFO* entries, int count, const StKENSAKUCARDSINFO* card);
};

class ClSetKensakuCardM : public books::KensakuCardSet {
public:
    explicit ClSetKensakuCardM(long dataNo, sqlite3* db = nullptr);
    long GetGamenMCursor(long* handle) { return GetGamenCursor(handle); }
    long WalkFindGamenM(const StFINDINFO* c, StKENSAKUGAMENMINFO* out, long handle);
    long AddGamenM(const StKENSAKUGAMENMINFO* screen, void* reserved);
    long AddCardM(StKENSAKUCARDMINFO* card, const StKENSAKUGAMENMINFO* screen, void* reserved);
    long EditCardM(const StKENSAKUCARDMINFO* card);
    long RemoveCardM(const StKENSAKUCARDMINFO* card, const StKENSAKUGAMENMINFO* screen);
    long GetCardMCursor(long* handle, const StKENSAKUGAMENMINFO* screen);
    long ReadyCardMCursor(long handle) { return ReadyCardCursor(handle); }
    long WalkCardM(StKENSAKUCARDMINFO* out, long handle);
    long GetCardScrNo(StCARDSCRINFO** out, unsigned long* count, const StKENSAKUCARDMINFO* card);
    long SetCardScrNo(const StCARDSCRINFO* entries, int count, const StKENSAKUCARDMINFO* card);
    long GetCardUserId(StCARDUSERINFO** out, unsigned long* count, const StKENSAKUCARDMINFO* card);
    long SetCardUserId(const StCARDUSERINFO* entries, int count, const StKENSAKUCARDMINFO* card);
};

namespace books {

// The sets of kinds 6 descriptions, 19 and 20 search cards, 24 journal sources and 27 auxiliary
// descriptions of data set `dataNo`; NULL for any other kind.
std::unique_ptr<ClSetBase> MakeUtilitySet(int kind, long dataNo, sqlite3* db);

// Creates the tables of these sets, of the companies, menus and user environments (new tables:
// older books simply lack them). False with the SQLite message when a statement fails.
bool CreateUtilityTables(sqlite3* db, std::string* error);

}  // namespace books
