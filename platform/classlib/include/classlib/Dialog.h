// Dialogs from templates (modal and modeless), property sheets with their pages, and the file
// dialog.
#pragma once

#include <vector>

#include "classlib/Controls.h"
#include "classlib/Resource.h"
#include "classlib/Wnd.h"

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Creates the window from the template, runs OnInitDialog and the host's modal loop, destroys
    // the window and answers what EndDialog was given (-1 without a template or a host).
    virtual INT_PTR DoModal();
    // A modeless dialog: the window stays until DestroyWindow or the object's destruction.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // The class library's dialog keys: Tab, Enter, Esc and mnemonics.
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;
    INT_PTR m_nModalResult = -1;

protected:
    DECLARE_MESSAGE_MAP()
    // Creates the window and its controls, sends WM_CREATE and WM_INITDIALOG.
    BOOL CreateFromTemplate(HWND parent, bool child, const RECT* childRect);
    friend class CPropertySheet;
};

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);

    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual BOOL OnQueryCancel();
    void OnOK() override;
    void OnCancel() override;
    void SetModified(BOOL changed = TRUE);
    // A page leaves the dialog keys to its sheet, which sees every key after the page.
    BOOL PreTranslateMessage(MSG* msg) override;

    CString m_strCaption;

private:
    bool m_bFirstSetActive = true;
    friend class CPropertySheet;
};

class CPropertySheet : public CWnd {
public:
    CPropertySheet() = default;
    explicit CPropertySheet(LPCSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Activation asks the current page's OnKillActive first; FALSE when it refused.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(CPropertyPage* page) const;
    CTabCtrl* GetTabControl() const;
    void SetTitle(LPCSTR title);

    CWnd* m_pParentWnd = nullptr;
    INT_PTR m_nModalResult = -1;

    static constexpr int kTabControlId = 0x3020;
    static constexpr int kApplyId = 0x3021;

protected:
    DECLARE_MESSAGE_MAP()

private:
    BOOL CreatePageWindow(CPropertyPage* page);
    RECT m_pageRect{};
    CString m_strCaption;
    std::vector<CPropertyPage*> m_pages;
    int m_nCurPage = 0;
};

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct OPENFILENAME {
    DWORD Flags = 0;
    LPCSTR lpstrInitialDir = nullptr;
    LPCSTR lpstrTitle = nullptr;
    LPCSTR lpstrDefExt = nullptr;
    LPCSTR lpstrFilter = nullptr;
};

// The open and save dialogs. In save mode a file that does not exist yet may be named, whatever
// the flags say.
class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, LPCSTR defaultExt = nullptr, LPCSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);
    virtual ~CFileDialog() = default;

    // IDOK with the chosen path, or IDCANCEL.
    virtual INT_PTR DoModal();
    CString GetPathName() const { return m_path; }
    CString GetFileName() const;
    CString GetFileExt() const;

    OPENFILENAME m_ofn;

private:
    bool m_open;
    CString m_defaultExt;
    CString m_fileName;
    CString m_filter;
    CWnd* m_parent;
    CString m_path;
};

// A message box owned by the active window, captioned with the application's name.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
