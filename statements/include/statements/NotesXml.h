// The two text blocks of the statement exchange files: the notes to the financial statements
// (ListNotesNonConsolidated) from the saved notes text, and the general-ledger detail (QF00780S).
#pragma once

#include <functional>

#include <cstddef>

#include "frame/document/XMLWriter.h"
#include "statements/Records.h"
#include "win/types.h"

namespace statements {

// One note element: its display group (index into the display flags), its id in the notes text,
// its depth and its element name.
struct StNOTEROW {
    short group;
    long id;
    short depth;
    const char* name;
};
// The fixed notes table, in document order.
const StNOTEROW* GetNoteRows(std::size_t* count);

// Writes the notes that are displayed and whose group is displayed. Each call answers TRUE, or
// FALSE at the first failed write or when the writer is null.
class ClNotesWriter {
public:
    // `flags` holds one byte per note group; a group beyond `flagCount` is not displayed.
    ClNotesWriter(const NoteLines& lines, const BYTE* flags, std::size_t flagCount)
        : m_lines(lines), m_flags(flags), m_flagCount(flagCount) {}

    BOOL OutputNotes(frame::ClXMLWriter* writer);
    BOOL IsNoteRowDisplayed(long id) const;
    BOOL OutputNoteLines(long id, int depth, frame::ClXMLWriter* writer);

private:
    std::size_t OutputNoteSubtree(std::size_t row, frame::ClXMLWriter* writer, bool* ok);
    bool GroupDisplayed(short group) const;
    // Index of the first line that names the note `id`, from `from`; the line count when none.
    std::size_t FindIdLine(long id, std::size_t from) const;

    const NoteLines& m_lines;
    const BYTE* m_flags;
    std::size_t m_flagCount;
};

// QF00780S: per account with ledger lines its label, class, opening and closing, then its lines,
// each account's lines read from `source` as they are written, in the order of the item list.
// Nothing is written for books without ledger lines. `accountDone` (may be empty) is told after
// each account how many of `items` are written.
BOOL OutputLedgerDetail(frame::ClXMLWriter* writer, const ItemList& items, LedgerSource& source,
                        const std::function<void(std::size_t done)>& accountDone = {});

}  // namespace statements
