// The conditions sheet and the account selection dialog in-process under the script host: item
// captions of both editions, the newer edition's arrangement, the button row, the keys, the
// tooltips, the checks of execute, and the selection dialog's edge cases.
#include <unistd.h>

#include <functional>
#include <map>

#include "frame/conditions/Texts.h"
#include "overview_statement/CollectDlg.h"
#include "overview_statement/ConditionEntrySheet.h"
#include "overview_statement/OverviewFiles.h"
#include "overview_statement/OverviewSettings.h"
#include "overview_support.h"

namespace overview_statement {
namespace {

using namespace overview_test;

// One control as captured: its text, its own WS_VISIBLE flag, whether it is enabled, and its
// rectangle in the parent's client coordinates.
struct Control {
    std::string text;  // UTF-8
    bool visible = false;
    bool enabled = false;
    CRect rect;
};

// The sheet's state at one "key Q": the active page index, the focused control's id (0 when
// nothing has focus), the button states, controls keyed by id for each page and for the sheet
// itself, the non-empty tooltips, the client rectangle and a copy of the assignments.
struct Shot {
    int page = -1;
    int focus = 0;
    bool prev = false, next = false, execute = false;
    std::map<int, Control> main, monthly, sheet, period;
    std::map<int, std::string> mainTips, monthlyTips;
    CRect client;
    AssignmentList assignments;
};

// A missing id yields a default Control (empty text, hidden, disabled), so the later at() lookups
// still find an entry for every id in the captured ranges.
Control Capture(CWnd* parent, int id) {
    Control c;
    CWnd* w = parent->GetDlgItem(id);
    if (!w) return c;
    CString text;
    w->GetWindowText(text);
    // The text is converted from code page 932 to UTF-8, so it compares directly with the U8
    // literals.
    c.text = cp932::ToUtf8(text.str());
    // A control of a page that is not shown keeps its own visibility.
    c.visible = (w->GetStyle() & WS_VISIBLE) != 0;
    c.enabled = w->IsWindowEnabled();
    w->GetWindowRect(&c.rect);
    // The screen rectangle is moved into the parent's client coordinates, so its tops compare with
    // DluToPixelsY values and the button row with the client size.
    parent->ScreenToClient(&c.rect);
    return c;
}

// A sheet that records a Shot on each Q key press and otherwise behaves as the real sheet.
class ProbeSheet : public ClConditionEntrySheet {
public:
    using ClConditionEntrySheet::ClConditionEntrySheet;
    std::vector<Shot> shots;

protected:
    // "key Q" takes a snapshot of the sheet as it stands.
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN && msg->wParam == 'Q') {
            shots.push_back(Take());
            // Returning TRUE swallows the key, so the sheet never acts on Q itself.
            return TRUE;
        }
        return ClConditionEntrySheet::PreTranslateMessage(msg);
    }

private:
    Shot Take() {
        Shot s;
        s.page = GetActiveIndex();
        s.focus = CWnd::GetFocus() ? CWnd::GetFocus()->GetDlgCtrlID() : 0;
        for (int id : {IDC_OUTPUT_PATH, IDC_BROWSE, IDC_OUTPUT_GROUP}) {
            // The period controls are read from m_page1 whether or not that page is active.
            s.period[id] = Capture(&m_page1, id);
        }
        s.prev = m_prevButton.IsWindowEnabled();
        s.next = m_nextButton.IsWindowEnabled();
        s.execute = m_executeButton.IsWindowVisible();
        GetClientRect(&s.client);
        // Every id in the range is captured, including unused ones, which come back as default
        // Controls.
        for (int id = 1020; id <= 1065; ++id) s.main[id] = Capture(&MainPage(), id);
        for (int id = 1029; id <= 1036; ++id) s.monthly[id] = Capture(&MonthlyPage(), id);
        // The class library's OK, Cancel and Apply are captured next to the own row 2000 to 2003,
        // so a test can check that the former are hidden and borrow Apply's height.
        for (int id : {IDOK, IDCANCEL, CPropertySheet::kApplyId, 2000, 2001, 2002, 2003}) {
            s.sheet[id] = Capture(this, id);
        }
        for (auto [page, tips] :
             {std::pair{&MainPage(), &s.mainTips}, std::pair{&MonthlyPage(), &s.monthlyTips}}) {
            for (int id = 1026; id <= 1065; ++id) {
                CWnd* w = page->GetDlgItem(id);
                // A control that is absent, or a page whose tooltip window was never created, adds
                // no entry.
                if (!w || !page->m_toolTip.m_hWnd) continue;
                CString tip;
                page->m_toolTip.GetText(tip, w);
                // Only non-empty tips are stored, so at() on an item without a tip fails the test
                // instead of comparing an empty string.
                if (!tip.IsEmpty()) (*tips)[id] = cp932::ToUtf8(tip.str());
            }
        }
        // The assignments are copied only when the sheet was given a list.
        if (m_pAssignments) s.assignments = *m_pAssignments;
        return s;
    }
};

