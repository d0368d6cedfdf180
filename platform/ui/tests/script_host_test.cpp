// The sample dialogs driven through the script host: keys, mnemonics, radios, edits, message
// boxes, the file dialog, the property sheet with its list view and menu, the progress dialog, and
// the script errors that end a run with status 2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "SampleDialogs.h"
#include "ui/ScriptHost.h"
#include "ui/Session.h"
#include "win/mbcs.h"
#include "win/window.h"

namespace {

using sample::Log;

class ScriptHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        sample::RegisterTemplates();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ui_script_XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        m_transcript = m_dir + "/transcript.txt";
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Runs `body` with the script host playing `script`.
    void Play(const std::string& script, const std::function<void()>& body) {
        ui::Transcript transcript(m_transcript);
        ui::ScriptHost host(script, transcript);
        ui::Session session(host, transcript);
        body();
    }

    INT_PTR RunConditions(const std::string& script, Log& log,
                          sample::ConditionsDialog** keep = nullptr) {
        INT_PTR result = 0;
        Play(script, [&] {
            auto dialog = std::make_unique<sample::ConditionsDialog>(log);
            result = dialog->DoModal();
            if (keep) *keep = dialog.release();
        });
        return result;
    }

    std::vector<std::string> Lines() const {
        std::ifstream in(m_transcript);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    static bool Has(const Log& log, const std::string& entry) {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }

    std::string m_dir;
    std::string m_transcript;
};

TEST_F(ScriptHostTest, EnterChainMovesThroughTheFieldsAndF12Executes) {
    Log log;
    sample::ConditionsDialog* dialog = nullptr;
    INT_PTR result = RunConditions(
        "# start month, Enter to the end month, Enter to the path\n"
        "key 4 1001\n"
        "key ENTER\n"
        "key 3\n"
        "key ENTER\n" +
            sample::U8(u8"set 1007 Z:\\tmp\\出力.xml\n") +
            "key F12\n"
            "answer yes\n",
        log, &dialog);
    std::unique_ptr<sample::ConditionsDialog> owner(dialog);
    EXPECT_EQ(result, sample::kExecute);
    EXPECT_EQ(dialog->m_start, "4");
    EXPECT_EQ(dialog->m_end, "3");
    EXPECT_EQ(cp932::ToUtf8(dialog->m_path.view()), sample::U8(u8"Z:\\tmp\\出力.xml"));
    EXPECT_TRUE(Has(log, "end changed"));
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           sample::U8(u8"msgbox caption=\"サンプル\" icon=question buttons=yesno "
                                      u8"text=\"出力を続けますか？\" answer=yes")}));
}

TEST_F(ScriptHostTest, DigitsOnlyEditsKeepTheirLimit) {
    Log log;
    sample::ConditionsDialog* dialog = nullptr;
    RunConditions(
        "key a 1001\n"
        "key 1\n"
        "key NUMPAD2\n"
        "key 3\n"
        "set 1003 1x2y3\n"
        "set 1007 \n"
        "close\n",
        log, &dialog);
    std::unique_ptr<sample::ConditionsDialog> owner(dialog);
    EXPECT_EQ(dialog->m_start, "12");
    EXPECT_EQ(dialog->m_end, "12");
    EXPECT_EQ(dialog->m_path, "");
}

TEST_F(ScriptHostTest, DefaultKeysReachTheDialogsHandlers) {
    struct Case {
        const char* script;
        INT_PTR result;
        const char* logged;
    };
    const Case cases[] = {
        // A push button the program leaves to the default handling is pressed by Enter.
        {"key ENTER 1010\n", sample::kCancel, "cancel"},
        {"key ESC\n", sample::kCancel, "cancel"},
        {"close\n", sample::kCancel, "cancel"},
        // With Shift the program passes Enter on; on an edit it asks for IDOK, which the program
        // routes into its execute action.
        {"key ENTER 1001 shift\nclose\n", sample::kCancel, "ok"},
        // Enter on the check box is the execute action of the program's own key handling.
        {"key ENTER 1006\nclose\n", sample::kCancel, "execute"},
        // The mnemonic of a push button presses it: here the browse action and its file dialog.
        {"key d alt\nfile cancel\nclose\n", sample::kCancel, "browse cancel"},
        // Tab moves from the start month to the end month; typing goes there.
        {"key TAB 1001\nkey 7\nclose\n", sample::kCancel, "end changed"},
    };
    for (const auto& c : cases) {
        Log log;
        EXPECT_EQ(RunConditions(c.script, log), c.result) << c.script;
        EXPECT_TRUE(Has(log, c.logged)) << c.script;
    }
}

