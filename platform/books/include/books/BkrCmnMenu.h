// The menu, rights-filter and display managers of the common library.
#pragma once

#include "books/uty_records.h"
#include "win/types.h"

class ClMenuMgr {
public:
    static ClMenuMgr* Inst();
    // The entry of a menu item; NULL when the books hold none. Valid until the next call.
    const StMNKINFO* GetMenuInfo(long menuNo, long item);

private:
    ClMenuMgr() = default;
    StMNKINFO m_info{};
};

// The current user's rights: 1 allowed, 0 refused; a number the books do not list is allowed.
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
    // The current user's display parameters (zeros when none are stored).
    const StLOOKPARAMS* GetLookParam();

private:
    ClLookMgr() = default;
    StLOOKPARAMS m_params{};
};
