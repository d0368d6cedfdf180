// The income-tax conditions dialog driven through the script host: the radios and the dialog's
// size by business kind, the last income kind and path read at start, the keys, the path checks
// with this dialog's rules, a fixed path, the agricultural kind of white-form data, cancel and
// past-results data, and the settings line beside other users' lines.
#include <map>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "classlib/classlib.h"
#include "frame/conditions/OutputPathChecks.h"
#include "frame/settings/SettingsLine.h"
#include "income_tax/ConditionEntry.h"
#include "link_test/AppSupport.h"
#include "link_test/DialogProbe.h"

namespace {

using namespace link_test;
using namespace income_tax;

// The four income-kind radios, in the order handed to Snapshot::Checked; the tests compare its
// answer with a single radio id.
const int kRadios[] = {IDC_BUSINESS, IDC_OTHER, IDC_REAL_ESTATE, IDC_AGRICULTURE};
// Builds the transcript line expected from a message box under the dialog's caption, with the
// given icon and CP932 text, so tests can compare whole transcripts entry by entry.
std::string Box(const char* icon, const std::string& cp932Text) {
    return MsgBoxLine(U8(u8"所得税"), icon, "ok", cp932Text, "ok");
}

using ProbeEntry = link_test::ProbeEntry<ClConditionEntry>;

// What one Run observes: the DoModal result, the message boxes the script met, the control
// snapshots taken at init and at cancel, and the kind and path fields as they stood after the
// dialog closed.
struct Outcome {
    INT_PTR result = 0;
    std::vector<std::string> transcript;
    Snapshot atInit, atCancel;
    short kind = 0;
    std::string path;  // UTF-8
};

// Opens the demo home once per suite; each test then begins with no settings file, so no last
// condition is restored unless the test writes one.
class IncomeConditions : public ConnectedHome {
protected:
    static void SetUpTestSuite() {
        OpenHome("demo-blue");
        // Registered once for the suite, before any test builds a dialog.
        ClConditionEntry::RegisterResource();
    }
    static void TearDownTestSuite() { CloseHome(); }
    void SetUp() override {
        ConnectedHome::SetUp();
        if (HasFatalFailure()) return;
        // Without this a line saved by an earlier test would change the radio and path the next
        // test sees at init.
        fs::remove(SettingsFile());
    }

    static fs::path SettingsFile() { return s_home->settings() / "Quorvin24ToQb52.env"; }

    // The owner here must match the key at the head of the settings lines the tests expect
    // ("demo-blue/2/{ID}"); changing it changes which line counts as this user's.
    void Fill(ClConditionEntry& dialog) const {
        frame::ConditionFacts facts;
        facts.owner = {"demo-blue", 2, 2, "{ID}"};
        facts.data.businessKind = static_cast<BYTE>(m_businessKind);
        facts.data.form = static_cast<BYTE>(m_form);
        facts.pastResults = m_pastResults != 0;
        facts.company = Cp(u8" 山田 太郎");
        // fixedPath is set only when a test points m_fixed at a string that outlives the run.
        if (m_fixed) facts.fixedPath = m_fixed;
        dialog.TakeFacts(facts);
    }

    // The dialog is built, shown and read inside the played callback, so every field is copied out
    // while the dialog still exists; the transcript is what PlayHere recorded meanwhile.
    Outcome Run(int businessKind, const std::string& script) {
        m_businessKind = businessKind;
        Outcome out;
        out.transcript = PlayHere(script, [&] {
            ProbeEntry dialog(nullptr);
            Fill(dialog);
            out.result = dialog.DoModal();
            out.atInit = dialog.atInit;
            out.atCancel = dialog.atCancel;
            out.kind = dialog.m_nIncomeKind;
            // The path is converted from CP932 to UTF-8 so it compares directly with Path(...).
            out.path = cp932::ToUtf8(dialog.m_strOutputPath.view());
        });
        return out;
    }

    // Writes a settings line through a dialog that is never shown, with the same facts as Run, so
    // the next Run reads this very line.
    void Store(short kind, const std::string& path) {
        ClConditionEntry entry(nullptr);
        Fill(entry);
        ASSERT_EQ(entry.SaveLastCondition({.incomeKind = kind, .path = path}, path.c_str()), 1);
    }

