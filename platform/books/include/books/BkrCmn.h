// The common library of the accounting product: the data manager and the link manager.
#pragma once

#include "win/types.h"

class ClSetMgr;
class ClSetBase;
class ClSysUser;

// The option link handed to rule objects; the stand-in keeps no options.
class ClOptLink {};

class ClLinkMgr {
public:
    static ClLinkMgr* Inst();
    ClOptLink* GetOptLink() { return &m_optLink; }

private:
    ClLinkMgr() = default;
    ClOptLink m_optLink;
};

class ClDataMgr {
public:
    static ClDataMgr* Inst(void* reserved = nullptr);

    ClSetMgr* GetSetMgr();
    ClSysUser* GetSysUserObject();
    // A set object of the current data set: 1 accounts, 2 departments, 4 consumption-tax
    // settings, 5 data sets, 13 eras, and the sets of BkrBCoreCards.h (6, 19, 20, 24, 27). NULL
    // without a connection, for an unknown kind, and for the kinds of one data set when the
    // current user's selected data set does not exist.
    ClSetBase* GetSetObject(int kind, int flag);

private:
    ClDataMgr() = default;
};
