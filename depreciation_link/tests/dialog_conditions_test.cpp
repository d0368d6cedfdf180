// The depreciation conditions dialog driven through the script host: the business-category radios
// and the dialog's size by business kind, the last choice read at start, the keys (Enter, F12 and
// the digit 3), the path checks with this dialog's rules, cancel and past-results data.
#include <map>

#include "app_support_dep.h"
#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/SetAccess.h"
#include "classlib/classlib.h"
#include "depreciation_link/ConditionEntry.h"
#include "frame/conditions/ConditionCore.h"
#include "frame/conditions/OutputPathChecks.h"
#include "frame/run/LinkRun.h"
#include "link_test/DialogProbe.h"

namespace {

using namespace depreciation_test;
using namespace depreciation_link;

// The seven business-category radios, used both to check each one's enabled state and to find the
// one that is checked.
const int kRadios[] = {IDC_GENERAL,
                       IDC_REAL_ESTATE,
                       IDC_AGRICULTURE,
                       IDC_GENERAL_REAL_ESTATE,
                       IDC_GENERAL_AGRICULTURE,
                       IDC_REAL_ESTATE_AGRICULTURE,
                       IDC_ALL_CATEGORIES};
using ProbeEntry = link_test::ProbeEntry<ClConditionEntry>;

// Everything one modal run leaves behind. code and path are read after DoModal returns, so they
// hold the dialog's final values even after a cancel.
struct Outcome {
    INT_PTR result = 0;
    std::vector<std::string> transcript;
    Snapshot atInit, atCancel;
    short code = 0;
    std::string path;  // UTF-8
};

class DepreciationConditions : public ConnectedHome {
protected:
    // The resource is registered once, before any test creates the dialog.
    static void SetUpTestSuite() {
        OpenHome("demo-blue");
        ClConditionEntry::RegisterResource();
    }
    static void TearDownTestSuite() { CloseHome(); }
    // Deleting the settings file gives every test a start with no stored choice. Copying the
    // selected data set lets Run change the business kind without touching the books.
    void SetUp() override {
        ConnectedHome::SetUp();
        if (HasFatalFailure()) return;
        fs::remove(s_home->settings() / "Quorvin24ToQb52_G.env");
        auto* sets = books::GetSet<ClSetData>();
        ASSERT_NE(sets, nullptr);
        m_data = *sets->GetSelectedInfo();
    }

    // Only the copied data set's business kind changes between runs; the dialog is built, run and
    // read entirely inside the scripted play, so the transcript holds only the message boxes of
    // that run.
    Outcome Run(int kind, const std::string& script, const char* fixedPath = nullptr) {
        m_data.businessKind = static_cast<BYTE>(kind);
        Outcome out;
        out.transcript = PlayHere(script, [&] {
            ProbeEntry dialog(nullptr, Facts(fixedPath));
            out.result = dialog.DoModal();
            out.atInit = dialog.atInit;
            out.atCancel = dialog.atCancel;
            out.code = dialog.GetConditions().categoryCode;
            out.path = cp932::ToUtf8(dialog.GetOutputPath().view());
        });
        return out;
    }

    // What the run hands the dialog for the selected data set, started by a caller that fixed
    // `fixedPath` when there is one.
    frame::ConditionFacts Facts(const char* fixedPath = nullptr) const {
        frame::LinkRunState run;
        // Only a fixed path marks the run as started by a caller, which in turn disables the path
        // controls.
        run.caller.started = fixedPath != nullptr;
        if (fixedPath) run.caller.outputPath = fixedPath;
        return frame::MakeConditionFacts(m_data, books::GetSet<ClSetData>(), run);
    }

    // Stores the settings line as a finished run would.
    void Store(short code, const std::string& path) {
        ClConditionEntry entry(nullptr, Facts());
        // A return of 1 means the line was written; every test that reads the line relies on this.
        ASSERT_EQ(entry.SaveLastCondition({.categoryCode = code, .path = path}, path.c_str()), 1);
    }

