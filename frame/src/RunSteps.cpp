#include "frame/RunSteps.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "frame/Texts.h"
#include "win/mbcs.h"
#include "win/winsys.h"

namespace frame {

const char* const kOutputFailedMessage =
    "XMLファイルの出力に失敗しました。\n\nアプリケーションを終了します。";
const char* const kPastResultsMessage =
    "過去実績データは、連携の対象として使用できません。\n\nアプリケーションを終了します。";

namespace {

// The character set the environment's locale names, read without changing the program's own
// locale.
std::string ConsoleCharset() {
    locale_t console = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (console == static_cast<locale_t>(0)) return "";
    std::string name = nl_langinfo_l(CODESET, console);
    freelocale(console);
    return name;
}

bool IsUtf8OrAscii(const std::string& charset) {
    return charset.empty() || cp932::EqualsNoCase(charset, "UTF-8") ||
           cp932::EqualsNoCase(charset, "UTF8") || cp932::EqualsNoCase(charset, "ANSI_X3.4-1968") ||
           cp932::EqualsNoCase(charset, "ASCII");
}

}  // namespace

std::string TextInCharset(std::string_view cp932, const std::string& charset) {
    if (IsUtf8OrAscii(charset)) return cp932::ToUtf8(cp932);
    return cp932::ToCharset(cp932, charset).value_or(cp932::ToUtf8(cp932));
}

std::string ConsoleText(std::string_view cp932) {
    return TextInCharset(cp932, ConsoleCharset());
}

void Explain(std::string_view why) {
    const std::string line =
        std::string(program_invocation_short_name) + ": " + ConsoleText(why) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

bool FindSelectedDataSet(StDATAINFO& data, ClSetData*& sets, const DataSetPolicy& policy,
                         LinkRunState& run, bool* found) {
    bool walkFailed = false;
    const bool isThere = FindSelectedDataSet(&data, sets, &walkFailed) == TRUE;
    if (found) *found = isThere;
    return ApplyDataSetPolicy(policy, walkFailed, isThere, run);
}

bool ApplyDataSetPolicy(const DataSetPolicy& policy, bool walkFailed, bool found,
                        LinkRunState& run) {
    if (walkFailed) {
        Explain("the data sets cannot be read");
        if (policy.unreadableBox) {
            ::MessageBoxA(policy.boxOwnedByCaller ? run.caller.window : nullptr, run.failureMessage,
                          run.formName, MB_ICONEXCLAMATION);
        }
        if (!policy.unreadableGoesOn) {
            run.result = kResultError;
            return false;
        }
    }
    if (!found && policy.missingStops) {
        run.result = kResultError;
        return false;
    }
    return true;
}

bool DialogGoesOn(INT_PTR answer, INT_PTR execute, LinkRunState& run) {
    if (answer == execute) return true;
    if (answer == -1) {
        Explain("the conditions dialog cannot be created");
        run.result = kResultError;
    } else {
        run.result = kResultCancelled;
    }
    return false;
}

ProgressScope::ProgressScope(ClIndicator& indicator, LinkRunState& run, bool parentToCaller)
    : m_indicator(indicator), m_run(run) {
    if (!m_indicator.m_hWnd) m_indicator.Create(nullptr);
    if (parentToCaller && run.callerWnd) ::SetParent(m_indicator.m_hWnd, run.caller.window);
    m_indicator.ShowWindow(SW_SHOW);
    m_wait.emplace();
    m_indicator.InitProgress();
}

ProgressScope::~ProgressScope() {
    Close();
}

BOOL ProgressScope::Fail(const char* text) {
    m_indicator.MessageBox(text ? text : m_run.failureMessage, m_run.formName, MB_ICONEXCLAMATION);
    Close();
    m_run.result = kResultError;
    return FALSE;
}

void ProgressScope::Close() {
    if (!m_open) return;
    m_open = false;
    m_indicator.Close();
    m_wait->Restore();
    m_wait.reset();
}

}  // namespace frame