class OverviewSheet : public InProcessBooks {
protected:
    // Resources are registered once per suite. The starting directory is saved because SetUp and
    // some tests change it.
    static void SetUpTestSuite() {
        InProcessBooks::SetUpTestSuite();
        ClConditionEntrySheet::RegisterResources();
        s_cwd = fs::current_path();
    }
    static void TearDownTestSuite() {
        fs::current_path(s_cwd);
        InProcessBooks::TearDownTestSuite();
    }
    void SetUp() override {
        InProcessBooks::SetUp();
        // When the base setup failed fatally, the rest is skipped so the test stops cleanly.
        if (HasFatalFailure()) return;
        // A settings file left by an earlier test would change the sheet's starting conditions, so
        // the folder is wiped first.
        fs::remove_all(s_home->settings());
        // The delivered files are read from the current directory, the program's folder.
        fs::current_path(BinDir());
        m_data = Selected();
    }
    // The directory is restored after each test, since some tests move into a copy of the program
    // folder.
    void TearDown() override { fs::current_path(s_cwd); }

    struct Outcome {
        INT_PTR result = -1;
        std::vector<std::string> transcript;
        std::vector<Shot> shots;
        AssignmentList assignments;
        short toMonth = 0;
        short taxInclusive = 0;
        std::string path;
    };

    // Runs a sheet as the controller fills it, playing `script`.
    Outcome RunSheet(const std::string& script, int edition,
                     const std::function<void(frame::ConditionFacts&)>& adjust = {}) {
        Outcome out;
        const fs::path transcript = m_work / "transcript.txt";
        // An old transcript is removed so lines from an earlier run cannot appear in this one.
        fs::remove(transcript);
        // The sheet is built and shown inside the callback that Play runs while it plays the
        // script, and the results are read before the callback returns.
        Play(script, transcript, [&] {
            ProbeSheet sheet(kSheetCaption, nullptr, 0, edition);
            frame::ConditionFacts facts;
            facts.owner = {"demo-corp", 1, 1, "{TEST}"};
            facts.company = frame::GetCaptionText(0, &m_data);
            facts.period = frame::GetCaptionText(1, &m_data);
            facts.data = m_data;
            // A test's adjust runs after the default facts are filled and before TakeFacts, so it
            // can override any of them.
            if (adjust) adjust(facts);
            sheet.TakeFacts(facts);
            // The sheet works on the fixture's own lists, so edits made in the dialogs are visible
            // in m_assignments after the run.
            sheet.m_pAssignments = &m_assignments;
            sheet.m_pItems = &m_items;
            out.result = sheet.DoModal();
            out.shots = sheet.shots;
            out.toMonth = sheet.GetConditions().toMonth;
            out.taxInclusive = sheet.GetConditions().taxInclusive;
            out.path = cp932::ToUtf8(sheet.m_strOutputPath.str());
        });
        out.assignments = m_assignments;
        for (const std::string& line : ReadLines(transcript)) {
            // Lines starting with "progress" are left out, so the checks see only the remaining
            // entries such as message boxes.
            if (line.rfind("progress", 0) != 0) out.transcript.push_back(line);
        }
        return out;
    }

    static inline fs::path s_cwd;
    StDATAINFO m_data{};
    AssignmentList m_assignments;
    ItemList m_items;
};

// Esc asks whether to stop, and "no" is the answer; tests that use it end with IDC_SHEET_CANCEL.
const std::string kCancelNo = "key ESC\nanswer no\n";

