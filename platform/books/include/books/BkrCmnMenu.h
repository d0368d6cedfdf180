// The menu, rights-filter and display managers of the common library.
#pragma once

#include "books/uty_records.h"
#include "win/types.h"

class ClMenuMgr {
public:
    static ClMenuMgr* Inst();
    // The entry of a menu item, valid until the next call; NULL when the books hold none or
    // cannot be read. `answer`, when given, tells them apart: 0 found, 5000 none, -1000 unread.
    const StMNKINFO* GetMenuInfo(long menuNo, long item, long* answer = nullptr);

private:
    ClMenuMgr() = default;
    StMNKINFO m_info{};
};

// The current user's rights: 1 allowed, 0 refused; a number the books do not list is allowed;
// -1000 when the books cannot be read.
class ClFilterMgr {
public:
    static ClFilterMgr* Inst();
    long FilterCheckKengen(long rightsNo);
    long FilterCheckKengen(long rightsNo, long extra);
    long FilterCheck(long rightsNo, long filterNo);

private:
    ClFilterMgr() = default;
};

class ClLookMgr {
public:
    static ClLookMgr* Inst();
    // The current user's display parameters (zeros when none are stored); NULL when the books
    // cannot be read or hold a damaged record.
    const StLOOKPARAMS* GetLookParam();

private:
    ClLookMgr() = default;
    StLOOKPARAMS m_params{};
};
