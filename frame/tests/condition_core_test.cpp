// The conditions engine's own rules: the settings key by the program's data-ID rule, and the
// settings line read and composed by the program's form, each number within its range or left at
// its default, and a path the caller fixed never composed into the line.
#include "frame/ConditionCore.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;

// Builds rules with a placeholder caption, notice and zero control ids, so each test varies only
// the settings form and the data-ID rule, which is Whole unless given.
frame::ConditionRules RulesOf(frame::SettingsForm form,
                              frame::DataIdInKey rule = frame::DataIdInKey::Whole) {
    return {.caption = "caption",
            .cancelNotice = "notice",
            .controls = {0, 0, 0, 0},
            .settings = std::move(form),
            .dataIdInKey = rule};
}

TEST(ConditionCore, SettingsKeyTakesTheDataIdByTheProgramsRule) {
    // Exactly 34 bytes (a brace, 32 letters and a brace), so First34 keeps it whole and drops only
    // what follows, as the XY cases show.
    const std::string id34 = "{" + std::string(32, 'A') + "}";
    // 33 single bytes, then a double-byte character across the 34-byte boundary.
    const std::string across = std::string(33, 'B') + Cp(u8"表") + "C";
    // Every key is owner, slash, number, slash, data ID and a colon; under First34 the across ID
    // keeps only its 33 letters, so the character that straddles the boundary is dropped whole.
    const struct {
        frame::DataIdInKey rule;
        std::string dataId;
        std::string key;
    } cases[] = {
        {frame::DataIdInKey::Whole, id34, "u/7/" + id34 + ":"},
        {frame::DataIdInKey::First34, id34, "u/7/" + id34 + ":"},
        {frame::DataIdInKey::Whole, id34 + "XY", "u/7/" + id34 + "XY:"},
        {frame::DataIdInKey::First34, id34 + "XY", "u/7/" + id34 + ":"},
        {frame::DataIdInKey::First34, across, "u/7/" + std::string(33, 'B') + ":"},
    };
    for (const auto& c : cases) {
        CDialog dialog;
        CEdit edit;
        CButton execute;
        CString path;
        // Each case is checked twice: once with the owner's parts given directly, and once with
        // the same owner stored by TakeFacts and the key asked for with no arguments; the owner's
        // third value, 9, never shows in the key.
        frame::ConditionCore core(dialog, edit, execute, path, RulesOf({}, c.rule));
        EXPECT_EQ(core.SettingsKey("u", 7, c.dataId), c.key) << c.dataId;
        frame::ConditionFacts facts;
        facts.owner = frame::SettingsOwner{"u", 7, 9, c.dataId};
        core.TakeFacts(facts);
        EXPECT_EQ(core.SettingsKey(), c.key);
    }
}

// Lines are read into a month of range 1 to 12 and a flag of 0 to 1; a number out of range, with
// no leading digits, empty or beyond a long leaves its variable as it was, while the text after
// the numbers is read whole as the path, slashes included.
TEST(ConditionCore, ANumberOutsideItsRangeOrUnreadableKeepsItsDefault) {
    const frame::SettingsForm months{nullptr, {{1, 12}, {0, 1}}};
    // The extra true takes the path after the last slash, so a two-field line still yields month
    // 4, and a full line keeps only b.xml of its path.
    const frame::SettingsForm lastSlash{nullptr, {{1, 12}, {0, 1}}, true};
    const struct {
        const char* name;
        const frame::SettingsForm* form;
        std::string values;
        short month, flag;
        std::string path;
    } cases[] = {
        {"both in range", &months, "1/0/C:\\a.xml", 1, 0, "C:\\a.xml"},
        {"both at the top", &months, "12/1/C:\\a.xml", 12, 1, "C:\\a.xml"},
        {"month below", &months, "0/1/p", 7, 1, "p"},
        {"month above", &months, "13/1/p", 7, 1, "p"},
        {"flag above", &months, "3/2/p", 3, 9, "p"},
        {"flag below", &months, "3/-1/p", 3, 9, "p"},
        {"no digits", &months, "x/1/p", 7, 1, "p"},
        {"empty field", &months, "/1/p", 7, 1, "p"},
        {"beyond a long", &months, "99999999999999999999/1/p", 7, 1, "p"},
        {"leading digits", &months, "4x/1/p", 4, 1, "p"},
        {"path with slashes", &months, "4/1/Z:\\a/b.xml", 4, 1, "Z:\\a/b.xml"},
        {"numbers missing", &months, "p", 7, 9, "p"},
        {"last slash: older line", &lastSlash, "4/C:\\a.xml", 4, 9, "C:\\a.xml"},
        {"last slash: cut path", &lastSlash, "4/1/Z:\\a/b.xml", 4, 1, "b.xml"},
    };
    for (const auto& c : cases) {
        CDialog dialog;
        CEdit edit;
        CButton execute;
        CString shown;
        frame::ConditionCore core(dialog, edit, execute, shown, RulesOf(*c.form));
        // The start values 7 and 9 are never read by any case, so an expected 7 or 9 shows a kept
        // value; with numbers missing both stay and the whole text becomes the path.
        short month = 7;
        int flag = 9;
        std::string path = "unset";
        EXPECT_TRUE(core.ReadSettings(c.values, {&month, &flag}, &path)) << c.name;
        EXPECT_EQ(month, c.month) << c.name;
        EXPECT_EQ(flag, c.flag) << c.name;
        EXPECT_EQ(path, c.path) << c.name;
        // The path read is the one stored when none is given.
        EXPECT_EQ(core.SettingsValues({month, flag}, nullptr),
                  std::to_string(c.month) + "/" + std::to_string(c.flag) + "/" + c.path)
            << c.name;
    }
    // With no stored line ReadSettings answers false and the month stays 5.
    CDialog dialog;
    CEdit edit;
    CButton execute;
    CString shown;
    frame::ConditionCore core(dialog, edit, execute, shown, RulesOf(months));
    short month = 5;
    EXPECT_FALSE(core.ReadSettings(std::nullopt, {&month, nullptr}));
    EXPECT_EQ(month, 5);
}

// Before TakeFacts the path passed in is composed; once the caller fixes a path, the line keeps
// the path read, C:\kept.xml, whether the caller's path or none is passed.
TEST(ConditionCore, APathTheCallerFixedIsNeverComposed) {
    CDialog dialog;
    CEdit edit;
    CButton execute;
    CString shown;
    frame::ConditionCore core(dialog, edit, execute, shown, RulesOf({nullptr, {{0, 9}}}));
    ASSERT_TRUE(core.ReadSettings(std::string("1/C:\\kept.xml"), {nullptr}));
    EXPECT_EQ(core.SettingsValues({2}, "C:\\typed.xml"), "2/C:\\typed.xml");
    frame::ConditionFacts facts;
    facts.fixedPath = "C:\\caller.xml";
    core.TakeFacts(facts);
    EXPECT_EQ(core.SettingsValues({2}, "C:\\caller.xml"), "2/C:\\kept.xml");
    EXPECT_EQ(core.SettingsValues({2}, nullptr), "2/C:\\kept.xml");
}

}  // namespace