TEST_F(OverviewSheet, NewerEditionCaptionsArrangementButtonsAndTips) {
    Outcome out = RunSheet("key Q\n" + kCancelNo, kEditionQM59);
    EXPECT_EQ(out.result, IDC_SHEET_CANCEL);
    ASSERT_EQ(out.shots.size(), 1u);
    const Shot& s = out.shots[0];
    EXPECT_EQ(s.main.at(1020).text, U8(u8"売上(収入)金額"));
    EXPECT_EQ(s.main.at(1026).text, U8(u8"うち兼業売上高"));
    EXPECT_EQ(s.main.at(1027).text, U8(u8"売上原価のうち"));
    EXPECT_EQ(s.main.at(1035).text, U8(u8"純資産の部合計"));
    EXPECT_EQ(s.main.at(1025).text, U8(u8"特別利益"));
    EXPECT_TRUE(s.main.at(1025).visible);
    EXPECT_EQ(s.main.at(1034).text, U8(u8"特別損失"));
    EXPECT_TRUE(s.main.at(1034).visible);
    EXPECT_EQ(s.main.at(1024).text, U8(u8"税引前当期損益"));
    // The newer edition hides and disables 1047, while the older one shows it with a caption.
    EXPECT_FALSE(s.main.at(1047).visible);
    EXPECT_FALSE(s.main.at(1047).enabled);
    EXPECT_EQ(s.main.at(1048).text, U8(u8"うち現金預金"));
    EXPECT_EQ(s.monthly.at(1036).text, U8(u8"月別その他経費"));

    // 1060 stands at the former top of 1049; every moved control keeps its distances.
    using classlib::DluToPixelsY;
    // d is the shift of 1060, from 5 DLU to 35 DLU; the older edition keeps it at 5. Each pair
    // gives a control's former top in DLU, and its new top is that plus d, so 1062 lands at
    // DluToPixelsY(167) + d.
    const int d = DluToPixelsY(35) - DluToPixelsY(5);
    EXPECT_EQ(s.main.at(1060).rect.top, DluToPixelsY(35));
    const std::pair<int, int> moved[] = {{1062, 167}, {1035, 247}, {1044, 63}, {1045, 15},
                                         {1053, 195}, {1054, 177}, {1048, 19}, {1052, 83},
                                         {1058, 146}, {1061, 182}, {1065, 230}};
    for (const auto& [id, y] : moved) EXPECT_EQ(s.main.at(id).rect.top, DluToPixelsY(y) + d) << id;
    // 1024 lines up with 1045 on the left, and 1024 and 1034 stand at fixed DLU tops rather than
    // shifted ones.
    EXPECT_EQ(s.main.at(1024).rect.left, s.main.at(1045).rect.left - 0);
    EXPECT_EQ(s.main.at(1024).rect.top, DluToPixelsY(19));
    EXPECT_EQ(s.main.at(1034).rect.top, DluToPixelsY(5));

    // The own button row replaces the class library's buttons.
    for (int id : {IDOK, IDCANCEL, CPropertySheet::kApplyId}) EXPECT_FALSE(s.sheet.at(id).visible);
    const int w = s.client.Width();
    const int h = s.client.Height();
    // With a client width of 420, q = (420 - 20) / 4 = 100, so the buttons start at 8, 102, 228
    // and 322 and are each 90 wide. With a height of 420, their top is 420 - 20 = 400.
    const int q = (w - 20) / 4;
    const std::pair<int, int> row[] = {
        {2002, 8}, {2003, q + 2}, {2000, w - 2 * q + 8}, {2001, w - q + 2}};
    for (const auto& [id, left] : row) {
        const Control& b = s.sheet.at(id);
        EXPECT_TRUE(b.visible) << id;
        EXPECT_EQ(b.rect.left, left) << id;
        EXPECT_EQ(b.rect.top, h - h / 21) << id;
        EXPECT_EQ(b.rect.Width(), q - 10) << id;
        // Height comes from the hidden Apply button, the only class-library button measured.
        EXPECT_EQ(b.rect.Height(), s.sheet.at(CPropertySheet::kApplyId).rect.Height()) << id;
    }
    EXPECT_EQ(s.sheet.at(2000).text, U8(u8"実行(F12)"));
    // On the first page, only next is enabled.
    EXPECT_FALSE(s.prev);
    EXPECT_TRUE(s.next);

    EXPECT_EQ(s.mainTips.at(1048), U8(u8"現金 / 普通預金"));
    EXPECT_EQ(s.mainTips.at(1026), U8(u8"集約されている科目はありません。"));
    EXPECT_EQ(s.monthlyTips.at(1029), U8(u8"製品売上高 / 商品売上高"));
}

