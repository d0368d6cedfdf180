// The consolidated-tax program's conditions dialog, driven through the script host: no ledger
// check box, the month, introduction-month and path checks in their order with their messages,
// and the settings line of four values.
#include <cstdlib>

#include "app_support.h"
#include "classlib/classlib.h"
#include "frame/conditions/MonthChecks.h"
#include "frame/conditions/OutputPathChecks.h"
#include "link_test/DialogProbe.h"
#include "statements/BuildConstants.h"
#include "statements/ConditionEntry.h"

namespace {

using namespace statements_test;
using statements::ClConditionEntry;

struct Outcome {
    INT_PTR result = 0;
    std::vector<std::string> transcript;
    int focusAtCancel = 0;
    bool hasLedgerControl = true;
    std::string start, end, path;  // CP932
    short statement = 0;
    int ledger = -1;
};

using ProbeEntry = link_test::ProbeEntry<ClConditionEntry>;

class ConsolidatedDialog : public ConnectedHome {
protected:
    static void SetUpTestSuite() {
        OpenHome("demo-corp");
        ClConditionEntry::RegisterResource(statements::kBuildQP58.ledgerChoice);
    }
    static void TearDownTestSuite() {
        CloseHome();
        // The other dialog tests of this binary expect the template with the ledger check box.
        ClConditionEntry::RegisterResource();
    }
    void SetUp() override {
        ConnectedHome::SetUp();
        if (HasFatalFailure()) return;
        fs::remove(Settings());
    }

    static fs::path Settings() { return s_home->settings() / "Qp58Test.env"; }

    // The dialog of an April-to-March corporation in the Companies-Act form with introduction
    // month `intro`; `save` is called on it after DoModal.
    Outcome Run(const std::string& script, short intro = 1,
                const std::function<void(ClConditionEntry&)>& save = nullptr) {
        Outcome out;
        out.transcript = PlayHere(script, [&] {
            ProbeEntry dialog(nullptr, "Qp58Test.env", statements::kBuildQP58.ledgerChoice);
            frame::ConditionFacts facts;
            facts.owner = {"demo-corp", 1, 0, "{00}"};
            facts.data.periodStart = 20240401;
            facts.data.periodEnd = 20250331;
            facts.data.introMonth = intro;
            facts.data.companiesAct = 1;
            dialog.TakeFacts(facts);
            out.result = dialog.DoModal();
            out.focusAtCancel = dialog.atCancel.focus;
            out.hasLedgerControl = dialog.atInit.Has(statements::IDC_LEDGER);
            out.start = dialog.m_strStartMonth.str();
            out.end = dialog.m_strEndMonth.str();
            out.path = dialog.m_strOutputPath.str();
            out.statement = dialog.GetConditions().statement;
            out.ledger = dialog.GetConditions().ledger;
            if (save) save(dialog);
        });
        return out;
    }
};

const std::string kCancelLine = Box("information", "ok", statements::kCancelNotice, "ok");

TEST_F(ConsolidatedDialog, HasNoLedgerCheckBoxAndCloserButtons) {
    const classlib::DialogTemplate* dialog = classlib::FindDialog(statements::IDD_CONDITION_ENTRY);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->cx, 282);
    EXPECT_EQ(dialog->cy, 162);
    for (const classlib::DialogItem& item : dialog->items) {
        EXPECT_NE(item.id, statements::IDC_LEDGER);
        // Nothing reaches past the dialog's bottom edge.
        EXPECT_LE(item.y + item.cy, dialog->cy) << item.id;
    }

    Outcome out = Run("click 1020\nset 1015 " + Path("a.xml") + "\nkey F12\n");
    EXPECT_FALSE(out.hasLedgerControl);
    EXPECT_EQ(out.result, statements::kExecuteResult);
    EXPECT_EQ(out.statement, 2);
    EXPECT_EQ(out.ledger, 0);

    // Enter on a statement radio runs the execute action with its checks.
    Outcome radio = Run("set 1016 13\nkey ENTER 1019\nclose\n");
    EXPECT_EQ(radio.transcript.front(), Box("exclamation", "ok", frame::kMonthRangeMessage, "ok"));
    EXPECT_EQ(radio.focusAtCancel, statements::IDC_START_MONTH);
}

