// The one way a failure travels through a run: a step raises a `Fault` (what kind of step broke
// and why), and the run frame answers it once: the reason on standard error, the program's
// failure box, result 2.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "win/types.h"

namespace frame {

enum class FaultKind {
    Books,        // the books could not be read
    Dialog,       // the conditions dialog could not be shown
    Aggregation,  // the figures could not be collected
    Write,        // the output could not be written
    Overflow,     // a figure left the range of the fixed-point amount
};

struct Fault {
    Fault() = default;
    Fault(FaultKind k, std::string why, std::string more = {})
        : kind(k), reason(std::move(why)), detail(std::move(more)) {}

    FaultKind kind = FaultKind::Books;
    std::string reason;  // one line for standard error, CP932
    std::string detail;  // shown in the failure box under the failure message; usually empty
    // The user has seen a box for this failure already (the library's own, or a question
    // answered "no"): the reason is explained and no second box is shown.
    bool told = false;
};

// A figure that left the range of the fixed-point amount. Arithmetic deep inside a computation
// raises it; the run answers it as a failure with its reason, like a fault.
class AmountOverflow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises a fault for the run frame to answer.
[[noreturn]] void Raise(FaultKind kind, std::string reason, std::string detail = {});
// Raises a fault whose box the user has already seen.
[[noreturn]] void RaiseTold(FaultKind kind, std::string reason);
// Raises AmountOverflow: a figure that the fixed-point amount cannot hold.
[[noreturn]] void RaiseOverflow();
// The fault that the exception being handled stands for; called only inside a catch block.
Fault CaughtFault();

// The reason of a file that failed: the file as `what` names it ("the exchange file C:\\out.xml"),
// what could not be done with it, and ": " with the system's own why when it gave one. Every
// written file of the programs says its failure in these words.
std::string FileFailure(std::string_view what, std::string_view why,
                        std::string_view failed = "cannot be written");

// `cp932` in the encoding of the console the program was started from (the locale's character
// set; UTF-8 where the locale names none other than ASCII).
std::string ConsoleText(std::string_view cp932);
// `cp932` in `charset` (as iconv names it), a character the charset cannot hold written "?";
// UTF-8 for ASCII, an empty name or a charset iconv does not know.
std::string TextInCharset(std::string_view cp932, const std::string& charset);
// Why a run stopped, one line on standard error after the program's name, in the console's
// encoding: the message box says only that it failed. A text of several lines is joined into
// one. A standard error nobody reads any more loses the line and nothing else.
void Explain(std::string_view why);
// Writes `why` on standard error as Explain does, as a remark of a run that goes on: it is no
// reason of a failure.
void Say(std::string_view why);
// Shows a failure box (text CP932) owned by `owner` with the exclamation icon: a box of books
// refused for rows at fault offers the list of every row with a button that opens it.
void ShowFailureBox(HWND owner, const std::string& text, LPCSTR caption);
// How many reasons this process has explained; the frame gives a run that failed without one
// a reason of its own.
int ExplainedCount();

}  // namespace frame
