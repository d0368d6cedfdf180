// The environment library of the accounting product: how the product keeps its databases.
#pragma once

class ClSysEnvMgr {
public:
    enum _AppType : int {};

    static ClSysEnvMgr* Inst();

    // The product setting `app_db_type` of the books (0 when unset or not a number; -1000 when
    // the books cannot be read). Type 1 keeps a data set in a server database of its own, so a
    // second data set needs a private database manager.
    long GetAppDBType();

private:
    ClSysEnvMgr() = default;
};
