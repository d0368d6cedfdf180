// Small texts more than one program shows: the company and period captions of a dialog, and
// number texts stripped of separators or grouped by thousands.
#pragma once

#include "books/records.h"
#include "classlib/CString.h"

namespace frame {

// Kind 0 " company name", kind 1 " yyyy/mm/dd～yyyy/mm/dd" of the fiscal period; any other kind or
// a NULL record gives an empty text. The text lives in one buffer that the next call clears; a
// name too long for it is cut on a character boundary.
const char* GetCaptionText(short kind, const StDATAINFO* record);

// Copies `source` without its "," and " " into `destination` (which must hold the source) and
// returns `destination`.
char* StripNumberText(const char* source, char* destination);

// The stripped text, or with `group` non-zero the stripped text with a comma before every third
// digit of its whole part counted from the right; a "-" is kept and not counted.
CString FormatNumberText(CString text, int group);

}  // namespace frame