TEST_F(OverviewSheet, OlderEditionKeepsItsButtonAndTheCapitalCaption) {
    // Zeroing companiesAct brings back the older caption of 1035; the older edition also hides
    // 1025 and 1034 and leaves 1060 at 5 DLU.
    Outcome out = RunSheet("key Q\n" + kCancelNo, kEditionQM55,
                           [](frame::ConditionFacts& facts) { facts.data.companiesAct = 0; });
    ASSERT_EQ(out.shots.size(), 1u);
    const Shot& s = out.shots[0];
    EXPECT_EQ(s.main.at(1035).text, U8(u8"資本の部合計"));
    EXPECT_TRUE(s.main.at(1047).visible);
    EXPECT_EQ(s.main.at(1047).text, U8(u8"支払利息割引料"));
    EXPECT_FALSE(s.main.at(1025).visible);
    EXPECT_FALSE(s.main.at(1034).visible);
    EXPECT_EQ(s.main.at(1024).text, U8(u8"税引前当期損益"));
    EXPECT_EQ(s.main.at(1060).rect.top, classlib::DluToPixelsY(5));
    EXPECT_EQ(s.mainTips.at(1048), U8(u8"現金 / 普通預金"));
    EXPECT_EQ(s.mainTips.at(1047), U8(u8"支払利息"));
}

TEST_F(OverviewSheet, DashCaptionsAndItemsWithoutRecords) {
    // The two data files are copied into a work folder, so editing them leaves the delivered files
    // untouched. The current directory moves there because the files are read from it.
    const fs::path bin = m_work / "bin";
    fs::create_directories(bin);
    for (const char* name : {"Quorvin24ToQm59_G_GaiKmk.dat", "Quorvin24ToQm59_G_DefKmk.dat"}) {
        fs::copy(BinDir() / name, bin / name);
    }
    std::string items = ReadFile(bin / "Quorvin24ToQm59_G_GaiKmk.dat");
    // replaceLine finds the first line that begins with start after a CRLF and replaces its text
    // up to the next CRLF, keeping both line breaks; a match on the file's very first line is
    // never found.
    auto replaceLine = [&](const std::string& start, const std::string& with) {
        std::size_t at = items.find("\r\n" + start) + 2;
        std::size_t end = items.find("\r\n", at);
        items.replace(at, end - at, with);
    };
    // Dashes in these records produce the empty captions checked below.
    replaceLine("2/", "2/2/40888100/-/-;");
    replaceLine("11/", "11/2/0/-/URIAGESOURIEKI;");
    replaceLine("4/", "");  // item 4 has no record: its button has nothing to open
    // Removes the first doubled line break in the file.
    items.erase(items.find("\r\n\r\n"), 2);
    // The file is written in binary so the CRLF line ends stay as they are.
    std::ofstream(bin / "Quorvin24ToQm59_G_GaiKmk.dat", std::ios::binary) << items;
    fs::current_path(bin);
    Outcome out = RunSheet("key Q\n" + kCancelNo, kEditionQM59);
    ASSERT_EQ(out.shots.size(), 1u);
    const Shot& s = out.shots[0];
    EXPECT_EQ(s.main.at(1026).text, "");
    EXPECT_FALSE(s.main.at(1026).enabled);
    EXPECT_EQ(s.main.at(1022).text, "");
    EXPECT_FALSE(s.main.at(1029).enabled);
    EXPECT_TRUE(s.main.at(1030).enabled);
}

TEST_F(OverviewSheet, PageKeysAndTheWaysTheSheetDoesNotEnd) {
    // F5 and F6 step back and forward without going past either end. Shift+Enter changes nothing,
    // Enter on 1002 stays on page 0, and Enter on 2003 moves to page 1. Enter on 2001 with "no"
    // ends the run with the information box.
    const std::string script =
        "key F5\nkey Q\n"           // page 0: nothing
        "key F6\nkey Q\n"           // page 1: both enabled
        "key F6\nkey Q\n"           // page 2: next disabled
        "key F6\nkey Q\n"           // stays
        "key ENTER shift\nkey Q\n"  // Shift+Enter ends nothing
        "key F5\nkey F5\n"
        "key ENTER 1002\nkey Q\n"  // Enter walks the period page
        "key ENTER 2003\nkey Q\n"  // Enter on the next button
        "key ENTER 2001\nanswer no\n";
    Outcome out = RunSheet(script, kEditionQM59);
    EXPECT_EQ(out.result, IDC_SHEET_CANCEL);
    ASSERT_EQ(out.shots.size(), 7u);
    // One entry per Q: the page index and whether prev and next were enabled at that moment.
    const int pages[] = {0, 1, 2, 2, 2, 0, 1};
    const bool prev[] = {false, true, true, true, true, false, true};
    const bool next[] = {true, true, false, false, false, true, true};
    for (std::size_t i = 0; i < out.shots.size(); ++i) {
        EXPECT_EQ(out.shots[i].page, pages[i]) << i;
        EXPECT_EQ(out.shots[i].prev, prev[i]) << i;
        EXPECT_EQ(out.shots[i].next, next[i]) << i;
    }
    EXPECT_EQ(out.transcript.back(),
              Box("information", "ok", Cp(u8"｢事業概況書｣の集計を中止します。"), "ok"));
}

