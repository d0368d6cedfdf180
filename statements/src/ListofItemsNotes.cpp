/*
 * Reads the saved statement data the books keep for notes and parses it: general settings, notes
 * settings and note text. Each ClaListofItems query reads its kind through ReadText. ReadText
 * calls ReadKessanshoData, which creates a new saved-statement object, binds it to NotesData and
 * fetches a buffer that TaskBuffer then frees. A failed read other than a missing record is kept
 * as the first fault, for RaiseNotesFault to throw later; a missing record just reads as absent.
 * The free helpers parse key=value text, split note text into lines and build the warning for
 * notes that cannot be linked.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "ListofItemsInternal.h"
#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/SetAccess.h"
#include "classlib/classlib.h"
#include "win/comalloc.h"
#include "win/mbcs.h"
#include "win/window.h"

namespace statements {

namespace {

// atol of the text from `pos` up to `end`.
long ValueAt(std::string_view text, std::size_t pos, std::size_t end = cp932::npos) {
    // A position past the end gives 0. atol stops at the first non-digit, so "12abc" gives 12 and
    // text without digits gives 0.
    if (pos >= text.size()) return 0;
    std::string value(text.substr(pos, end == cp932::npos ? cp932::npos : end - pos));
    return std::atol(value.c_str());
}

// The value after `key` (and, when `separator` is given, after the first separator following
// it) up to the end of its line; false when there is no such value.
bool LineValue(std::string_view text, std::string_view key, const char* separator, long* value) {
    // Example: in "Note=3\r\n" with key "Note=" and no separator, the value is 3. For "InputMode =
    // 1" with separator "=", atol skips the space and the value is 1.
    std::size_t pos = cp932::FindText(text, key);
    if (pos == cp932::npos) return false;
    pos += key.size();
    if (separator != nullptr) {
        pos = cp932::FindText(text, separator, pos);
        if (pos == cp932::npos) return false;
        pos += std::strlen(separator);
    }
    // A key or separator at the very end of the text has no value.
    if (pos >= text.size()) return false;
    *value = ValueAt(text, pos, cp932::FindAnyOf(text, "\r\n", pos));
    return true;
}

// flag indexes the note flag array, and line is the text the warning lists for it.
struct UnsupportedNote {
    int flag;
    const char* line;
};

// Only these flags raise the warning, and their order here is their order in the message.
constexpr UnsupportedNote kUnsupportedNotes[] = {
    {32, "・会計上の見積もりに関する注記\n"}, {20, "・会計上の見積もりの変更に関する注記\n"},
    {21, "・誤謬の訂正に関する注記\n"},       {16, "・金融商品に関する注記\n"},
    {17, "・賃貸等不動産に関する注記\n"},     {33, "・収益認識に関する注記\n"},
};

// A buffer handed out by the saved-statement library.
struct TaskMemFree {
    void operator()(unsigned char* p) const { CoTaskMemFree(p); }
};
using TaskBuffer = std::unique_ptr<unsigned char, TaskMemFree>;

}  // namespace

// A missing, zero or negative value means no notes.
bool SettingsHaveNotes(std::string_view generalSettings) {
    long value = 0;
    return LineValue(generalSettings, "Note=", nullptr, &value) && value > 0;
}

bool SettingsInNoteInputMode(std::string_view notesSettings) {
    long value = 0;
    return LineValue(notesSettings, "InputMode", "=", &value) && value > 0;
}

// For each "[Note_" block, the next "Disp=" is searched from nine bytes past the block's start.
// Flags come in block order, cut to signed char, and parsing stops at the first block with no room
// or no "Disp=".
std::vector<signed char> ParseNoteDispFlags(std::string_view notesSettings) {
    std::vector<signed char> flags;
    std::size_t pos = 0;
    for (;;) {
        std::size_t block = cp932::FindText(notesSettings, "[Note_", pos);
        if (block == cp932::npos || block + 9 > notesSettings.size()) break;
        std::size_t disp = cp932::FindText(notesSettings, "Disp=", block + 9);
        if (disp == cp932::npos) break;
        pos = disp + 5;
        if (pos >= notesSettings.size()) break;
        flags.push_back(static_cast<signed char>(ValueAt(notesSettings, pos)));
    }
    return flags;
}

// Entities are replaced in the order listed. Text without CRLF becomes one line, or no line when
// empty, and a bare LF never splits. A CRLF is appended when missing so the last line is taken.
// Example: "a\r\n\r\nb" gives "a", "" and "b".
void SplitNoteLines(const CString& text, NoteLines& lines) {
    lines.clear();
    CString entities = text;
    entities.Replace("&amp;", "&");
    entities.Replace("&lt;", "<");
    entities.Replace("&gt;", ">");
    entities.Replace("&apos;", "'");
    entities.Replace("&quot;", "\"");
    std::string decoded = entities.str();
    constexpr std::string_view kCrLf = "\r\n";
    if (cp932::FindText(decoded, kCrLf) == cp932::npos) {
        if (!decoded.empty()) lines.emplace_back(decoded);
        return;
    }
    if (!decoded.ends_with(kCrLf)) decoded += kCrLf;
    std::size_t start = 0;
    std::size_t end;
    // Each search goes on from the end of the last line, never from the start of the text.
    while ((end = cp932::FindTextAt(decoded, kCrLf, start)) != cp932::npos) {
        lines.emplace_back(std::string_view(decoded).substr(start, end - start));
        start = end + kCrLf.size();
    }
}

// The header is added once, before the first note flagged; no flagged note gives empty text.
CString MakeUnsupportedNotesWarning(const BYTE flags[kNoteFlagCount]) {
    CString text;
    for (const UnsupportedNote& note : kUnsupportedNotes) {
        if (flags[note.flag] == 0) continue;
        if (text.IsEmpty()) {
            text =
                "以下の注記は連動に対応していません。\nこれらの注記はMerrow上で手入力してください。"
                "\n\n";
        }
        text += note.line;
    }
    if (!text.IsEmpty()) text += "\nこれらの注記を除いて処理を続行します。";
    return text;
}

// No box is shown when nothing is flagged; a null owner shows it without an owner window.
void ShowUnsupportedNotesWarning(CWnd* owner, const BYTE flags[kNoteFlagCount]) {
    CString text = MakeUnsupportedNotesWarning(flags);
    if (text.IsEmpty()) return;
    ::MessageBoxA(owner != nullptr ? owner->GetSafeHwnd() : nullptr, text, "決算書",
                  MB_ICONWARNING | MB_OK);
}

// The data record held by this object is used when there is one; otherwise the data set's selected
// record is used.
const StDATAINFO* ClaListofItems::NotesData() {
    if (m_pData) return m_pData.get();
    auto* set = books::GetSet<ClSetData>();
    return set != nullptr ? set->GetSelectedInfo() : nullptr;
}

// Outputs are zeroed first, and each call replaces the previous saved-statement object. On success
// the caller owns the buffer. On any other result the buffer is freed and zeroed. BKR_NO_RECORD
// returns 0 without keeping a fault.
int ClaListofItems::ReadKessanshoData(short kind, unsigned char** buffer, long* length) {
    if (buffer == nullptr || length == nullptr) return 0;
    *buffer = nullptr;
    *length = 0;
    m_pSaveKessansho.reset(new (std::nothrow) ClSaveKessansho());
    if (!m_pSaveKessansho) {
        KeepNotesFault(kind, "the memory ran out");
        return 0;
    }
    m_pSaveKessansho->AttachSetMgr(SetMgr());
    m_pSaveKessansho->SetCurDataID(NotesData());
    m_pSaveKessansho->AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
    long result = m_pSaveKessansho->GetDataType02(
        static_cast<ClSaveKessansho::_SaveKessanshoDataType02_DataKind>(kind), buffer, length);
    if (result == BKR_OK) return 1;
    CoTaskMemFree(*buffer);
    *buffer = nullptr;
    *length = 0;
    if (result != BKR_NO_RECORD)
        KeepNotesFault(kind, "the books answered " + std::to_string(result));
    return 0;
}

void ClaListofItems::KeepNotesFault(short kind, const std::string& why) {
    // The first failure is the one the user is told of.
    if (m_notesFault) return;
    m_notesFault =
        frame::Fault(frame::FaultKind::Books, "the saved statement data of kind " +
                                                  std::to_string(kind) + " cannot be read: " + why);
}

// Nothing is thrown when every read so far succeeded or found no record.
void ClaListofItems::RaiseNotesFault() const {
    if (m_notesFault) throw *m_notesFault;
}

// TaskBuffer frees the books' buffer once its bytes are copied; a zero length gives an empty
// string.
bool ClaListofItems::ReadText(short kind, std::string* text) {
    unsigned char* raw = nullptr;
    long length = 0;
    if (!ReadKessanshoData(kind, &raw, &length)) return false;
    TaskBuffer buffer(raw);
    text->assign(reinterpret_cast<const char*>(buffer.get()), static_cast<std::size_t>(length));
    return true;
}

BOOL ClaListofItems::HasNotes() {
    std::string text;
    return ReadText(kSavedGeneralSettings, &text) && SettingsHaveNotes(text) ? TRUE : FALSE;
}

BOOL ClaListofItems::IsNoteInputMode() {
    std::string text;
    return ReadText(kSavedNotesSettings, &text) && SettingsInNoteInputMode(text) ? TRUE : FALSE;
}

// A failed or empty read leaves flags unchanged. At most kNoteFlagCount flags are copied and the
// rest stay as they were; a negative value wraps, so -1 becomes 255.
void ClaListofItems::GetNoteDispFlags(BYTE flags[kNoteFlagCount]) {
    std::string text;
    if (!ReadText(kSavedNotesSettings, &text) || text.empty()) return;
    std::vector<signed char> parsed = ParseNoteDispFlags(text);
    const std::size_t n = std::min<std::size_t>(parsed.size(), kNoteFlagCount);
    for (std::size_t i = 0; i < n; ++i) flags[i] = static_cast<BYTE>(parsed[i]);
}

// Returns 1 even when the read fails: the text is then empty, and any fault waits for
// RaiseNotesFault.
int ClaListofItems::GetNoteText(CString& text) {
    std::string read;
    text = ReadText(kSavedNotesText, &read) ? CString(std::move(read)) : CString();
    return 1;
}

}  // namespace statements
