// The conditions dialog driven through the script host: first-run defaults, the to-month check
// for three kinds of fiscal year, the Enter chain with and without a fixed path, the settings
// line read at start, and the refusal of past-results data.
#include <cstdlib>

#include "breakdown_statement/ConditionEntry.h"
#include "classlib/classlib.h"
#include "frame/conditions/MonthChecks.h"
#include "frame/conditions/OutputPathChecks.h"
#include "link_test/AppSupport.h"
#include "link_test/DialogProbe.h"

namespace {

using namespace link_test;
using breakdown_statement::ClConditionEntry;

std::string Box(const char* icon, const char* buttons, const std::string& cp932Text,
                const char* answer) {
    return MsgBoxLine(U8(u8"科目内訳書"), icon, buttons, cp932Text, answer);
}

const std::string kCancelLine = Box("information", "ok", breakdown_statement::kCancelNotice, "ok");
const std::string kRangeLine = Box("exclamation", "ok", frame::kMonthRangeMessage, "ok");

using ProbeEntry = link_test::ProbeEntry<ClConditionEntry>;

struct Outcome {
    INT_PTR result = 0;
    std::vector<std::string> transcript;
    int focusAtCancel = 0;
    bool wholeTextSelected = false;
    std::string from, to, path;  // CP932
    short taxIncluded = 0;
};

struct Period {
    long start, end;
};
constexpr Period kAprilToMarch{20240401, 20250331};

class ConditionsDialog : public ConnectedHome {
protected:
    static void SetUpTestSuite() {
        OpenHome("demo-corp");
        ClConditionEntry::RegisterResource();
    }
    static void TearDownTestSuite() { CloseHome(); }
    void SetUp() override {
        ConnectedHome::SetUp();
        if (HasFatalFailure()) return;
        fs::remove(s_home->settings() / breakdown_statement::kSettingsFile);
    }

    static void Fill(ClConditionEntry& dialog, const Period& period,
                     const std::function<void(frame::ConditionFacts&)>& setup = nullptr) {
        frame::ConditionFacts facts;
        facts.owner = {"demo-corp", 1, 0, "{00}"};
        facts.data = Selected();
        facts.data.periodStart = period.start;
        facts.data.periodEnd = period.end;
        if (setup) setup(facts);
        dialog.TakeFacts(facts);
    }

    Outcome Run(const std::string& script, const Period& period = kAprilToMarch,
                const std::function<void(frame::ConditionFacts&)>& setup = nullptr) {
        Outcome out;
        out.transcript = PlayHere(script, [&] {
            ProbeEntry dialog;
            Fill(dialog, period, setup);
            out.result = dialog.DoModal();
            out.focusAtCancel = dialog.atCancel.focus;
            out.wholeTextSelected = dialog.atCancel.wholeTextSelected;
            out.from = dialog.m_strFromMonth.str();
            out.to = dialog.m_strToMonth.str();
            out.path = dialog.m_strOutputPath.str();
            out.taxIncluded = dialog.m_nTaxIncluded;
        });
        return out;
    }

