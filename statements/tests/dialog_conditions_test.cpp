// The conditions dialog driven through the script host: month checks for three kinds of fiscal
// year, the introduction month, every path check with its message and focused field, the keys,
// the browse action, the cancel notice and the last conditions read at start.
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "app_support.h"
#include "classlib/classlib.h"
#include "frame/conditions/MonthChecks.h"
#include "frame/conditions/OutputPathChecks.h"
#include "link_test/DialogProbe.h"
#include "statements/ConditionEntry.h"

namespace {

using namespace statements_test;
using statements::ClConditionEntry;

using ProbeEntry = link_test::ProbeEntry<ClConditionEntry>;

// Everything the dialog leaves once a script has run through it. The fields are copied after
// DoModal returns. The group caption comes from the controls captured when the dialog opened.
struct Outcome {
    INT_PTR result = 0;
    std::vector<std::string> transcript;
    int focusAtCancel = 0;
    bool wholeTextSelected = false;
    std::string start, end, path;  // CP932
    short statement = 0;
    int ledger = 0;
    // Filled from PathFixed, so it is false only when the facts named a fixed output path.
    bool pathEnabled = true;
    std::string groupCaption;
};

// One home, "demo-corp", stays open for the whole suite, and the dialog resource is registered
// once for it. Each test starts from a home without the dialog's settings file.
class ConditionsDialog : public ConnectedHome {
protected:
    static void SetUpTestSuite() {
        OpenHome("demo-corp");
        ClConditionEntry::RegisterResource();
    }
    static void TearDownTestSuite() { CloseHome(); }
    // If the base SetUp failed fatally, s_home may not be usable, so the settings file is left
    // alone.
    void SetUp() override {
        ConnectedHome::SetUp();
        if (HasFatalFailure()) return;
        // Without this file the dialog opens on its defaults. A test that wants last conditions
        // writes the file itself after SetUp.
        fs::remove(s_home->settings() / "Test.env");
    }

    // The dialog of an April-to-March corporation in the Companies-Act form, changed by `setup`.
    Outcome Run(const std::string& script,
                const std::function<void(frame::ConditionFacts&)>& setup = nullptr) {
        // Every step happens inside the PlayHere callback, which plays `script` against the modal
        // loop. The returned transcript lists the message boxes shown, each as the line Box
        // builds.
        Outcome out;
        out.transcript = PlayHere(script, [&] {
            // The settings name must match the file SetUp removes and OpensWithTheLastConditions
            // writes.
            ProbeEntry dialog(nullptr, "Test.env");
            frame::ConditionFacts facts;
            // The saved-line key is built from these values. For example, the settings line
            // "demo-corp/1/{00}:..." is taken, while "{01}" or "xdemo-corp" lines are not.
            facts.owner = {"demo-corp", 1, 0, "{00}"};
            facts.data.periodStart = 20240401;
            facts.data.periodEnd = 20250331;
            facts.data.introMonth = 1;
            facts.data.companiesAct = 1;
            // The hook runs after the defaults and before TakeFacts, so it can override any of
            // them.
            if (setup) setup(facts);
            dialog.TakeFacts(facts);
            out.result = dialog.DoModal();
            // atCancel records the focused control and the selection when the dialog was
            // cancelled. The month and path checks rely on it to show which field they sent the
            // user back to.
            out.focusAtCancel = dialog.atCancel.focus;
            out.wholeTextSelected = dialog.atCancel.wholeTextSelected;
            out.start = dialog.m_strStartMonth.str();
            out.end = dialog.m_strEndMonth.str();
            out.path = dialog.m_strOutputPath.str();
            out.statement = dialog.GetConditions().statement;
            out.ledger = dialog.GetConditions().ledger;
            out.pathEnabled = !dialog.PathFixed();
            // The captured text is UTF-8, while the tests compare with CP932 strings made by Cp,
            // so it is converted here.
            out.groupCaption =
                cp932::FromUtf8(dialog.atInit.controls[statements::IDC_OUTPUT_GROUP].text);
        });
        return out;
    }