    // The copy of the selected data set that Run edits.
    StDATAINFO m_data{};
};

// The box that each cancel ends with, answered ok.
const std::string kCancelLine = DepBox("information", "ok", kCancelNotice, "ok");

TEST_F(DepreciationConditions, BusinessKindOffersItsCategoriesAndShrinksWithoutAgriculture) {
    struct Case {
        int kind;
        std::vector<int> enabled;
        int checked;
        bool shrunk;
    };
    const std::vector<int> all(std::begin(kRadios), std::end(kRadios));
    const std::vector<int> firstThree = {IDC_GENERAL, IDC_REAL_ESTATE, IDC_GENERAL_REAL_ESTATE};
    const Case cases[] = {
        {1, {IDC_GENERAL}, IDC_GENERAL, true},
        {2, {IDC_REAL_ESTATE}, IDC_REAL_ESTATE, true},
        {3, firstThree, IDC_GENERAL, true},
        {4, {IDC_GENERAL, IDC_AGRICULTURE, IDC_GENERAL_AGRICULTURE}, IDC_GENERAL, false},
        {5,
         {IDC_REAL_ESTATE, IDC_AGRICULTURE, IDC_REAL_ESTATE_AGRICULTURE},
         IDC_REAL_ESTATE,
         false},
        {6, all, IDC_GENERAL, false},
        {0, firstThree, IDC_GENERAL, true},  // all seven offered, the agriculture rows removed
    };
    // Kind 6 offers all seven radios, so its layout is the full-size reference for the shrunk
    // cases.
    const Snapshot full = Run(6, "key ESC\n").atInit;
    // The shrink step is half the category group's height. For example, a group 100 units tall
    // gives d = 50: a shrunk dialog is 50 shorter, the output controls rise 50, and the
    // general/real-estate radio rises 12 (50 / 4 in integer division).
    const int d = (full.controls.at(IDC_CATEGORY_GROUP).rect.bottom -
                   full.controls.at(IDC_CATEGORY_GROUP).rect.top) /
                  2;
    ASSERT_GT(d, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Outcome run = Run(c.kind, "key ESC\n");
        EXPECT_EQ(run.result, IDCANCEL);
        const Snapshot& s = run.atInit;
        for (int id : kRadios) {
            bool offered = std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
            EXPECT_EQ(s.controls.at(id).enabled, offered) << id;
        }
        EXPECT_EQ(s.Checked(kRadios), c.checked);
        EXPECT_EQ(s.controls.at(IDC_AGRICULTURE).visible, !c.shrunk);
        EXPECT_EQ(s.height, full.height - (c.shrunk ? d : 0));
        const int up = c.shrunk ? d : 0;
        for (int id : {IDC_OUTPUT_GROUP, IDC_OUTPUT_PATH, IDC_BROWSE, IDOK, IDCANCEL}) {
            EXPECT_EQ(s.controls.at(id).rect.top, full.controls.at(id).rect.top - up) << id;
        }
        EXPECT_EQ(s.controls.at(IDC_GENERAL_REAL_ESTATE).rect.top,
                  full.controls.at(IDC_GENERAL_REAL_ESTATE).rect.top - (c.shrunk ? d / 4 : 0));
        // The general/real-estate radio changes both its label and its access key, &3 when shrunk
        // and &4 otherwise; this is why the digit-3 test below differs by kind.
        EXPECT_EQ(
            s.controls.at(IDC_GENERAL_REAL_ESTATE).text,
            c.shrunk ? U8(u8"一般用／不動産用ともに出力(&3)") : U8(u8"一般用／不動産用を出力(&4)"));
        // In a shrunk dialog the all-categories radio is left with zero width and zero height.
        if (c.shrunk) {
            const RECT& gone = s.controls.at(IDC_ALL_CATEGORIES).rect;
            EXPECT_EQ(gone.right - gone.left + gone.bottom - gone.top, 0);
        }
    }
}

TEST_F(DepreciationConditions, OpensWithTheDataSetAndTheLastOfferedChoice) {
    Outcome first = Run(6, "key ESC\n");
    EXPECT_EQ(first.atInit.controls.at(IDC_COMPANY).text, U8(u8"山田 太郎（青色申告）"));
    EXPECT_EQ(first.atInit.controls.at(IDC_PERIOD).text, U8(u8"2024/01/01～2024/12/31"));
    EXPECT_EQ(first.atInit.controls.at(IDC_MANUFACTURING).text, U8(u8"なし"));
    // No settings line: the default output path.
    EXPECT_EQ(first.atInit.controls.at(IDC_OUTPUT_PATH).text,
              cp932::ToUtf8(frame::DefaultOutputPath().view()));

    struct Case {
        int kind;
        short stored;  // -1: no line
        int checked;
    };
    // A stored code the kind does not offer falls back to the first offered radio, as do 0 and 9.
    // With no line, the first offered radio is checked as well: real estate for kind 5.
    const Case cases[] = {
        {3, 4, IDC_GENERAL},  // agriculture is not offered
        {6, 7, IDC_ALL_CATEGORIES}, {4, 5, IDC_GENERAL_AGRICULTURE},
        {5, -1, IDC_REAL_ESTATE},   {6, 0, IDC_GENERAL},
        {6, 9, IDC_GENERAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.stored));
        fs::remove(s_home->settings() / "Quorvin24ToQb52_G.env");
        if (c.stored >= 0) Store(c.stored, Drive(m_work / "last.xml"));
        Outcome run = Run(c.kind, "key ESC\n");
        EXPECT_EQ(run.atInit.Checked(kRadios), c.checked);
        // The stored path is restored only when a line exists; otherwise the default path shown
        // above stays.
        if (c.stored >= 0) {
            EXPECT_EQ(run.atInit.controls.at(IDC_OUTPUT_PATH).text, Path("last.xml"));
        }
    }
}