    // Stores a settings line as the run does after a written file.
    static void Store(short tax, short to, const char* path) {
        ClConditionEntry dialog;
        Fill(dialog, kAprilToMarch);
        ASSERT_EQ(dialog.SaveLastCondition(
                      {.taxIncluded = tax, .toMonth = to, .fromMonth = 4, .path = ""}, path),
                  1);
    }
};

TEST_F(ConditionsDialog, FirstRunDefaults) {
    Outcome out = Run("key F12\nclose\n");
    EXPECT_EQ(out.result, breakdown_statement::kCancelResult);
    EXPECT_EQ(out.from, "4");
    EXPECT_EQ(out.to, "3");
    // The demo corporation keeps its books without tax.
    EXPECT_EQ(out.taxIncluded, 0);
    EXPECT_EQ(out.path, frame::DefaultOutputPath().str());
    EXPECT_TRUE(out.path.ends_with("\\*.xml")) << out.path;
    // The default path names no file: the character check refuses it.
    ASSERT_EQ(out.transcript.size(), 2u);
    EXPECT_EQ(out.transcript[0], Box("exclamation", "ok", frame::kPathCharsMessage, "ok"));
    EXPECT_EQ(out.transcript[1], kCancelLine);
    EXPECT_EQ(out.focusAtCancel, breakdown_statement::IDC_OUTPUT_PATH);
}

TEST_F(ConditionsDialog, ToMonthsOfThreeKindsOfFiscalYear) {
    struct Case {
        Period period;
        std::vector<const char*> accepted, refused;
        std::string refusal;  // a short year's names the months it has
    };
    const Case cases[] = {
        {kAprilToMarch,
         {"4", "5", "6", "7", "8", "9", "10", "11", "12", "1", "2", "3"},
         {"0", "13", ""},
         kRangeLine},
        {{20241001, 20250331},
         {"10", "11", "12", "1", "2", "3"},
         {"4", "5", "6", "7", "8", "9"},
         Box("exclamation", "ok",
             std::string(frame::kMonthRangeMessage) +
                 "\n\nこの会計年度の月は、10 月から翌年 3 月までです。",
             "ok")},
        {{20240101, 20241231},
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
         {"0", "13"},
         kRangeLine},
    };
    const std::string path = "set 1015 " + Path("out.xml") + "\n";
    for (const Case& c : cases) {
        for (const char* to : c.accepted) {
            Outcome out = Run(path + "set 1000 " + to + "\nkey F12\n", c.period);
            EXPECT_EQ(out.result, breakdown_statement::kExecuteResult)
                << c.period.start << " " << to;
            EXPECT_TRUE(out.transcript.empty()) << to;
            EXPECT_EQ(out.to, to);
        }
        for (const char* to : c.refused) {
            Outcome out = Run(path + "set 1000 " + to + "\nkey F12\nclose\n", c.period);
            EXPECT_EQ(out.result, breakdown_statement::kCancelResult)
                << c.period.start << " " << to;
            EXPECT_EQ(out.transcript, (std::vector<std::string>{c.refusal, kCancelLine})) << to;
            EXPECT_EQ(out.focusAtCancel, breakdown_statement::IDC_TO_MONTH) << to;
            EXPECT_TRUE(out.wholeTextSelected) << to;
        }
    }
}

TEST_F(ConditionsDialog, EnterChainWithAndWithoutAFixedPath) {
    // To month -> tax box -> path -> browse; Enter on browse opens the file dialog, whose end
    // focuses execute; Enter there executes.
    Outcome chain = Run("key ENTER 1000\nkey ENTER\nkey ENTER\nkey ENTER\nfile " + Path("k.xml") +
                        "\nkey ENTER\n");
    EXPECT_EQ(chain.result, breakdown_statement::kExecuteResult);
    EXPECT_EQ(chain.path, Drive(m_work / "k.xml"));

    // Each step on its own, seen from where a cancel finds the focus.
    const std::pair<const char*, int> steps[] = {
        {"key ENTER 1000\n", breakdown_statement::IDC_TAX_INCLUDED},
        {"key ENTER 1004\n", breakdown_statement::IDC_OUTPUT_PATH},
        {"key ENTER 1015\n", breakdown_statement::IDC_BROWSE},
        // With a modifier held Enter is the dialog's own: it asks for the execute action.
        {"set 1000 13\nkey ENTER 1000 shift\nanswer ok\n", breakdown_statement::IDC_TO_MONTH},
    };
    for (const auto& [script, focus] : steps) {
        Outcome out = Run(std::string(script) + "close\n");
        EXPECT_EQ(out.result, breakdown_statement::kCancelResult) << script;
        EXPECT_EQ(out.focusAtCancel, focus) << script;
    }

    // A caller's path: path and browse disabled, Enter on the box goes straight to execute, and
    // an existing file is overwritten without a question.
    std::ofstream(m_work / "fixed.xml") << "old";
    auto fixed = [&](frame::ConditionFacts& facts) {
        facts.fixedPath = Drive(m_work / "fixed.xml");
    };
    Outcome step = Run("key ENTER 1000\nkey ENTER\nclose\n", kAprilToMarch, fixed);
    EXPECT_EQ(step.focusAtCancel, breakdown_statement::IDC_EXECUTE);
    Outcome run = Run("key ENTER 1000\nkey ENTER\nkey ENTER\n", kAprilToMarch, fixed);
    EXPECT_EQ(run.result, breakdown_statement::kExecuteResult);
    EXPECT_TRUE(run.transcript.empty());
    EXPECT_EQ(run.path, Drive(m_work / "fixed.xml"));
}

TEST_F(ConditionsDialog, SettingsLineRoundTrip) {
    const std::string kept = Drive(m_work / "kept.xml");
    Store(1, 9, kept.c_str());
    Outcome out = Run("close\n");
    EXPECT_EQ(out.to, "9");
    EXPECT_EQ(out.taxIncluded, 1);
    EXPECT_EQ(out.path, kept);
    std::vector<std::string> lines =
        ReadLines(s_home->settings() / breakdown_statement::kSettingsFile);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "demo-corp/1/{00}:1/9/" + kept);