    // Script lines for the start field (1016) and the end field (1000). For example, Months(13, 3)
    // gives "set 1016 13\nset 1000 3\n".
    static std::string Months(int start, int end) {
        return "set 1016 " + std::to_string(start) + "\nset 1000 " + std::to_string(end) + "\n";
    }
};

// The notice every cancelled run ends with, after any error box.
const std::string kCancelLine = Box("information", "ok", statements::kCancelNotice, "ok");

TEST_F(ConditionsDialog, MonthRangesOfThreeKindsOfFiscalYear) {
    struct Case {
        long periodStart, periodEnd;
        int start, end;
        short intro;
        // When nonzero, this is the control that must hold the focus, with its text selected,
        // after the refusal.
        int focus;  // 0: the months pass
        const char* message;
    };
    const char* range = frame::kMonthRangeMessage;
    const char* intro = frame::kIntroductionMessage;
    // A month a short year has not is refused with the months it has.
    const auto months = [&](const char* has) {
        return std::string(range) + "\n\nこの会計年度の月は、" + has + "月までです。";
    };
    const std::string octoberToMarch = months("10 月から翌年 3 "),
                      januaryToJune = months("1 月から 6 "),
                      aprilToDecember = months("4 月から 12 ");
    // Months count in fiscal order from the year's start. In April to March, 12 to 1 passes (ninth
    // to tenth month), while 3 to 4 puts the end before the start, so the end field (1000) is
    // blamed. A start of 13 or an end of 0 is out of range and blames its own field.
    const Case cases[] = {
        // April to March.
        {20240401, 20250331, 4, 3, 1, 0, nullptr},
        {20240401, 20250331, 12, 1, 1, 0, nullptr},
        {20240401, 20250331, 1, 3, 1, 0, nullptr},
        {20240401, 20250331, 3, 4, 1, 1000, range},
        {20240401, 20250331, 2, 5, 1, 1000, range},
        {20240401, 20250331, 5, 4, 1, 1000, range},
        {20240401, 20250331, 13, 3, 1, 1016, range},
        {20240401, 20250331, 4, 0, 1, 1000, range},
        // A short year October to March: April to September lie outside it.
        {20241001, 20250331, 11, 5, 1, 1016, octoberToMarch.c_str()},
        {20241001, 20250331, 5, 12, 1, 1016, octoberToMarch.c_str()},
        {20241001, 20250331, 10, 3, 1, 0, nullptr},
        // January to December.
        {20240101, 20241231, 5, 4, 1, 1016, range},
        {20240101, 20241231, 1, 12, 1, 0, nullptr},
        // Years that lie within one calendar year but do not fill it: an end after the year
        // and a start before it both select the start.
        {20240101, 20240630, 3, 8, 1, 1016, januaryToJune.c_str()},
        {20240101, 20240630, 2, 6, 1, 0, nullptr},
        {20240101, 20240630, 6, 2, 1, 1016, range},
        {20240401, 20241231, 2, 5, 1, 1016, aprilToDecember.c_str()},
        {20240401, 20241231, 4, 12, 1, 0, nullptr},
        {20240401, 20241231, 9, 12, 4, 0, nullptr},
        {20240401, 20241231, 4, 6, 4, 1000, intro},
        // Introduction at the seventh month: only the end month is held against it.
        {20240401, 20250331, 4, 9, 7, 1000, intro},
        {20240401, 20250331, 4, 10, 7, 0, nullptr},
        {20240401, 20250331, 10, 3, 7, 0, nullptr},
    };
    // Each case gets a fresh dialog with a valid path, a.xml. Only the months can then decide the
    // outcome.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.periodStart) + " " + std::to_string(c.start) + ".." +
                     std::to_string(c.end) + " intro " + std::to_string(c.intro));
        // The final close only matters when F12 was refused. After a successful execute the dialog
        // has already ended, so close adds no box.
        Outcome out =
            Run(Months(c.start, c.end) + "set 1015 " + Path("a.xml") + "\nkey F12\nclose\n",
                [&](frame::ConditionFacts& f) {
                    f.data.periodStart = c.periodStart;
                    f.data.periodEnd = c.periodEnd;
                    f.data.introMonth = c.intro;
                });
        // A passing case executes silently. A failing one shows exactly the case's message, then
        // the cancel notice.
        if (c.focus == 0) {
            EXPECT_EQ(out.result, statements::kExecuteResult);
            EXPECT_TRUE(out.transcript.empty());
        } else {
            EXPECT_EQ(out.result, statements::kCancelResult);
            EXPECT_EQ(out.transcript, (std::vector<std::string>{
                                          Box("exclamation", "ok", c.message, "ok"), kCancelLine}));
            EXPECT_EQ(out.focusAtCancel, c.focus);
            EXPECT_TRUE(out.wholeTextSelected);
        }
    }
}