TEST_F(ScriptHostTest, ProgramSeesModifiersAsGetKeyStateReportsThem) {
    Log log;
    RunConditions("key F12 ctrl\nkey F5 shift alt\nclose\n", log);
    EXPECT_TRUE(Has(log, "key 123 -c-"));
    EXPECT_TRUE(Has(log, "key 116 s-a"));
    // With a modifier F12 is not the execute action.
    EXPECT_FALSE(Has(log, "execute"));
}

TEST_F(ScriptHostTest, MnemonicsRadiosAndCheckBoxes) {
    Log log;
    sample::ConditionsDialog* dialog = nullptr;
    RunConditions(
        "key m alt 1001\n"  // Alt: from the edit too
        "key k 1006\n"      // without Alt from a check box
        "key n 1001\n"      // without Alt in an edit: typed (and refused as a non-digit)
        "check 1004 1\n"    // already checked: no click
        "click 1005\n"
        "check 1006 0\n"
        "key e alt\n"  // a label's mnemonic focuses the next control
        "key 9\n"
        "close\n",
        log, &dialog);
    std::unique_ptr<sample::ConditionsDialog> owner(dialog);
    Log clicks;
    std::copy_if(log.begin(), log.end(), std::back_inserter(clicks), [](const std::string& e) {
        return e.rfind("radio", 0) == 0 || e.rfind("ledger", 0) == 0;
    });
    EXPECT_EQ(clicks, (Log{"radio 2", "radio 1", "radio 2", "ledger 0"}));
    EXPECT_EQ(dialog->m_start, "");
    EXPECT_EQ(dialog->m_end, "9");
    EXPECT_EQ(dialog->m_statement, 1);
    EXPECT_EQ(dialog->m_ledger, 0);
}

TEST_F(ScriptHostTest, MessageBoxesAndFileDialogAnswers) {
    Log log;
    sample::ConditionsDialog* dialog = nullptr;
    INT_PTR result = RunConditions(
        "set 1001 13\n"
        "key F12\n"  // period message: OK only, no answer needed
        "set 1001 4\n"
        "set 1003 3\n"
        "key F12\n"  // empty path: message, then the file dialog
        "answer ok\n"
        "file Z:\\tmp\\new\n"
        "key F12\n"
        "answer no\n"
        "key F12\n"
        "answer yes\n",
        log, &dialog);
    std::unique_ptr<sample::ConditionsDialog> owner(dialog);
    EXPECT_EQ(result, sample::kExecute);
    EXPECT_EQ(dialog->m_path, "Z:\\tmp\\new.XML");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(
        lines[0],
        sample::U8(u8"msgbox caption=\"サンプル\" icon=exclamation buttons=ok "
                   u8"text=\"集計期間に誤りがあります。\\n\\n集計期間を設定しなおしてください。\" "
                   u8"answer=ok"));
    EXPECT_NE(lines[2].find("answer=no"), std::string::npos);
    EXPECT_NE(lines[3].find("answer=yes"), std::string::npos);
}