    // Without a path the line keeps the one read at start; the box toggles the flag stored.
    fs::path transcript = m_work / "t.txt";
    Play("click 1004\nclose\n", transcript, [&] {
        ClConditionEntry dialog;
        Fill(dialog, kAprilToMarch);
        dialog.DoModal();
        EXPECT_EQ(dialog.m_nTaxIncluded, 0);
        EXPECT_EQ(
            dialog.SaveLastCondition(
                {.taxIncluded = dialog.m_nTaxIncluded, .toMonth = 5, .fromMonth = 4, .path = ""},
                nullptr),
            1);
    });
    lines = ReadLines(s_home->settings() / breakdown_statement::kSettingsFile);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "demo-corp/1/{00}:0/5/" + kept);

    // A line stored after a caller's run without an earlier line holds no path: the default
    // path is offered, and stored again as none. A flag outside 0..1 reads as the books' choice.
    std::ofstream(s_home->settings() / breakdown_statement::kSettingsFile)
        << "demo-corp/1/{00}:7/11/\n";
    Outcome empty = Run("close\n");
    EXPECT_EQ(empty.to, "11");
    EXPECT_EQ(empty.taxIncluded, 0);
    EXPECT_EQ(empty.path, frame::DefaultOutputPath().str());
    Play("close\n", transcript, [&] {
        ClConditionEntry dialog;
        Fill(dialog, kAprilToMarch);
        dialog.DoModal();
        EXPECT_EQ(dialog.SaveLastCondition(
                      {.taxIncluded = 0, .toMonth = 11, .fromMonth = 4, .path = ""}, nullptr),
                  1);
    });
    EXPECT_EQ(ReadLines(s_home->settings() / breakdown_statement::kSettingsFile),
              std::vector<std::string>{"demo-corp/1/{00}:0/11/"});
}

TEST_F(ConditionsDialog, PastResultsAreRefusedBeforeTheDialogShows) {
    Outcome out = Run("", kAprilToMarch, [](frame::ConditionFacts& f) { f.pastResults = true; });
    EXPECT_EQ(out.result, breakdown_statement::kCancelResult);
    EXPECT_EQ(out.transcript,
              (std::vector<std::string>{
                  Box("exclamation", "ok", breakdown_statement::kPastResultsMessage, "ok")}));
}

TEST_F(ConditionsDialog, CancelInEveryWay) {
    for (const char* script : {"key ESC\n", "close\n", "click 1003\n", "key ENTER 1003\n"}) {
        Outcome out = Run(script);
        EXPECT_EQ(out.result, breakdown_statement::kCancelResult) << script;
        EXPECT_EQ(out.transcript, std::vector<std::string>{kCancelLine}) << script;
    }
}

}  // namespace