TEST_F(OverviewSheet, ExecuteChecksMonthsIntroductionAndPath) {
    const std::string period =
        Box("exclamation", "ok",
            Cp(u8"集計期間に誤りがあります。\n\n集計期間を設定しなおしてください。"), "ok");
    const std::string intro =
        Box("exclamation", "ok", Cp(u8"集計期間には、導入開始月より前は指定できません。"), "ok");
    const std::string script =
        "set 1002 13\nkey F12\nset 1002 \nkey F12\nset 1002 8\nkey F12\n"
        "set 1002 9\nset 1008 \nkey F12\nfile cancel\n"
        "set 1008 " +
        cp932::ToUtf8(Drive(m_work / "o.xml")) + "\nkey F12\n";
    Outcome out = RunSheet(script, kEditionQM59,
                           [](frame::ConditionFacts& facts) { facts.data.introMonth = 6; });
    EXPECT_EQ(out.result, IDC_SHEET_EXECUTE);
    ASSERT_GE(out.transcript.size(), 4u);
    EXPECT_EQ(out.transcript[0], period);
    EXPECT_EQ(out.transcript[1], period);
    EXPECT_EQ(out.transcript[2], intro);
    EXPECT_NE(out.transcript[3].find(U8(u8"出力先")), std::string::npos) << out.transcript[3];
    // The last accepted month, 9, is what the sheet returns.
    EXPECT_EQ(out.toMonth, 9);
    EXPECT_EQ(out.path, cp932::ToUtf8(Drive(m_work / "o.xml")));
}

// The conditions of a file without its assignments keep their to month and path, but the
// tax-inclusive choice follows the books with the default assignments.
TEST_F(OverviewSheet, ConditionsWithoutAssignmentsTakeTheBooksTaxChoice) {
    const std::string values = "[P1]\n5/1/0/Z:\\p.xml\n" + Cp(u8"[終了]") + "\n";
    const struct {
        const char* name;
        std::string text;
        short taxInclusive;
    } cases[] = {
        {"without assignments", values, 0},
        {"with assignments", values + "[P2/P3]\n" + Cp(u8"[終了]") + "\n", 1},
    };
    for (const auto& c : cases) {
        // The settings file is named from the same owner facts RunSheet sets, so the sheet reads
        // exactly this text when it opens.
        fs::create_directories(s_home->settings());
        std::ofstream(s_home->settings() / SettingsFileName(kEditionQM59, "demo-corp", 1, "{TEST}"),
                      std::ios::binary)
            << c.text;
        Outcome out = RunSheet(kCancelNo, kEditionQM59);
        EXPECT_EQ(out.toMonth, 5) << c.name;
        EXPECT_EQ(out.taxInclusive, c.taxInclusive) << c.name;
        EXPECT_EQ(out.path, "Z:\\p.xml") << c.name;
    }
}