// The first case also has companiesAct 0, yet it gets the past-results message. That proves the
// past-results check comes first. Neither refusal is followed by the cancel notice.
TEST_F(ConditionsDialog, RefusesPastResultsFirstThenDataOutsideTheCompaniesAct) {
    struct Case {
        short intro;
        short companiesAct;
        const char* message;
    };
    for (const Case& c : {Case{99, 0, statements::kPastResultsMessage},
                          Case{1, 0, statements::kCompaniesActMessage}}) {
        // An empty script suffices, because the refusal ends the dialog before any input is
        // played.
        Outcome out = Run("", [&](frame::ConditionFacts& f) {
            // In this table an introduction month of 99 stands for past results.
            f.pastResults = c.intro == 99;
            f.data.introMonth = c.intro;
            f.data.companiesAct = c.companiesAct;
        });
        EXPECT_EQ(out.result, statements::kCancelResult);
        EXPECT_EQ(out.transcript,
                  std::vector<std::string>{Box("exclamation", "ok", c.message, "ok")});
    }
}

// With no saved line, the months are the first and last of the April-to-March year (4 and 3). The
// path is the home's output folder with a "*.xml" pattern.
TEST_F(ConditionsDialog, WithoutSettingsLineOffersTheWholeYearAndTheWildcardDefault) {
    Outcome out = Run("key F12\nclose\n");
    EXPECT_EQ(out.start, "4");
    EXPECT_EQ(out.end, "3");
    EXPECT_EQ(out.path, Drive(s_home->output()) + "\\*.xml");
    EXPECT_EQ(out.statement, 1);
    EXPECT_EQ(out.ledger, 1);
    // Executing the default at once reports the wildcard.
    EXPECT_EQ(out.transcript,
              (std::vector<std::string>{Box("exclamation", "ok", frame::kPathCharsMessage, "ok"),
                                        kCancelLine}));
    // The wildcard refusal puts the user back in the path field.
    EXPECT_EQ(out.focusAtCancel, statements::IDC_OUTPUT_PATH);
    EXPECT_TRUE(out.wholeTextSelected);
}

TEST_F(ConditionsDialog, PathChecksInOrderWithTheirMessagesAndFields) {
    // Prepares a folder, an existing file holding "old", and a plain file to build a folder path
    // under.
    fs::create_directories(m_work / "folder");
    std::ofstream(m_work / "exists.xml") << "old";
    std::ofstream(m_work / "file") << "x";
    const std::string error = "exclamation";
    struct Case {
        std::string path;     // UTF-8, drive form
        std::string answers;  // script lines after F12
        std::vector<std::string> boxes;
        INT_PTR result;
    };
    // The texts are written out here so that a changed message shows.
    auto say = [&](const char8_t* text) { return Box("exclamation", "ok", Cp(text), "ok"); };
    auto ask = [&](const char8_t* text, const char* answer) {
        return Box("question", "yesno", Cp(text), answer);
    };
    const char8_t* chars =
        u8"データの出力先に不正な文字が含まれています。\n\n出力先を再入力してください。";
    const char8_t* drive = u8"ドライブ名が有効でありません。\n\n有効なドライブを指定してください。";
    const char8_t* noFile = u8"ファイル名が指定されていません。";
    const char8_t* create = u8"指定されたフォルダは存在しません。\n\n作成してもよろしいですか？";
    const char8_t* createFailed =
        u8"フォルダの作成に失敗しました。\n\n出力先を再入力してください。";
    const char8_t* overwrite = u8"同名のファイルが存在します。\n\n上書きしてもよろしいですか？";
    // The order matters: the character check fires before the drive check, and the
    // missing-file-name check fires before any folder or overwrite question. Both the UNC path and
    // "1:" fail the drive check. A bare existing folder, with or without a trailing backslash, has
    // no file name.
    const Case cases[] = {
        {Path("a*b.xml"), "", {say(chars)}, statements::kCancelResult},
        {"1:\\a.xml", "", {say(drive)}, statements::kCancelResult},
        {"\\\\server\\share", "", {say(drive)}, statements::kCancelResult},
        {Path("folder") + "\\", "", {say(noFile)}, statements::kCancelResult},
        {Path("new\\deeper\\a.xml"), "answer no\n", {ask(create, "no")}, statements::kCancelResult},
        // A folder under a file cannot be made.
        {Path("file\\sub\\a.xml"),
         "answer yes\n",
         {ask(create, "yes"), say(createFailed)},
         statements::kCancelResult},
        {Path("folder"), "", {say(noFile)}, statements::kCancelResult},
        {Path("exists.xml"), "answer no\n", {ask(overwrite, "no")}, statements::kCancelResult},
        {Path("exists.xml"), "answer yes\n", {ask(overwrite, "yes")}, statements::kExecuteResult},
        {Path("made\\a.xml"), "answer yes\n", {ask(create, "yes")}, statements::kExecuteResult},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // `answers` reply to the yes/no boxes that F12 raises, in order, before close.
        Outcome out = Run("set 1015 " + c.path + "\nkey F12\n" + c.answers + "close\n");
        std::vector<std::string> expected = c.boxes;
        // Only cancelled cases end with the notice and return the focus to the path field.
        if (c.result == statements::kCancelResult) {
            expected.push_back(kCancelLine);
            EXPECT_EQ(out.focusAtCancel, statements::IDC_OUTPUT_PATH);
            EXPECT_TRUE(out.wholeTextSelected);
        }
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.transcript, expected);
    }
    // Results on disk after all cases. A yes to the folder question made "made". A no left "new"
    // uncreated. A yes to overwriting still left the old content, because only the dialog ran.
    EXPECT_TRUE(fs::is_directory(m_work / "made"));
    EXPECT_FALSE(fs::exists(m_work / "new"));
    EXPECT_EQ(ReadFile(m_work / "exists.xml"), "old");
}