TEST_F(DepreciationConditions, SettingsLineKeepsThePathAfterTheThirdSlash) {
    // The stored path contains both kinds of slash, yet it comes back whole, because reading takes
    // everything after the third slash that follows the braces.
    Store(3, "Z:\\a/b\\c.xml");
    ClConditionEntry entry(nullptr, Facts());
    Conditions read{.categoryCode = -1, .path = "unset"};
    ASSERT_EQ(entry.LoadLastCondition(&read), 1);
    EXPECT_EQ(read.categoryCode, 3);
    EXPECT_EQ(read.path, "Z:\\a/b\\c.xml");
    std::vector<std::string> lines = ReadLines(s_home->settings() / "Quorvin24ToQb52_G.env");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("demo-blue/2/{", 0), 0u) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("}:0/0/3/Z:\\a/b\\c.xml")) << lines[0];

    // Without a path the line keeps the one the dialog read at start.
    Run(6, "key ESC\n");
    fs::remove(s_home->settings() / "Quorvin24ToQb52_G.env");
    // With the file gone, loading returns 0 and resets both fields, overwriting the 3 and the path
    // read earlier.
    EXPECT_EQ(entry.LoadLastCondition(&read), 0);
    EXPECT_EQ(read.categoryCode, 0);
    EXPECT_TRUE(read.path.empty());
}

TEST_F(DepreciationConditions, ExecuteHandsOverTheCodeAndThePath) {
    struct Case {
        int kind;
        int radio;
        const char* confirm;
        short code;
    };
    // F12 executes even with focus in the path edit (third case), and a click on button 1 executes
    // as well. For kind 5 no click is sent, so code 2 is simply the default real-estate radio.
    const Case cases[] = {
        {6, IDC_REAL_ESTATE_AGRICULTURE, "key F12\n", 6},
        {6, IDC_AGRICULTURE, "click 1\n", 4},
        {3, IDC_GENERAL_REAL_ESTATE, "key F12 1014\n", 3},
        {5, IDC_ALL_CATEGORIES, "key F12\n", 2},  // 1023 is not offered: the click is refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        std::string script = "set 1014 " + Path("out.xml") + "\n";
        if (c.kind != 5) script += "click " + std::to_string(c.radio) + "\n";
        Outcome run = Run(c.kind, script + c.confirm);
        EXPECT_EQ(run.result, IDOK);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.path, Path("out.xml"));
        // A successful execute shows no message box at all.
        EXPECT_TRUE(run.transcript.empty());
    }
}