TEST_F(OverviewSheet, FixedPathIsNotQuestionedAndEnterOnTheCheckBoxGoesToNext) {
    // An existing file with known content shows that executing to a fixed path neither asks about
    // it nor writes it.
    std::ofstream(m_work / "fixed.xml") << "old";
    const std::string fixed = Drive(m_work / "fixed.xml");
    Outcome out = RunSheet("key ENTER 1003\nkey Q\nkey F12\n", kEditionQM59,
                           [&](frame::ConditionFacts& facts) { facts.fixedPath = fixed; });
    EXPECT_EQ(out.result, IDC_SHEET_EXECUTE);
    // No box or dialog is raised on the whole way to execute.
    EXPECT_TRUE(out.transcript.empty()) << out.transcript[0];
    ASSERT_EQ(out.shots.size(), 1u);
    const Shot& s = out.shots[0];
    // Enter on the check box 1003 moves focus to the next button.
    EXPECT_EQ(s.focus, IDC_SHEET_NEXT);
    EXPECT_FALSE(s.period.at(IDC_OUTPUT_PATH).enabled);
    EXPECT_FALSE(s.period.at(IDC_BROWSE).enabled);
    EXPECT_EQ(s.period.at(IDC_OUTPUT_GROUP).text, U8(u8"出力先"));
    EXPECT_EQ(ReadFile(m_work / "fixed.xml"), "old");
}

TEST_F(OverviewSheet, SelectionChangesTheTipAndEnterOpensTheDialog) {
    // Item 22: uncheck deposits (row 1), keep cash; then Enter on 1049 opens item 23 and Esc
    // leaves it as it was.
    const std::string script =
        "key F6\nclick 1048\ncheckrow 1030 1 0\nkey F12\n"
        "key ENTER 1049\nkey ESC\nkey Q\n" +
        kCancelNo;
    Outcome out = RunSheet(script, kEditionQM59);
    ASSERT_EQ(out.shots.size(), 1u);
    EXPECT_EQ(out.shots[0].mainTips.at(1048), U8(u8"現金"));
    EXPECT_EQ(out.shots[0].mainTips.at(1049), U8(u8"売掛金"));
    int item22 = 0;
    // Counts item 22's records: only cash remains, one record.
    for (const AssignmentRecord& r : out.assignments) item22 += r.itemCode == 22;
    EXPECT_EQ(item22, 1);
}

// ---- The selection dialog on its own ---------------------------------------------------------

class ProbeCollect : public ClCollectDlg {
public:
    // Filled in OnInitDialog after the base class has set up the dialog, so they show the state
    // the user first sees.
    bool allChecked = false;
    std::vector<std::string> rows;  // "code name" of each row after initialisation

protected:
    BOOL OnInitDialog() override {
        BOOL result = ClCollectDlg::OnInitDialog();
        allChecked = IsDlgButtonChecked(IDC_ALL_ACCOUNTS) == BST_CHECKED;
        auto* list = static_cast<CListCtrl*>(GetDlgItem(IDC_ACCOUNT_LIST));
        for (int row = 0; row < list->GetItemCount(); ++row) {
            rows.push_back(
                cp932::ToUtf8((list->GetItemText(row, 0) + " " + list->GetItemText(row, 1)).str()));
        }
        return result;
    }
};

class OverviewCollect : public OverviewSheet {
protected:
    // Dereferences the lookup directly, so it is meant only for account codes known to exist.
    std::string Key(long code) { return *AccountKeyOfCode(code); }

    struct Seen {
        bool allChecked = false;
        std::vector<std::string> rows;
    };

    Seen Run(const std::string& script, short item, std::uint32_t classCode) {
        // Only the first class slot is set. A class code of 0 leaves the dialog with no classes,
        // which lists all main accounts.
        m_classes = {};
        m_classes[0] = classCode;
        ProbeCollect dialog;
        // The dialog is declared outside the callback so its recorded fields can still be read
        // once the run is over.
        Play(script, m_work / "transcript.txt", [&] {
            dialog.m_nItemCode = item;
            dialog.m_strCaption = "item";
            dialog.m_pClassCodes = &m_classes;
            dialog.m_pAssignments = &m_assignments;
            dialog.m_pDefaults = &m_defaults;
            dialog.DoModal();
        });
        return {dialog.allChecked, dialog.rows};
    }

    std::vector<std::string> KeysOf(short item) const {
        // Keys of one item in list order, which the order checks rely on.
        std::vector<std::string> keys;
        for (const AssignmentRecord& r : m_assignments) {
            if (r.itemCode == item) keys.push_back(r.key);
        }
        return keys;
    }

    std::array<std::uint32_t, kClassCodeCount> m_classes{};
    AssignmentList m_defaults;
};