TEST_F(ConditionsDialog, DriveTypesAndSharesFromTheDriveTable) {
    fs::create_directories(m_work / "cd");
    fs::create_directories(m_work / "share");
    // LINK_DRIVES maps letter D to a folder typed as a CD-ROM, and the share \\srv\data to a
    // folder.
    setenv("LINK_DRIVES",
           ("D=" + (m_work / "cd").string() + ":cdrom;\\\\srv\\data=" + (m_work / "share").string())
               .c_str(),
           1);
    // The table is read again after each change of the variable. Unsetting and reloading restores
    // the default table for the tests that follow.
    win::ReloadDriveTable();
    Outcome cdrom = Run("set 1015 D:\\a.xml\nkey F12\nclose\n");
    Outcome share = Run("set 1015 \\\\srv\\data\\a.xml\nkey F12\nclose\n");
    // A letter the table does not map has no root directory: it passes to the folder question.
    Outcome unmapped = Run("set 1015 Q:\\a.xml\nkey F12\nanswer no\nclose\n");
    unsetenv("LINK_DRIVES");
    win::ReloadDriveTable();
    // A CD-ROM drive is refused with the drive message. The mapped share exists, so its path
    // executes with no question.
    EXPECT_EQ(cdrom.transcript.front(), Box("exclamation", "ok", frame::kDriveMessage, "ok"));
    EXPECT_EQ(share.result, statements::kExecuteResult);
    EXPECT_EQ(unmapped.transcript.front(),
              Box("question", "yesno", frame::kCreateFolderQuestion, "no"));
}

// An empty path shows the "not specified" box, then opens the file dialog. Cancelling that dialog
// leaves the path empty and the focus on execute.
TEST_F(ConditionsDialog, EmptyPathOpensTheBrowseActionWhichMayNameANewFile) {
    Outcome cancelled = Run("set 1015 \nkey F12\nfile cancel\nclose\n");
    EXPECT_EQ(cancelled.transcript.front(),
              Box("exclamation", "ok",
                  Cp(u8"データ出力先が指定されていません。\n\n出力先を指定してください。"), "ok"));
    EXPECT_EQ(cancelled.focusAtCancel, statements::IDC_EXECUTE);
    EXPECT_EQ(cancelled.path, "");

    // A file name chosen in the file dialog may not exist yet. It lands in the path field in drive
    // form, and the next F12 executes without asking.
    Outcome chosen = Run("set 1015 \nkey F12\nfile " + Path("new.xml") + "\nkey F12\n");
    EXPECT_EQ(chosen.result, statements::kExecuteResult);
    EXPECT_EQ(chosen.path, Drive(m_work / "new.xml"));
}

// A fixed path from the facts skips the overwrite question even for an existing file. It also
// disables the path edit and drops the accelerator from the group caption.
TEST_F(ConditionsDialog, FixedPathIsCheckedButNeverAskedAboutOverwriting) {
    std::ofstream(m_work / "exists.xml") << "old";
    auto fixed = [&](const std::string& path) {
        return [path](frame::ConditionFacts& f) { f.fixedPath = cp932::FromUtf8(path); };
    };
    Outcome existing = Run("key F12\n", fixed(Path("exists.xml")));
    EXPECT_EQ(existing.result, statements::kExecuteResult);
    EXPECT_TRUE(existing.transcript.empty());
    EXPECT_FALSE(existing.pathEnabled);
    EXPECT_EQ(existing.groupCaption, Cp(u8"出力先"));
    // With no fixed path, the caption keeps its "(&O)" accelerator.
    Outcome free = Run("close\n");
    EXPECT_EQ(free.groupCaption, Cp(u8"出力先(&O)"));

    // A failing fixed path leaves only the cancel: the path edit and browse are disabled.
    Outcome bad = Run("key F12\nclose\n", fixed(Path("a*.xml")));
    EXPECT_EQ(bad.result, statements::kCancelResult);
    EXPECT_EQ(bad.transcript,
              (std::vector<std::string>{Box("exclamation", "ok", frame::kPathCharsMessage, "ok"),
                                        kCancelLine}));
}