TEST_F(ScriptHostTest, ScriptErrorsEndTheRunWithStatusTwo) {
    struct Case {
        const char* script;
        const char* reason;
    };
    const Case cases[] = {
        {"set 1001 4\nset 1003 3\nset 1007 Z:\\a.xml\nkey F12\n", "no answer for the message box"},
        {"set 1001 4\nset 1003 3\nset 1007 Z:\\a.xml\nkey F12\nanswer ok\n",
         "does not offer this answer"},
        {"set 1001 4\nset 1003 3\nkey F12\n", "no answer for the file dialog"},
        {"click 1011\n", "control 1011 is disabled"},
        {"click 1013\n", "control 1013 is hidden"},
        {"set 4242 x\n", "no control 4242"},
        {"check 1004 0\n", "does not clear radio 1004"},
        {"answer yes\n", "no message box is open"},
        {"set 1001 4\n", "the script ended while a modal window was open"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(m_transcript);
        Log log;
        EXPECT_EXIT(RunConditions(c.script, log), ::testing::ExitedWithCode(2), c.reason)
            << c.script;
        auto lines = Lines();
        ASSERT_FALSE(lines.empty()) << c.script;
        EXPECT_EQ(lines.back().rfind("script-error line=", 0), 0u) << lines.back();
        EXPECT_NE(lines.back().find(c.reason), std::string::npos) << lines.back();
        EXPECT_NE(lines.back().find(sample::U8(u8"window=\"サンプル - 集計条件\"")),
                  std::string::npos)
            << lines.back();
    }
}

TEST_F(ScriptHostTest, UnansweredQuestionIsRecordedBeforeTheError) {
    Log log;
    // Standard error tells what the box said, for a user who runs the script by hand.
    EXPECT_EXIT(RunConditions("set 1001 4\nset 1003 3\nset 1007 Z:\\a.xml\nkey F12\n", log),
                ::testing::ExitedWithCode(2),
                sample::U8(u8"last message box: .サンプル. 出力を続けますか？"));
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("buttons=yesno"), std::string::npos);
    EXPECT_NE(lines[0].find("answer=none"), std::string::npos);
    EXPECT_EQ(lines[1], sample::U8(u8"script-error line=end reason=\"no answer for the message "
                                   u8"box\" window=\"サンプル - 集計条件\""));
}

// A box that offers a file: each `open` presses its button (the viewer is recorded, so taken as
// started) before the box's own answer; the offer ends with the box, so a later plain box has no
// button to press.
TEST_F(ScriptHostTest, OpenPressesTheButtonOfTheBoxThatOffersAFile) {
    EXPECT_EXIT(Play("open\nopen\nanswer ok\nopen\n",
                     [] {
                         setenv("LINK_TEXT_VIEWER", "viewer", 1);
                         const int answer =
                             win::MessageBoxOfferingFile(nullptr, "list", "caption", MB_OK,
                                                         {"Z:\\tmp\\rows.txt", "open &list"});
                         ::MessageBoxA(nullptr, std::to_string(answer).c_str(), "after", MB_OK);
                     }),
                ::testing::ExitedWithCode(2), "the message box offers no file to open");
    const std::string process = "process argv=[\"viewer\" \"/tmp/rows.txt\"]";
    const std::string opened = "open path=\"/tmp/rows.txt\" opened=yes";
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{
                  process, opened, process, opened,
                  "msgbox caption=\"caption\" icon=none buttons=ok text=\"list\" answer=ok",
                  "msgbox caption=\"after\" icon=none buttons=ok text=\"1\" answer=none",
                  "script-error line=4 action=\"open\" reason=\"the message box offers no "
                  "file to open\""}));
}

class SheetTest : public ScriptHostTest {
protected:
    INT_PTR RunSheet(const std::string& script, Log& log,
                     const std::function<void(sample::Sheet&)>& check = {}) {
        INT_PTR result = 0;
        Play(script, [&] {
            sample::Sheet sheet(log);
            result = sheet.DoModal();
            if (check) check(sheet);
        });
        return result;
    }
};

TEST_F(SheetTest, PagesSeeKeysBeforeTheSheetAndIdsAreLookedUpOnTheActivePage) {
    Log log;
    INT_PTR result = RunSheet(
        "set 1020 7\n"  // the month edit of page 0
        "key F6\n"
        "checkrow 1020 0 1\n"  // the list view of page 1 has the same id
        "checkrow 1020 1 0\n"
        "key ENTER 1022\n"  // the page swallows Enter on its item button
        "key F12\n",
        log, [](sample::Sheet& sheet) {
            EXPECT_EQ(sheet.m_page1.m_month, "7");
            EXPECT_EQ(sheet.m_checks, (std::vector<bool>{true, false, false}));
        });
    EXPECT_EQ(result, 2000);
    auto page = std::find(log.begin(), log.end(), "page1 key 117");
    auto sheetKey = std::find(log.begin(), log.end(), "sheet key 117");
    ASSERT_NE(page, log.end());
    EXPECT_LT(page, sheetKey);
    EXPECT_TRUE(Has(log, "month 7"));
    EXPECT_TRUE(Has(log, "item"));
    EXPECT_FALSE(Has(log, "sheet key 13"));
}