TEST_F(ConsolidatedDialog, MonthIntroductionAndPathChecksInTheirOrder) {
    std::ofstream(m_work / "exists.xml") << "old";
    struct Case {
        int start, end;
        short intro;
        std::string path;
        const char* message;  // the first and only check that fails; null: the dialog executes
        int focus;
    };
    const Case cases[] = {
        // A wrong month is reported before the path is looked at.
        {13, 3, 1, Path("a*b.xml"), frame::kMonthRangeMessage, 1016},
        {4, 13, 1, Path("a*b.xml"), frame::kMonthRangeMessage, 1000},
        {3, 4, 1, Path("a*b.xml"), frame::kMonthRangeMessage, 1000},
        // The introduction month holds the end month only, before the path.
        {4, 6, 4, Path("a*b.xml"), frame::kIntroductionMessage, 1000},
        {4, 7, 4, Path("a*b.xml"), frame::kPathCharsMessage, 1015},
        {4, 3, 1, "1:\\a.xml", frame::kDriveMessage, 1015},
        {4, 3, 1, Path("") + "\\", frame::kNoFileNameMessage, 1015},
        {4, 3, 1, Path("new.xml"), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) + " " + c.path);
        Outcome out = Run("set 1016 " + std::to_string(c.start) + "\nset 1000 " +
                              std::to_string(c.end) + "\nset 1015 " + c.path + "\nkey F12\nclose\n",
                          c.intro);
        if (c.message == nullptr) {
            EXPECT_EQ(out.result, statements::kExecuteResult);
            EXPECT_TRUE(out.transcript.empty());
        } else {
            EXPECT_EQ(out.result, statements::kCancelResult);
            EXPECT_EQ(out.transcript, (std::vector<std::string>{
                                          Box("exclamation", "ok", c.message, "ok"), kCancelLine}));
            EXPECT_EQ(out.focusAtCancel, c.focus);
        }
    }
    // The last check asks before overwriting.
    Outcome exists = Run("set 1015 " + Path("exists.xml") + "\nkey F12\nanswer no\nclose\n");
    EXPECT_EQ(exists.transcript.front(), Box("question", "yesno", frame::kOverwriteQuestion, "no"));
    EXPECT_EQ(exists.focusAtCancel, statements::IDC_OUTPUT_PATH);
}

TEST_F(ConsolidatedDialog, SettingsLineOfFourValues) {
    const std::string path = Drive(m_work / "last.xml");
    const std::string before =
        "xdemo-corp/1/{00}:5/6/1/Z:\\other.xml\n"
        "demo-corp/1/{00}:10/3/2/" +
        path +
        "\n"
        "demo-corp/1/{01}:4/3/1/Z:\\old.xml\n";
    std::ofstream(Settings(), std::ios::binary) << before;
    // The line is read whole; saving without a path keeps the one read at start, with the
    // months and statement of this run, as the file's last line.
    Outcome out = Run("set 1016 11\nclick 1019\nkey F12\nanswer yes\n", 1, [](ClConditionEntry& d) {
        EXPECT_EQ(d.SaveLastCondition(
                      {.startMonth = 11, .endMonth = 3, .statement = 1, .ledger = 0, .path = ""},
                      nullptr),
                  1);
    });
    EXPECT_EQ(out.result, statements::kExecuteResult);
    EXPECT_EQ(out.end, "3");
    EXPECT_EQ(out.path, path);
    EXPECT_EQ(ReadFile(Settings()),
              "xdemo-corp/1/{00}:5/6/1/Z:\\other.xml\n"
              "demo-corp/1/{01}:4/3/1/Z:\\old.xml\n"
              "demo-corp/1/{00}:11/3/1/" +
                  path + "\n");

    // Members' equity comes back checked; a path given stores that path.
    std::ofstream(Settings(), std::ios::binary) << "demo-corp/1/{00}:10/3/2/" << path << "\n";
    Outcome members =
        Run("set 1015 " + Path("next.xml") + "\nkey F12\n", 1, [](ClConditionEntry& d) {
            EXPECT_EQ(
                d.SaveLastCondition(
                    {.startMonth = 10, .endMonth = 3, .statement = 2, .ledger = 1, .path = ""},
                    "Z:\\next.xml"),
                1);
        });
    EXPECT_EQ(members.statement, 2);
    EXPECT_EQ(members.start, "10");
    EXPECT_EQ(ReadFile(Settings()), "demo-corp/1/{00}:10/3/2/Z:\\next.xml\n");
}

}  // namespace
