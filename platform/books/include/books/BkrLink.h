// The link library of the accounting product: the connection a link program opens for its run.
#pragma once

#include <string>

#include "books/BkrEnvMgr.h"
#include "win/types.h"

class ClBkrConnect {
public:
    static ClBkrConnect* Inst();

    // The form name shown as the caption of the library's messages, and the caller's window that
    // owns them.
    void SetCaption(const char* caption);
    const char* GetCaption() const { return m_caption.c_str(); }
    void SetOwner(HWND owner) { m_owner = owner; }
    HWND GetOwner() const { return m_owner; }

    void SetAppType(ClSysEnvMgr::_AppType type) { m_appType = type; }
    void SetUseDataType(int type) { m_useDataType = type; }
    int GetUseDataType() const { return m_useDataType; }

    // Opens the home (QUORVIN_HOME), its books.db and the current user. Non-zero when any of them
    // cannot be used: the reason goes to standard error and the user is told why in a message
    // box of the library's own, in the caption set above.
    long Initiate();
    // The books' answer to the link request: 0 go on, 1 the user declined, other values errors.
    long ExpSysLink();
    // Shows a message through the message box; "ES_KOVPACKAGENAME" becomes the product's name.
    int DispMsg(HWND owner, const char* text, const char* caption, UINT type);
    long LogOut();
    long Terminate();
    long Release();

    bool IsConnected() const;

private:
    ClBkrConnect() = default;

    std::string m_caption;
    HWND m_owner = nullptr;
    int m_appType = 0;
    int m_useDataType = 0;
};
