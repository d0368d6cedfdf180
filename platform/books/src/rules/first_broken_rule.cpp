// The first rule the books were found to break in a run, apart from the rules themselves: the run
// frame asks for it when it explains a failure and shows its box, and needs nothing else of the
// books for that.
#include <mutex>
#include <string>

#include "books/BookRules.h"
#include "win/mbcs.h"

namespace books {

namespace {

std::mutex g_mutex;
std::string g_firstBroken;

}  // namespace

void NoteBrokenRule(const std::string& reason) {
    std::lock_guard lock(g_mutex);
    if (g_firstBroken.empty()) g_firstBroken = reason;
}

void ForgetFirstBrokenRule() {
    std::lock_guard lock(g_mutex);
    g_firstBroken.clear();
}

const std::string& FirstBrokenRule() {
    std::lock_guard lock(g_mutex);
    return g_firstBroken;
}

std::string BrokenRuleForBox() {
    std::string rule;
    {
        std::lock_guard lock(g_mutex);
        rule = g_firstBroken;
    }
    if (rule.empty()) return rule;
    return "\n\n" + cp932::FromUtf8(rule) +
           "\n\n規則に反する行の一覧は、標準エラー出力にあります。";
}

}  // namespace books