TEST_F(OverviewCollect, AnAccountOutsideTheClassesShowsAllMainAccounts) {
    m_assignments = {{22, Key(113)}};
    // Account 113 lies outside the item's classes, so the dialog opens with all accounts checked
    // and lists more than 40 rows, none naming these two.
    Seen d = Run("key ESC\n", 22, 0x80888010);
    EXPECT_TRUE(d.allChecked);
    EXPECT_GT(d.rows.size(), 40u);
    for (const std::string& row : d.rows) {
        EXPECT_EQ(row.find(U8(u8"さくら通り銀行")), std::string::npos);
        EXPECT_EQ(row.find(U8(u8"株式会社北星工業")), std::string::npos);
    }
    // Cancel leaves the list untouched.
    EXPECT_EQ(KeysOf(22), std::vector<std::string>{Key(113)});

    // This run's result is not used; the next run starts with an account inside the classes.
    Run("key ESC\n", 22, 0x80888010);
    m_assignments = {{22, Key(111)}};
    Seen inClass = Run("key ESC\n", 22, 0x80888010);
    EXPECT_FALSE(inClass.allChecked);
    EXPECT_EQ(inClass.rows, std::vector<std::string>{"111 " + U8(u8"現金")});
}

TEST_F(OverviewCollect, WithoutClassCodesAllMainAccountsAreListed) {
    Seen d = Run("key ESC\n", 11, 0);
    EXPECT_FALSE(d.allChecked);
    ASSERT_FALSE(d.rows.empty());
    EXPECT_EQ(d.rows[0], "111 " + U8(u8"現金"));
}

TEST_F(OverviewCollect, SetWithNothingCheckedRemovesKeyWordsToo) {
    // Unchecking row 0 and pressing F12 removes every record of item 20, the word key SISAN
    // included, while item 4's record stays.
    m_assignments = {{20, "SISAN"}, {4, "FUSAI"}, {20, Key(111)}};
    Run("checkrow 1030 0 0\nkey F12\n", 20, 0x80888010);
    EXPECT_TRUE(KeysOf(20).empty());
    EXPECT_EQ(KeysOf(4), std::vector<std::string>{"FUSAI"});
}

TEST_F(OverviewCollect, DefaultsRestoreAccountsWithoutKeyWords) {
    m_defaults = {{22, Key(111)}, {22, "SISAN"}, {22, Key(112)}, {23, Key(113)}};
    m_assignments = {{22, "FUSAI"}};
    // Deposits are not listed under the cash class, yet stay checked and assigned; the listed
    // cash is taken again from its row, so it comes last.
    Run("menu 1030 1\nkey F12\n", 22, 0x80888010);
    // The defaults' word key SISAN, the old FUSAI and item 23's record are all missing from the
    // result.
    EXPECT_EQ(KeysOf(22), (std::vector<std::string>{Key(112), Key(111)}));
}

TEST_F(OverviewCollect, ChecksSurviveSwitchingBackToTheClasses) {
    // All accounts, check 売掛金 (row of 113), back to the item's classes, set.
    Seen d = Run("click 1031\ncheckrow 1030 2 1\nclick 1031\nkey F12\n", 22, 0x80888010);
    EXPECT_EQ(KeysOf(22), (std::vector<std::string>{Key(113)}));
}

TEST_F(OverviewCollect, MenuCommandsCheckAndClear) {
    // Menu entry 4 then F12 assigns more than 40 accounts, entry 5 assigns none, and entry 2 with
    // Enter on 1032 leaves only 111.
    Run("menu 1030 4\nkey F12\n", 22, 0x80888010);
    const std::size_t all = KeysOf(22).size();
    EXPECT_GT(all, 40u);
    Run("menu 1030 5\nkey F12\n", 22, 0x80888010);
    EXPECT_TRUE(KeysOf(22).empty());
    Run("menu 1030 2\nkey ENTER 1032\n", 22, 0x80888010);
    EXPECT_EQ(KeysOf(22), (std::vector<std::string>{Key(111)}));
}

TEST(AccountNames, TrailingBlanksOfBothWidthsAreDropped) {
    const std::string name = Cp(u8"現金　 　");
    // Both the half-width and the full-width trailing blanks go, in any mix.
    EXPECT_EQ(TrimAccountName(name.c_str(), name.size()), Cp(u8"現金"));
    // A trail byte 0x40 is no blank.
    const std::string kanji = "\x83\x40";  // katakana small a
    // Trimming steps by characters, so a two-byte character whose second byte is 0x40 stays whole.
    EXPECT_EQ(TrimAccountName(kanji.c_str(), kanji.size()), kanji);
}

}  // namespace
}  // namespace overview_statement