    // Defaults for every test: business kind 6, form 3, no past results, no fixed path; gtest
    // builds a fresh fixture per test, so changes do not carry over.
    int m_businessKind = 6;
    int m_form = 3;
    int m_pastResults = 0;
    const char* m_fixed = nullptr;
};

// Every cancelled run ends its transcript with this notice.
const std::string kCancelLine = Box("information", kCancelNotice);

// Kinds 1 to 6 each get a row; 0 and 9 lie outside that range and are expected to look like kind
// 3.
TEST_F(IncomeConditions, BusinessKindTable) {
    struct Case {
        int kind;
        std::vector<int> disabled;
        int checked;
        bool agriculture;
    };
    const Case cases[] = {
        {1, {IDC_REAL_ESTATE}, IDC_BUSINESS, false},
        {2, {IDC_BUSINESS, IDC_OTHER}, IDC_REAL_ESTATE, false},
        {3, {}, IDC_BUSINESS, false},
        {4, {IDC_REAL_ESTATE}, IDC_BUSINESS, true},
        {5, {IDC_BUSINESS, IDC_OTHER}, IDC_REAL_ESTATE, true},
        {6, {}, IDC_BUSINESS, true},
        {0, {}, IDC_BUSINESS, false},
        {9, {}, IDC_BUSINESS, false},
    };
    // Kind 6 offers every radio, so its layout is the reference; d, the spacing between the first
    // two radios, is how far things move when the agriculture radio is hidden.
    const Snapshot full = Run(6, "key ESC\n").atInit;
    const int d = full.controls.at(IDC_OTHER).rect.top - full.controls.at(IDC_BUSINESS).rect.top;
    ASSERT_GT(d, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Outcome run = Run(c.kind, "key ESC\n");
        EXPECT_EQ(run.result, IDC_CANCEL);
        const Snapshot& s = run.atInit;
        for (int id : {IDC_BUSINESS, IDC_OTHER, IDC_REAL_ESTATE}) {
            const bool off =
                std::find(c.disabled.begin(), c.disabled.end(), id) != c.disabled.end();
            EXPECT_EQ(s.controls.at(id).enabled, !off) << id;
        }
        EXPECT_EQ(s.Checked(kRadios), c.checked);
        EXPECT_EQ(s.controls.at(IDC_AGRICULTURE).visible, c.agriculture);
        EXPECT_EQ(s.controls.at(IDC_AGRICULTURE).enabled, c.agriculture);
        // For example, with d = 20, kind 1 shrinks the dialog by 20, lifts the category group's
        // bottom by 20 while its top stays put, and moves each output control up 20.
        const int up = c.agriculture ? 0 : d;
        EXPECT_EQ(s.height, full.height - up);
        EXPECT_EQ(s.controls.at(IDC_CATEGORY_GROUP).rect.top,
                  full.controls.at(IDC_CATEGORY_GROUP).rect.top);
        EXPECT_EQ(s.controls.at(IDC_CATEGORY_GROUP).rect.bottom,
                  full.controls.at(IDC_CATEGORY_GROUP).rect.bottom - up);
        for (int id : {IDC_OUTPUT_GROUP, IDC_OUTPUT_PATH, IDC_BROWSE, IDC_EXECUTE, IDC_CANCEL}) {
            EXPECT_EQ(s.controls.at(id).rect.top, full.controls.at(id).rect.top - up) << id;
        }
    }
    EXPECT_EQ(full.controls.at(1004).text, U8(u8" 山田 太郎"));
    EXPECT_EQ(full.controls.at(1008).text, U8(u8"なし"));
    // No settings line: the default output folder and "*.xml".
    EXPECT_EQ(full.controls.at(IDC_OUTPUT_PATH).text,
              cp932::ToUtf8(frame::DefaultOutputPath().view()));
}

// A stored kind is restored only onto a radio that is shown and enabled; otherwise the business
// kind's default is checked, as with kind 2 storing 1 or any kind storing 7.
TEST_F(IncomeConditions, SavedKindRestoredOnlyOntoAnOfferedRadio) {
    struct Case {
        int businessKind;
        short stored;
        int checked;
    };
    const Case cases[] = {
        {3, 4, IDC_BUSINESS},  // agriculture is not kept
        {1, 2, IDC_OTHER},       {6, 3, IDC_REAL_ESTATE},
        {2, 1, IDC_REAL_ESTATE},  // the business radio is disabled
        {0, 4, IDC_BUSINESS},     // never onto the hidden agriculture radio
        {6, 4, IDC_AGRICULTURE}, {6, 7, IDC_BUSINESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.businessKind) + "/" + std::to_string(c.stored));
        fs::remove(SettingsFile());
        Store(c.stored, Drive(m_work / "last.xml"));
        Outcome run = Run(c.businessKind, "key ESC\n");
        EXPECT_EQ(run.atInit.Checked(kRadios), c.checked);
        EXPECT_EQ(run.atInit.controls.at(IDC_OUTPUT_PATH).text, Path("last.xml"));
    }

