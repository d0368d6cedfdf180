// The collector of the statement links: account totals of a month window become the run's item
// records, with the general-ledger lines of every ordinary account when asked, and the saved
// statement notes are read for the writer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/records.h"
#include "classlib/CString.h"
#include "frame/figures/FigureWarnings.h"
#include "frame/run/Collector.h"
#include "frame/run/Fault.h"
#include "statements/Indicator.h"
#include "statements/Records.h"
#include "win/types.h"

class CWnd;
class ClRuleMotocho;
class ClSaveKessansho;
class ClSetMgr;

namespace statements {

// Kinds of the saved statement texts.
constexpr short kSavedGeneralSettings = 0;
constexpr short kSavedNotesSettings = 100;
constexpr short kSavedNotesText = 1000;

class ClaListofItems : public frame::ListCollector<ItemList>, public LedgerSource {
public:
    ClaListofItems();
    virtual ~ClaListofItems();

    // With the ledger option, AggregateAccounts keeps the accounts that take a ledger and the
    // writer reads their lines through WalkLedger while it writes.
    void SetLedgerOption(int option) { m_nLedgerOption = option; }
    // Whether a window that does not open the year adds the retained earnings brought into it to
    // the profit-brought-forward line (the corporate-tax program's rule; on by default).
    void SetBroughtForward(bool adjust) { m_bBroughtForward = adjust; }
    // The data set the notes readers read; without one they read the current user's selected
    // data set. AggregateAccounts sets it to its own data record.
    void SetData(const StDATAINFO* data);

    // Reads every account of the window; a library failure or a balance out of the amount's
    // range raises the fault saying which step or account, the records made so far staying in
    // the lists.
    void AggregateAccounts(int taxInclusive, StFINDINFO* window, StDATAINFO* data);
    // The unit the progress scale reached; the writer starts from it. The aggregation takes the
    // first half of the progress dialog's scale (of 10000 units without a dialog).
    int GetProgressPosition() const { return m_progressPos; }

    // The ledger lines of an account AggregateAccounts kept; none for an account that takes no
    // ledger. False when the sink refused a line; a library failure raises the fault naming
    // the account, the step (and the journal line) and the books' code.
    bool WalkLedger(const StKESSANITEM& item, const Sink& sink) override;
    // The accounts outside every statement (the clearing account, memo accounts) that hold a
    // balance at the window's end, from the records AggregateAccounts made.
    std::vector<frame::NamedFigure> OutsideBalances() const;
    // Whether a figure the file shows holds a part of a yen: an account's opening or closing, or
    // a ledger line walked so far; and the accounts whose opening holds one.
    bool ShowsPartsOfYen() const;
    std::vector<frame::NamedFigure> OpeningsWithParts() const;
    // An account (a number below 10000) or sub-account code in the account master.
    BOOL FindAccount(long code, StKAMOKUINFO* out);
    void PrepareLedgerDisplay(long code, const StFINDINFO* window);

    // Reads one saved statement text; the caller releases the buffer with CoTaskMemFree. 1 when
    // read; 0 when the books hold no such text or the read failed (the failure's fault is kept,
    // see RaiseNotesFault), the buffer pointer then null.
    int ReadKessanshoData(short kind, unsigned char** buffer, long* length);
    BOOL HasNotes();
    BOOL IsNoteInputMode();
    // Leaves the flags as they are when the notes settings cannot be read; blocks beyond the
    // array are read and dropped.
    void GetNoteDispFlags(BYTE flags[kNoteFlagCount]);
    // Always 1; the text is empty when it cannot be read.
    int GetNoteText(CString& text);
    // Raises the fault of the first saved statement text that could not be read for another
    // reason than its absence (the kind and the books' answer): the run must then not go on as if
    // the books held no notes. The notes' warning is shown before it, so the fault waits here.
    void RaiseNotesFault() const;
    bool NotesFailed() const { return m_notesFault.has_value(); }

private:
    bool ReadText(short kind, std::string* text);
    void KeepNotesFault(short kind, const std::string& why);
    ClSetMgr* SetMgr() const;
    const StDATAINFO* NotesData();

    struct LedgerName;
    // Reads the account master once for the ledger names; false when it cannot be read.
    bool LoadAccountNames();
    // The cut formal name and class of an account or sub-account code, looked up once per run.
    const LedgerName& NameOf(long code);

    int WalkLedgerLines(int taxInclusive, StDATAINFO* data, StFINDINFO* window,
                        const StKAMOKUSUMINFO& total, const Sink& sink);

    int m_nLedgerOption = 0;
    bool m_ledgerPartsOfYen = false;
    bool m_bBroughtForward = true;
    int m_progressPos = 0;
    std::unique_ptr<ClRuleMotocho> m_pRuleMotocho;
    std::unique_ptr<ClSaveKessansho> m_pSaveKessansho;
    struct LedgerState;
    std::unique_ptr<LedgerState> m_pLedger;
    std::unique_ptr<StDATAINFO> m_pData;
    std::optional<frame::Fault> m_notesFault;
};

// The notes readers' decoding, for every statement link that reads saved notes.
// Whether the general settings say notes exist ("Note=" above 0).
bool SettingsHaveNotes(std::string_view generalSettings);
// Whether the notes settings carry a positive input mode.
bool SettingsInNoteInputMode(std::string_view notesSettings);
// The "Disp=" value of every "[Note_" block, in block order, however many there are.
std::vector<signed char> ParseNoteDispFlags(std::string_view notesSettings);

// Replaces `lines` with the lines of the notes text after entity decoding; empty lines are kept,
// a final CR LF adds no empty line.
void SplitNoteLines(const CString& text, NoteLines& lines);
// The warning about displayed note blocks the exchange file cannot carry; empty when none is
// displayed.
CString MakeUnsupportedNotesWarning(const BYTE flags[kNoteFlagCount]);
// Shows that warning, owned by `owner` (may be null), when there is one. The run goes on.
void ShowUnsupportedNotesWarning(CWnd* owner, const BYTE flags[kNoteFlagCount]);

}  // namespace statements