TEST_F(ConditionsDialog, KeysMoveThroughTheFieldsAndEveryConfirmationIsChecked) {
    // Enter moves start -> end -> path -> browse; Enter on browse opens the file dialog, whose
    // end focuses execute; Enter there executes.
    Outcome chain = Run("key ENTER 1016\nkey ENTER\nkey ENTER\nkey ENTER\nfile " + Path("k.xml") +
                        "\nkey ENTER\n");
    EXPECT_EQ(chain.result, statements::kExecuteResult);
    EXPECT_EQ(chain.path, Drive(m_work / "k.xml"));

    struct Case {
        std::string keys;
        int focus;
    };
    // Each confirmation reaches the checks (the month message) instead of ending the dialog.
    const Case cases[] = {
        {"key ENTER 1021\n", 1016}, {"key ENTER 1019\n", 1016}, {"key ENTER 1016 shift\n", 1016},
        {"key ENTER 1002\n", 1016}, {"click 1002\n", 1016},     {"key F12 1015\n", 1016},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Outcome out = Run(Months(13, 3) + c.keys + "close\n");
        EXPECT_EQ(out.result, statements::kCancelResult);
        EXPECT_EQ(out.transcript.front(),
                  Box("exclamation", "ok", frame::kMonthRangeMessage, "ok"));
        EXPECT_EQ(out.focusAtCancel, c.focus);
    }
    // F12 with a modifier is no execute action.
    Outcome modified = Run("key F12 ctrl\nclose\n");
    // Only the cancel notice appears, so ctrl+F12 ran no checks and close cancelled.
    EXPECT_EQ(modified.transcript, std::vector<std::string>{kCancelLine});
}

TEST_F(ConditionsDialog, EveryWayOfCancellingShowsTheNotice) {
    // Escape, the close box, and a click or Enter on control 1003 must each cancel the dialog and
    // show the notice exactly once.
    for (const char* script : {"key ESC\n", "close\n", "click 1003\n", "key ENTER 1003\n"}) {
        Outcome out = Run(script);
        EXPECT_EQ(out.result, statements::kCancelResult) << script;
        EXPECT_EQ(out.transcript, std::vector<std::string>{kCancelLine}) << script;
    }
}

TEST_F(ConditionsDialog, OpensWithTheLastConditionsOfThisUserAndDataSet) {
    std::string path = Drive(m_work / "last.xml");
    // Each line has the form key:start/end/statement/ledger/path. Only the second line matches
    // this run's key exactly, giving start 10, end 3, statement 2 and ledger 0. Binary mode keeps
    // the line ends as plain LF.
    std::ofstream(s_home->settings() / "Test.env", std::ios::binary)
        << "xdemo-corp/1/{00}:5/6/1/1/Z:\\other.xml\n"
        << "demo-corp/1/{00}:10/3/2/0/" << path << "\n"
        << "demo-corp/1/{01}:4/3/1/1/Z:\\old.xml\n";
    Outcome out = Run("key F12\n");
    EXPECT_EQ(out.result, statements::kExecuteResult);
    EXPECT_EQ(out.start, "10");
    EXPECT_EQ(out.end, "3");
    EXPECT_EQ(out.statement, 2);
    EXPECT_EQ(out.ledger, 0);
    EXPECT_EQ(out.path, path);

    // The older four-value form had no ledger choice: the detail is written.
    std::ofstream(s_home->settings() / "Test.env", std::ios::binary)
        << "demo-corp/1/{00}:4/3/1/" << path << "\n";
    // With no ledger value, the ledger falls back to 1, and the other fields still come from the
    // saved line.
    Outcome old = Run("key F12\n");
    EXPECT_EQ(old.ledger, 1);
    EXPECT_EQ(old.statement, 1);

    // A start month of 0 stands for the first month of the year.
    std::ofstream(s_home->settings() / "Test.env", std::ios::binary)
        << "demo-corp/1/{00}:0/9/1/1/" << path << "\n";
    // Start 0 shows as 4, the month of periodStart 20240401. The saved path lets F12 execute, so
    // close adds nothing.
    Outcome zero = Run("key F12\nclose\n");
    EXPECT_EQ(zero.result, statements::kExecuteResult);
    EXPECT_EQ(zero.start, "4");
    EXPECT_EQ(zero.end, "9");
}

}  // namespace