    // A line written by hand: "0/0/3/C:\out\a.xml" restores kind 3 and the path.
    std::ofstream(SettingsFile()) << "demo-blue/2/{ID}:0/0/3/C:\\out\\a.xml\n";
    Outcome run = Run(6, "key ESC\n");
    EXPECT_EQ(run.atInit.Checked(kRadios), IDC_REAL_ESTATE);
    EXPECT_EQ(run.atInit.controls.at(IDC_OUTPUT_PATH).text, "C:\\out\\a.xml");
}

// Saving replaces only the line whose key matches this owner and puts it last; other owners' lines
// and the demo-blue/3 line keep their order.
TEST_F(IncomeConditions, SettingsLineKeepsOtherUsersLines) {
    std::ofstream(SettingsFile()) << "someone/2/{ID}:0/0/2/Z:\\theirs.xml\n"
                                  << "demo-blue/2/{ID}:0/0/1/Z:\\old.xml\n"
                                  << "demo-blue/3/{ID}:0/0/4/Z:\\other.xml\n";
    Store(3, "Z:\\a/b\\new.xml");
    EXPECT_EQ(ReadLines(SettingsFile()),
              (std::vector<std::string>{"someone/2/{ID}:0/0/2/Z:\\theirs.xml",
                                        "demo-blue/3/{ID}:0/0/4/Z:\\other.xml",
                                        "demo-blue/2/{ID}:0/0/3/Z:\\a/b\\new.xml"}));
    ClConditionEntry entry(nullptr);
    Fill(entry);
    Conditions read;
    ASSERT_EQ(entry.LoadLastCondition(&read), 1);
    EXPECT_EQ(read.incomeKind, 3);
    EXPECT_EQ(read.path, "Z:\\a/b\\new.xml");

    // The two leading numbers are never read back: a line that holds others is stored with 0.
    std::ofstream(SettingsFile()) << "demo-blue/2/{ID}:5/6/2/Z:\\hand.xml\n";
    ClConditionEntry again(nullptr);
    Fill(again);
    ASSERT_EQ(again.LoadLastCondition(&read), 1);
    EXPECT_EQ(read.incomeKind, 2);
    // With a null second argument the path written is the one inside read.
    ASSERT_EQ(again.SaveLastCondition(read, nullptr), 1);
    EXPECT_EQ(ReadLines(SettingsFile()),
              std::vector<std::string>{"demo-blue/2/{ID}:0/0/2/Z:\\hand.xml"});
}