TEST_F(DepreciationConditions, KeysEnterAndTheDigitThree) {
    // Enter moves on from a radio and from the path edit; it never executes there.
    Outcome enter = Run(6, "key ENTER 1010\nkey ENTER\nkey ESC\n");
    // The first Enter moves from radio 1010 into the path edit and the second moves to the browse
    // button; the dialog never closes with OK.
    EXPECT_EQ(enter.atCancel.focus, IDC_OUTPUT_PATH + 1);  // the browse button
    EXPECT_EQ(enter.result, IDCANCEL);

    struct Case {
        int kind;
        const char* keys;
        int checked;
        const char* typed;  // what the path edit ends with
    };
    // The digit 3, plain, on the number pad or with shift, checks the radio and is also typed into
    // the focused edit. Alt checks it without typing, and ctrl does neither.
    const Case cases[] = {
        {3, "key 3 1014\n", IDC_GENERAL_REAL_ESTATE, "3"},  // typed into the path as well
        {3, "key NUMPAD3 1014\n", IDC_GENERAL_REAL_ESTATE, "3"},
        {3, "key 3 1014 shift\n", IDC_GENERAL_REAL_ESTATE, "3"},
        {3, "key 3 1014 alt\n", IDC_GENERAL_REAL_ESTATE, ""},
        {3, "key 3 1014 ctrl\n", IDC_GENERAL, ""},
        // Not offered to kind 2, yet checked: that kind's export takes every category.
        {2, "key 3 1014\n", IDC_GENERAL_REAL_ESTATE, "3"},
        {4, "key 3 1014\n", IDC_GENERAL, "3"},  // kinds with agriculture keep their choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.keys);
        // The path is set first so that any typed digit shows up as a suffix.
        Outcome run = Run(c.kind, std::string("set 1014 Z:\\x.xml\n") + c.keys + "key ESC\n");
        EXPECT_EQ(run.atCancel.Checked(kRadios), c.checked);
        EXPECT_EQ(run.atCancel.controls.at(IDC_OUTPUT_PATH).text,
                  std::string("Z:\\x.xml") + c.typed);
    }
}

TEST_F(DepreciationConditions, PathChecksWithThisDialogsRules) {
    std::ofstream(m_work / "there.xml") << "x";
    const std::string empty = DepBox("exclamation", "ok", frame::kPathEmptyMessage, "ok");
    const std::string drive = DepBox("exclamation", "ok", frame::kDriveMessage, "ok");
    const std::string overwrite = DepBox("question", "yesno", frame::kOverwriteQuestion, "no");
    struct Case {
        std::string path;  // UTF-8
        std::string answers;
        std::string message;
    };
    // Each check stops at its own box; execution goes no further, and the test then cancels.
    const Case cases[] = {
        // No file dialog opens for an empty path (the script has no answer for one).
        {"", "", empty},
        // A drive letter without a volume fails here, not only at the folder test.
        {"Y:\\out.xml", "", drive},
        {Path("there.xml"), "answer no\n", overwrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Outcome run = Run(6, "set 1014 " + c.path + "\nkey F12\n" + c.answers + "key ESC\n");
        EXPECT_EQ(run.result, IDCANCEL);
        EXPECT_EQ(run.transcript, (std::vector<std::string>{c.message, kCancelLine}));
        // After any failed check, focus goes back to the path edit.
        EXPECT_EQ(run.atCancel.focus, IDC_OUTPUT_PATH);
    }

    // A path the caller fixed: shown disabled and written over without a question.
    std::string fixed = Drive(m_work / "there.xml");
    // The file already exists, yet no overwrite question appears, because the caller fixed the
    // path.
    Outcome run = Run(6, "key F12\n", fixed.c_str());
    EXPECT_EQ(run.result, IDOK);
    EXPECT_TRUE(run.transcript.empty());
    EXPECT_EQ(run.atInit.controls.at(IDC_OUTPUT_GROUP).text, U8(u8"出力先"));
    EXPECT_FALSE(run.atInit.controls.at(IDC_OUTPUT_PATH).enabled);
    EXPECT_FALSE(run.atInit.controls.at(IDC_BROWSE).enabled);
    EXPECT_EQ(run.path, Path("there.xml"));
}

TEST_F(DepreciationConditions, CancelAndPastResultsEndWithCancel) {
    for (const char* script : {"key ESC\n", "close\n", "click 2\n"}) {
        Outcome run = Run(6, script);
        EXPECT_EQ(run.result, IDCANCEL) << script;
        EXPECT_EQ(run.transcript, std::vector<std::string>{kCancelLine}) << script;
    }
    // An intro month of 99 makes the dialog show the past-results box and cancel by itself,
    // without any script input.
    m_data.introMonth = 99;
    Outcome past = Run(6, "");
    EXPECT_EQ(past.result, IDCANCEL);
    EXPECT_EQ(past.transcript,
              std::vector<std::string>{DepBox("exclamation", "ok", kPastResultsMessage, "ok")});
}

}  // namespace
