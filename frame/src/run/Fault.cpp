/*
 * Raises faults as exceptions, turns any caught exception back into a Fault, and tells reasons as
 * single lines on standard error in the console's character set. Explain counts every reason it
 * tells, so a run can see afterwards whether a failure was explained. Once the books break a
 * product rule, Explain tells that rule in place of the given reason. ShowFailureBox offers to
 * open the broken-rows list whenever one exists.
 */
#include "frame/run/Fault.h"

#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>
#include <utility>

#include "books/BookRules.h"
#include "win/mbcs.h"
#include "win/window.h"

namespace frame {
namespace {

// Number of Explain calls so far; ExplainedCount reads it.
int g_explained = 0;

// The character set the environment's locale names, read without changing the program's own
// locale.
std::string ConsoleCharset() {
    // The empty locale name takes LC_CTYPE from the environment, and the name is copied into a
    // string before freelocale, since the returned text belongs to that locale.
    locale_t console = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (console == static_cast<locale_t>(0)) return "";
    std::string name = nl_langinfo_l(CODESET, console);
    freelocale(console);
    return name;
}

// An unknown (empty) charset is treated like UTF-8.
bool IsUtf8OrAscii(const std::string& charset) {
    return charset.empty() || cp932::EqualsNoCase(charset, "UTF-8") ||
           cp932::EqualsNoCase(charset, "UTF8") || cp932::EqualsNoCase(charset, "ANSI_X3.4-1968") ||
           cp932::EqualsNoCase(charset, "ASCII");
}

}  // namespace

void Raise(FaultKind kind, std::string reason, std::string detail) {
    throw Fault{kind, std::move(reason), std::move(detail)};
}

void RaiseTold(FaultKind kind, std::string reason) {
    Fault fault{kind, std::move(reason)};
    fault.told = true;
    throw fault;
}

void RaiseOverflow() {
    throw AmountOverflow("a figure overflows the fixed-point amount");
}

// Must be called inside a catch handler, because it rethrows the exception being handled;
// bad_alloc has to be caught before std::exception, since it derives from it.
Fault CaughtFault() {
    try {
        throw;
    } catch (const Fault& fault) {
        return fault;
    } catch (const AmountOverflow& overflow) {
        return {FaultKind::Overflow, overflow.what()};
    } catch (const std::bad_alloc&) {
        return {FaultKind::Aggregation, "the memory ran out"};
    } catch (const std::exception& e) {
        return {FaultKind::Aggregation, e.what()};
    } catch (...) {
        return {FaultKind::Aggregation, "the run stopped on a failure of an unknown kind"};
    }
}

// For example, ("cannot open", "no space left", "out.xml") gives "cannot open out.xml: no space
// left", and an empty why drops the colon part.
std::string FileFailure(std::string_view what, std::string_view why, std::string_view failed) {
    std::string reason(what);
    reason += ' ';
    reason += failed;
    if (!why.empty()) {
        reason += ": ";
        reason += why;
    }
    return reason;
}

std::string TextInCharset(std::string_view cp932, const std::string& charset) {
    if (IsUtf8OrAscii(charset)) return cp932::ToUtf8(cp932);
    // When the text cannot be converted to the named charset, UTF-8 is written instead.
    return cp932::ToCharset(cp932, charset).value_or(cp932::ToUtf8(cp932));
}

std::string ConsoleText(std::string_view cp932) {
    return TextInCharset(cp932, ConsoleCharset());
}

void Explain(std::string_view why) {
    // Once the books were found to break a rule of the product, whatever failed after it failed
    // for it: the run names that rule, never a cause of its own that would send the user
    // elsewhere.
    const std::string& broken = books::FirstBrokenRule();
    std::string told;
    if (!broken.empty()) {
        told = "the books break a rule of the product: " + cp932::FromUtf8(broken);
        why = told;
    }
    Say(why);
    ++g_explained;
}

void Say(std::string_view why) {
    // A box's text breaks its lines; standard error keeps one line per reason.
    std::string oneLine;
    // Each run of CR and LF becomes one space, and a break at the very end is dropped: "a\r\nb\n"
    // gives "a b".
    for (std::size_t i = 0; i < why.size(); ++i) {
        if (why[i] != '\n' && why[i] != '\r') {
            oneLine += why[i];
        } else if (!oneLine.empty() && oneLine.back() != ' ' && i + 1 < why.size()) {
            oneLine += ' ';
        }
    }
    const std::string line =
        std::string(program_invocation_short_name) + ": " + ConsoleText(oneLine) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

int ExplainedCount() {
    return g_explained;
}

void ShowFailureBox(HWND owner, const std::string& text, LPCSTR caption) {
    const std::string list = books::BrokenRowsListFile();
    if (list.empty()) {
        ::MessageBoxA(owner, text.c_str(), caption, MB_ICONEXCLAMATION);
    } else {
        win::MessageBoxOfferingFile(owner, text.c_str(), caption, MB_ICONEXCLAMATION,
                                    {list, "一覧を開く(&O)"});
    }
}

}  // namespace frame