TEST_F(IncomeConditions, ExecuteHandsOverTheKindAndThePath) {
    struct Case {
        int businessKind;
        const char* choose;
        const char* confirm;
        short kind;
    };
    // Each case sets the path, picks a radio or keeps kind 5's default (real estate, kind 3) and
    // confirms by key, focus or click; an empty transcript means no message box was shown.
    const Case cases[] = {
        {6, "click 1011\n", "key F12\n", 3},
        {6, "click 1021\n", "key F12 1016\n", 4},
        {6, "click 1012\n", "click 1013\n", 2},
        // Enter on the agriculture radio reaches the execute checks.
        {6, "click 1021\n", "key ENTER 1021\n", 4},
        {5, "", "key F12 1017\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.choose) + c.confirm);
        Outcome run =
            Run(c.businessKind, "set 1016 " + Path("out.xml") + "\n" + c.choose + c.confirm);
        EXPECT_EQ(run.result, IDC_EXECUTE);
        EXPECT_EQ(run.kind, c.kind);
        EXPECT_EQ(run.path, Path("out.xml"));
        EXPECT_TRUE(run.transcript.empty());
    }
}

TEST_F(IncomeConditions, PathChecksAndKeys) {
    const std::string empty = Box("exclamation", frame::kPathEmptyMessage);
    const std::string chars = Box("exclamation", frame::kPathCharsMessage);
    struct Case {
        const char* name;
        std::string script;
        std::string message;
    };
    // The default path "*.xml" passes the empty check but fails the character check; after either
    // message, focus returns to the path field.
    const Case cases[] = {
        // No file dialog opens for an empty path (the script has no answer for one).
        {"empty", "set 1016 \nkey F12\n", empty},
        {"default *.xml", "key F12\n", chars},
        {"Enter on the agriculture radio", "set 1016 \nclick 1021\nkey ENTER 1021\n", empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = Run(6, c.script + "key ESC\n");
        EXPECT_EQ(run.result, IDC_CANCEL);
        EXPECT_EQ(run.transcript, (std::vector<std::string>{c.message, kCancelLine}));
        EXPECT_EQ(run.atCancel.focus, IDC_OUTPUT_PATH);
    }
    // Enter moves on from a radio to the path, from the path to the browse button.
    EXPECT_EQ(Run(6, "key ENTER 1010\nkey ESC\n").atCancel.focus, IDC_OUTPUT_PATH);
    EXPECT_EQ(Run(6, "key ENTER 1016\nkey ESC\n").atCancel.focus, IDC_BROWSE);
}

// With a fixed path the path field and browse button are disabled, Enter from a radio skips
// straight to execute, and an existing file is used without asking.
TEST_F(IncomeConditions, FixedPath) {
    std::ofstream(m_work / "there.xml") << "x";
    const std::string fixed = Drive(m_work / "there.xml");
    // fixed outlives both runs below, so the pointer stays valid while Fill reads it.
    m_fixed = fixed.c_str();
    Outcome moved = Run(6, "key ENTER 1011\nkey ESC\n");
    EXPECT_EQ(moved.atCancel.focus, IDC_EXECUTE);
    EXPECT_EQ(moved.atInit.controls.at(IDC_OUTPUT_GROUP).text, U8(u8"出力先"));
    EXPECT_FALSE(moved.atInit.controls.at(IDC_OUTPUT_PATH).enabled);
    EXPECT_FALSE(moved.atInit.controls.at(IDC_BROWSE).enabled);
    // Written over without a question.
    Outcome run = Run(6, "key ENTER 1010\nkey ENTER\n");
    EXPECT_EQ(run.result, IDC_EXECUTE);
    EXPECT_TRUE(run.transcript.empty());
    EXPECT_EQ(run.path, Path("there.xml"));
}

// Form 4 refuses the agricultural kind at execute with its own message, leaving the dialog open
// for the ESC; the business kind still executes.
TEST_F(IncomeConditions, WhiteFormRefusesTheAgriculturalKind) {
    m_form = 4;
    Outcome run = Run(6, "set 1016 " + Path("out.xml") + "\nclick 1021\nkey F12\nkey ESC\n");
    EXPECT_EQ(run.result, IDC_CANCEL);
    EXPECT_EQ(run.transcript, (std::vector<std::string>{
                                  Box("exclamation", kWhiteAgricultureMessage), kCancelLine}));
    Outcome business = Run(6, "set 1016 " + Path("out.xml") + "\nkey F12\n");
    EXPECT_EQ(business.result, IDC_EXECUTE);
}

// Escape, closing and the cancel button each end with the cancel notice alone.
TEST_F(IncomeConditions, CancelAndPastResults) {
    for (const char* script : {"key ESC\n", "close\n", "click 1014\n"}) {
        Outcome run = Run(6, script);
        EXPECT_EQ(run.result, IDC_CANCEL) << script;
        EXPECT_EQ(run.transcript, std::vector<std::string>{kCancelLine}) << script;
    }
    m_pastResults = 1;
    // With past-results data the script is empty: the dialog only shows its past-results message
    // and returns cancel, without the cancel notice.
    Outcome past = Run(6, "");
    EXPECT_EQ(past.result, IDC_CANCEL);
    EXPECT_EQ(past.transcript, std::vector<std::string>{Box("exclamation", kPastResultsMessage)});
}

}  // namespace
