// Compiled with a UTF-8 execution character set: every literal here is UTF-8 for wxWidgets, and
// the model's CP932 text is converted explicitly where it crosses into a window and back.
#include "GuiHostImpl.h"
#include "LineBreaks.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "win/paths.h"
#include "win/winsys.h"

// The few calls on the toolkit's own file chooser that the report needs, which wxWidgets does not
// wrap: the chooser's buttons by their response, and the label a stock button draws.
extern "C" {
struct GtkStockItemRecord {
    char* stockId;
    char* label;
    int modifier;
    unsigned keyval;
    char* translationDomain;
};
void* gtk_dialog_get_widget_for_response(void* dialog, int response);
void gtk_window_get_size(void* window, int* width, int* height);
void gtk_window_resize(void* window, int width, int height);
void gtk_window_move(void* window, int x, int y);
const char* gtk_button_get_label(void* button);
int gtk_button_get_use_stock(void* button);
int gtk_stock_lookup(const char* stockId, GtkStockItemRecord* item);
}

namespace ui::gui {
namespace {

// A button's label as the toolkit draws it (a stock button's translated label), without its
// mnemonic mark.
std::string DrawnLabel(void* button) {
    const char* label = button ? gtk_button_get_label(button) : nullptr;
    GtkStockItemRecord stock{};
    if (label && gtk_button_get_use_stock(button) && gtk_stock_lookup(label, &stock))
        label = stock.label;
    std::string text = label ? label : "";
    text.erase(std::remove(text.begin(), text.end(), '_'), text.end());
    return text;
}

// The labels of the file chooser's cancel and accept buttons as drawn.
std::string ChooserButtons(wxFileDialog& dialog) {
    constexpr int kResponseCancel = -6;
    constexpr int kResponseAccept = -3;
    return DrawnLabel(gtk_dialog_get_widget_for_response(dialog.GetHandle(), kResponseCancel)) +
           "|" +
           DrawnLabel(gtk_dialog_get_widget_for_response(dialog.GetHandle(), kResponseAccept));
}

// The toolkit sizes its chooser by its font, or as a user last left it, whatever the screen
// (1096x822 on a screen of 1280x900, its buttons at the bottom edge). Once it is up, it takes at
// most four fifths of the work area, centred on its owner or the screen, so it is whole with room
// around it. Answers the report's words for its size.
std::string FitChooser(wxFileDialog& dialog, const wxWindow* parent) {
    const wxRect area = WorkAreaOf(parent);
    int width = 0;
    int height = 0;
    gtk_window_get_size(dialog.GetHandle(), &width, &height);
    const wxRect around = parent ? parent->GetScreenRect() : area;
    wxRect rect(around.x + (around.width - width) / 2, around.y + (around.height - height) / 2,
                width, height);
    rect = FitRect(rect, area, 0.8);
    gtk_window_resize(dialog.GetHandle(), rect.width, rect.height);
    gtk_window_move(dialog.GetHandle(), rect.x, rect.y);
    return "size=" + std::to_string(rect.width) + "x" + std::to_string(rect.height) +
           " area=" + std::to_string(area.width) + "x" + std::to_string(area.height);
}

}  // namespace

// ---- Message boxes, the file dialog and pop-up menus
// ----------------------------------------------------------------------------

int GuiHost::MessageBoxOpening(HWND owner, LPCSTR text, LPCSTR caption, UINT type,
                               const std::string& button, const std::function<bool()>& open) {
    m_boxOpening = BoxOpening{button, open};
    const int answer = MessageBox(owner, text, caption, type);
    m_boxOpening.reset();
    return answer;
}

void GuiHost::AddOpeningButton(wxDialog& box, wxSizer& row, const BoxOpening& opening) {
    auto* button = new wxButton(&box, wxID_ANY, W(opening.button));
    const wxString opened = wxString::FromUTF8("テキストビューアで開きました。");
    const wxString failed = wxString::FromUTF8("テキストビューアで開けませんでした。");
    auto* said = new wxStaticText(&box, wxID_ANY, wxString());
    said->SetMinSize(
        wxSize(std::max(said->GetTextExtent(opened).x, said->GetTextExtent(failed).x), -1));
    // The press opens the file again, whatever it did before, and says so; the box stays.
    button->Bind(wxEVT_BUTTON, [&box, said, open = opening.open, opened, failed](wxCommandEvent&) {
        const bool done = open();
        said->SetLabel(done ? opened : failed);
        box.Layout();
        ReportLine(std::string("msgbox open opened=") + (done ? "1" : "0") + " says=\"" +
                   said->GetLabel().utf8_string() + "\"");
    });
    row.Add(button, 0, wxALIGN_CENTER_VERTICAL);
    row.Add(said, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
}

int GuiHost::MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    Flush();
    // A file button is the box's own: a box opened from it has none.
    const std::optional<BoxOpening> opening = std::exchange(m_boxOpening, std::nullopt);
    wxWindow* parent = TopWidgetOf(owner);
    if (!parent && !m_frames.empty()) parent = m_frames.back().dialog;
    if (parent && !parent->IsShown()) parent = nullptr;
    // The system's own box: its icon, its Japanese buttons with their mnemonics, and Y and N
    // answering a question as the keys do on the system's boxes.
    struct Choice {
        const char* label;  // UTF-8
        int answer;
        int key;  // a plain letter that presses it, or 0
    };
    std::vector<Choice> choices;
    UINT buttons = type & MB_TYPEMASK;
    switch (buttons) {
        case MB_OKCANCEL:
            choices = {{"OK", IDOK, 0}, {"キャンセル", IDCANCEL, 0}};
            break;
        case MB_YESNO:
            choices = {{"はい(&Y)", IDYES, 'Y'}, {"いいえ(&N)", IDNO, 'N'}};
            break;
        case 0x3:
            choices = {
                {"はい(&Y)", IDYES, 'Y'}, {"いいえ(&N)", IDNO, 'N'}, {"キャンセル", IDCANCEL, 0}};
            break;
        default:
            buttons = MB_OK;
            choices = {{"OK", IDOK, 0}};
            break;
    }
    // Esc and the close box: a question without Cancel answers No, a box with only OK answers OK.
    const int escape = buttons == MB_YESNO ? IDNO : buttons == MB_OK ? IDOK : IDCANCEL;
    const SystemIcon icon = SystemIconOf(type);

    // The system's boxes have a close box and nothing else in their frame.
    const FrameLook look{true, false};
    wxDialog box(parent, wxID_ANY, W(caption ? caption : ""), wxDefaultPosition, wxDefaultSize,
                 FrameStyle(look));
    box.SetFont(FontFor(WndState{}));
    KeepUnminimised(box);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    if (icon != SystemIcon::None) {
        body->Add(new wxStaticBitmap(&box, wxID_ANY, DrawSystemIcon(icon, 32)), 0, wxALL, 12);
    }
    // The text is the user's to select and copy (a path, a row of the books), in a read-only
    // view that scrolls where the text is taller than the screen allows, so the buttons stay on
    // screen and no line is lost. A line longer than five eighths of the screen is broken at a
    // space, or between two characters where it has none (Japanese), as the system's boxes break
    // it; the box never reaches past the screen's edge.
    const wxRect area = WorkAreaOf(parent);
    auto* label = new wxTextCtrl(&box, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxBORDER_NONE);
    label->SetBackgroundColour(box.GetBackgroundColour());
    const auto measure = [label](const std::wstring& line) {
        return label->GetTextExtent(wxString(line)).x;
    };
    const std::vector<std::wstring> lines =
        BreakLines(W(text ? text : "").ToStdWstring(), area.width * 5 / 8, measure);
    wxString shown;
    int widest = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        shown += (i == 0 ? "" : "\n") + wxString(lines[i]);
        widest = std::max(widest, measure(lines[i]));
    }
    label->ChangeValue(shown);
    label->SetInsertionPoint(0);
    // The view's own line height, and room for the text at it; a text taller than the screen
    // leaves a box of two thirds of it, the rest scrolled to.
    const int lineHeight = label->GetCharHeight();
    const int tallest = area.height * 2 / 3;
    const int needed = lineHeight * static_cast<int>(lines.size()) + lineHeight / 2;
    const bool scrolled = needed > tallest;
    const int scrollbar = scrolled ? wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, label) : 0;
    label->SetMinSize(
        wxSize(widest + lineHeight + std::max(scrollbar, 0), std::min(needed, tallest)));
    body->Add(label, 1, wxALIGN_CENTER_VERTICAL | wxALL, 12);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (opening) AddOpeningButton(box, *row, *opening);
    row->AddStretchSpacer();
    wxButton* first = nullptr;
    for (const Choice& choice : choices) {
        // Not the stock ids: the toolkit would draw its own translated label ("OK(O)") instead.
        auto* button =
            new wxButton(&box, wxID_HIGHEST + choice.answer, wxString::FromUTF8(choice.label));
        button->Bind(wxEVT_BUTTON,
                     [&box, answer = choice.answer](wxCommandEvent&) { box.EndModal(answer); });
        row->Add(button, 0, wxLEFT, 8);
        if (!first) first = button;
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(body, 1, wxEXPAND);
    column->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    box.SetSizerAndFit(column);
    if (first) {
        first->SetDefault();
        first->SetFocus();
    }
    box.SetEscapeId(wxID_NONE);
    box.Bind(wxEVT_CLOSE_WINDOW, [&box, escape](wxCloseEvent&) { box.EndModal(escape); });
    box.Bind(wxEVT_CHAR_HOOK, [&box, &choices, escape](wxKeyEvent& event) {
        const int code = event.GetKeyCode();
        if (code == WXK_ESCAPE) {
            box.EndModal(escape);
            return;
        }
        if (!event.HasAnyModifiers() || event.GetModifiers() == wxMOD_ALT) {
            for (const Choice& choice : choices) {
                if (choice.key != 0 && (code == choice.key || code == choice.key + 32)) {
                    box.EndModal(choice.answer);
                    return;
                }
            }
        }
        event.Skip();
    });
    if (parent) {
        box.CentreOnParent();
    } else {
        box.CentreOnScreen();
    }
    FitInWorkArea(box);
    std::string drawn;
    for (wxWindow* child : box.GetChildren()) {
        if (auto* button = dynamic_cast<wxButton*>(child)) {
            drawn += (drawn.empty() ? "" : "|") + DrawnLabel(button->GetHandle());
        }
    }
    ReportLine("msgbox caption=\"" + cp932::ToUtf8(caption ? caption : "") + "\" icon=" +
               SystemIconName(icon) + " buttons=\"" + drawn + "\" frame=" + FrameReport(box));
    // Whole: every line as wide as the view shows, the view inside the box, the box no smaller
    // than what it holds and inside the screen's work area.
    const wxSize holds = box.GetSizer()->GetMinSize();
    const bool whole = widest <= label->GetClientSize().x &&
                       wxRect(box.GetClientSize()).Contains(label->GetRect()) &&
                       box.GetClientSize().x >= holds.x && box.GetClientSize().y >= holds.y &&
                       area.Contains(box.GetRect());
    ReportLine(std::string("msgbox text=") + (whole ? "whole" : "cut") +
               " lines=" + std::to_string(lines.size()) + " scrolled=" + (scrolled ? "1" : "0"));
    PaintOnceItsLoopRuns(box);
    ++m_nativeModal;
    int answer = box.ShowModal();
    --m_nativeModal;
    Flush();
    return answer;
}

