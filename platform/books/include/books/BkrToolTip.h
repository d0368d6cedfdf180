// The common library's tooltip manager: one tooltip per control of a dialog, from a table.
#pragma once

#include <memory>

#include "classlib/classlib.h"

struct TOOLTIPMSG_TABLE {
    int controlId;
    const char* text;
    // 1: the tip stays until the pointer leaves the control; the stand-in shows every tip so.
    int sticky;
    // Carried.
    int reserved;
};

class ClToolTipMgr {
public:
    ClToolTipMgr() = default;
    // Adds one tip per row to the controls of `dialog` that exist; FALSE when the tooltip window
    // cannot be made.
    BOOL Init(CWnd* dialog, const TOOLTIPMSG_TABLE* table, int rows) {
        if (dialog == nullptr || table == nullptr) return FALSE;
        m_tip = std::make_unique<CToolTipCtrl>();
        if (!m_tip->Create(dialog, 0)) return FALSE;
        m_tip->SetMaxTipWidth(600);
        for (int i = 0; i < rows; ++i) {
            if (CWnd* control = dialog->GetDlgItem(table[i].controlId)) {
                m_tip->AddTool(control, table[i].text);
            }
        }
        m_tip->Activate(TRUE);
        return TRUE;
    }
    bool Initialised() const { return m_tip != nullptr; }

private:
    std::unique_ptr<CToolTipCtrl> m_tip;
};