TEST_F(SheetTest, OwnButtonsReplaceTheHiddenStandardOnes) {
    Log log;
    RunSheet(
        "key F6\nkey F6\n"  // no page after the last
        "page 0\n"
        "key ESC\nanswer yes\n",
        log, [](sample::Sheet& sheet) {
            EXPECT_EQ(sheet.GetActiveIndex(), 0);
            EXPECT_FALSE(sheet.m_prev.m_hWnd);  // the window is gone once the sheet closed
        });
    EXPECT_TRUE(Has(log, "saved"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "page2 active"), 2);

    Log hidden;
    EXPECT_EXIT(RunSheet("click 1\n", hidden), ::testing::ExitedWithCode(2), "control 1 is hidden");
    EXPECT_EXIT(RunSheet("close\n", hidden), ::testing::ExitedWithCode(2), "no close box");
}

TEST_F(SheetTest, ListViewMenuCommandsAndToolTip) {
    Log log;
    RunSheet(
        "page 1\n"
        "menu 1020 1\n"  // check every row
        "menu 1020 3\n"  // the default: row 1 only (the separator is not a command)
        "click 1022\n"
        "key ESC\nanswer no\n",
        log, [&](sample::Sheet& sheet) {
            EXPECT_EQ(cp932::ToUtf8(sheet.m_page2.m_lastTip.view()), sample::U8(u8"預金"));
        });
    EXPECT_TRUE(Has(log, "menu 1"));
    EXPECT_TRUE(Has(log, "menu 3"));

    Log failing;
    EXPECT_EXIT(RunSheet("page 1\nmenu 1020 4\n", failing), ::testing::ExitedWithCode(2),
                "disabled");
    EXPECT_EXIT(RunSheet("page 1\nmenu 1020 9\n", failing), ::testing::ExitedWithCode(2),
                "only 4 commands");
    EXPECT_EXIT(RunSheet("page 1\nmenu 1022 1\n", failing), ::testing::ExitedWithCode(2),
                "no pop-up menu");
}

TEST_F(ScriptHostTest, ProgressCaptionsAndReparentingAreRecorded) {
    Play("", [&] {
        sample::Progress progress;
        ASSERT_TRUE(progress.Create(sample::kProgressId));
        progress.SetParent(CWnd::FromHandle(HwndFromId(777)));
        progress.ShowWindow(SW_SHOW);
        progress.InitProgress();
        progress.Advance(5, 4);
        progress.Advance(0, 25);
        EXPECT_EQ(progress.m_main.GetPos(), 26);
        EXPECT_EQ(progress.m_activity.GetPos(), 5);
        progress.Advance(990, 1000);
        EXPECT_EQ(progress.m_main.GetPos(), 37);
        // The bar stays within its range at both ends.
        progress.m_main.OffsetPos(5000);
        EXPECT_EQ(progress.m_main.GetPos(), 1000);
        progress.m_main.SetPos(-5);
        EXPECT_EQ(progress.m_main.GetPos(), 0);
        progress.EndDialog(1);
    });
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], sample::U8(u8"caller setparent hwnd=777 child=\"集計中\""));
    EXPECT_EQ(lines[1], sample::U8(u8"progress caption=\"集計中 0％\""));
    EXPECT_EQ(lines[3], sample::U8(u8"progress caption=\"集計中 2％\""));
    EXPECT_EQ(lines[4], sample::U8(u8"progress caption=\"集計中 99％\""));
    EXPECT_EQ(lines[5], sample::U8(u8"progress caption=\"集計中 100％\""));
}

}  // namespace