bool GuiHost::ChooseFile(const classlib::FileRequest& request, CString& path) {
    Flush();
    wxWindow* parent = TopWidgetOf(request.owner);
    if (!parent && !m_frames.empty()) parent = m_frames.back().dialog;
    std::string dir;
    if (!request.initialDir.IsEmpty()) {
        if (auto folder = win::ToLinuxPath(request.initialDir.view())) dir = *folder;
    }
    std::string name = request.fileName.str();
    if (std::size_t slash = cp932::ReverseFind(name, '\\'); slash != cp932::npos) {
        if (dir.empty()) {
            if (auto folder = win::ToLinuxPath(std::string_view(name).substr(0, slash + 1)))
                dir = *folder;
        }
        name = name.substr(slash + 1);
    }
    // "Text (*.x)|*.x||": pairs of description and pattern; the empty pair ends the list.
    wxString wildcard = W(request.filter.view());
    while (wildcard.EndsWith("|")) wildcard.RemoveLast();
    if (wildcard.empty()) wildcard = "*";
    long style = request.open ? wxFD_OPEN : wxFD_SAVE;
    if (!request.open && (request.flags & OFN_OVERWRITEPROMPT)) style |= wxFD_OVERWRITE_PROMPT;
    if (request.open && (request.flags & OFN_FILEMUSTEXIST)) style |= wxFD_FILE_MUST_EXIST;
    wxFileDialog dialog(parent, W(request.title.view()), wxString::FromUTF8(dir), W(name), wildcard,
                        style);
    ReportLine("filedialog caption=\"" + dialog.GetMessage().utf8_string() + "\" buttons=\"" +
               ChooserButtons(dialog) + "\"");
    dialog.CallAfter(
        [&dialog, parent] { ReportLine("filedialog shown " + FitChooser(dialog, parent)); });
    ++m_nativeModal;
    int answer = dialog.ShowModal();
    --m_nativeModal;
    Flush();
    if (answer != wxID_OK) return false;
    std::string chosen = win::ToDrivePath(dialog.GetPath().utf8_string());
    if (chosen.empty()) {
        // Said through the system's message box, so it reaches the transcript as every box does.
        const WndState* top = Model().Find(Model().TopLevelOf(request.owner));
        const std::string caption = top ? top->text.str() : std::string();
        ::MessageBoxA(request.owner,
                      cp932::FromUtf8("選んだ場所はどのドライブにもありません。").c_str(),
                      caption.c_str(), MB_ICONEXCLAMATION);
        return false;
    }
    path = CString(chosen);
    return true;
}

int GuiHost::ChooseMenuItem(HWND owner, const std::vector<classlib::MenuItem>& items) {
    Flush();
    wxWindow* window = WidgetOf(owner);
    if (!window) window = TopWidgetOf(owner);
    if (!window) return -1;
    wxMenu menu;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        if (item.flags & MF_SEPARATOR) {
            menu.AppendSeparator();
            continue;
        }
        int id = wxID_HIGHEST + 1 + static_cast<int>(i);
        wxMenuItem* entry = (item.flags & MF_CHECKED)
                                ? menu.AppendCheckItem(id, W(item.text.view()))
                                : menu.Append(id, W(item.text.view()));
        if (item.flags & MF_CHECKED) entry->Check(true);
        if (item.flags & (MF_GRAYED | MF_DISABLED)) entry->Enable(false);
    }
    ++m_nativeModal;
    int chosen = window->GetPopupMenuSelectionFromUser(menu);
    --m_nativeModal;
    if (chosen == wxID_NONE) return -1;
    int index = chosen - wxID_HIGHEST - 1;
    return index >= 0 && index < static_cast<int>(items.size()) ? index : -1;
}

}  // namespace ui::gui
