// The conditions engine's own rules: the settings key by the program's data-ID rule, the settings
// line read into a conditions record and composed from it by the record's table, each number
// within its range or left at its field's default, and a path the caller fixed never composed
// into the line.
#include "frame/conditions/ConditionCore.h"
#include "frame/conditions/ConditionRecord.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;

frame::ConditionRules RulesOf(frame::SettingsForm form,
                              frame::DataIdInKey rule = frame::DataIdInKey::Whole) {
    return {.caption = "caption",
            .cancelNotice = "notice",
            .controls = {0, 0, 0, 0},
            .settings = std::move(form),
            .dataIdInKey = rule};
}

TEST(ConditionCore, SettingsKeyTakesTheDataIdByTheProgramsRule) {
    const std::string id34 = "{" + std::string(32, 'A') + "}";
    // 33 single bytes, then a double-byte character across the 34-byte boundary.
    const std::string across = std::string(33, 'B') + Cp(u8"表") + "C";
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
        frame::ConditionCore core(dialog, edit, execute, path, RulesOf({}, c.rule));
        EXPECT_EQ(core.SettingsKey("u", 7, c.dataId), c.key) << c.dataId;
        frame::ConditionFacts facts;
        facts.owner = frame::SettingsOwner{"u", 7, 9, c.dataId};
        core.TakeFacts(facts);
        EXPECT_EQ(core.SettingsKey(), c.key);
    }
}

// A record of the three kinds a dialog keeps, each field of a type of its own.
struct Probe {
    short month = 0;
    int flag = 0;
    BYTE choice = 0;
    std::string path;
};
const frame::ConditionField<Probe> kProbeFields[] = {
    frame::Reserved<Probe>("reserved"),
    frame::Field<&Probe::month>("month", 1, 12, frame::kLastMonth),
    frame::Field<&Probe::flag>("flag", 0, 1, frame::ByDefault(1)),
    frame::Field<&Probe::choice>("choice", 0, 255, frame::kGiven),
};
const frame::ConditionFields<Probe> kProbe(kProbeFields);

// An April-to-March year: the last month 3.
StDATAINFO AprilToMarch() {
    StDATAINFO data{};
    data.periodStart = 20240401;
    data.periodEnd = 20250331;
    return data;
}

TEST(ConditionRecord, ANumberOutsideItsRangeOrUnreadableKeepsItsFieldsDefault) {
    const frame::SettingsForm months{nullptr, frame::RangesOf(kProbe)};
    const frame::SettingsForm lastSlash{nullptr, frame::RangesOf(kProbe), true};
    const struct {
        const char* name;
        const frame::SettingsForm* form;
        std::string values;
        short month;
        int flag;
        BYTE choice;
        std::string path;
    } cases[] = {
        {"all in range", &months, "9/1/0/0/C:\\a.xml", 1, 0, 0, "C:\\a.xml"},
        {"all at the top", &months, "-9/12/1/255/C:\\a.xml", 12, 1, 255, "C:\\a.xml"},
        {"month below", &months, "0/0/0/4/p", 3, 0, 4, "p"},
        {"month above", &months, "0/13/0/4/p", 3, 0, 4, "p"},
        {"flag above", &months, "0/5/2/4/p", 5, 1, 4, "p"},
        {"flag below", &months, "0/5/-1/4/p", 5, 1, 4, "p"},
        {"choice above", &months, "0/5/0/256/p", 5, 0, 7, "p"},
        {"choice below", &months, "0/5/0/-1/p", 5, 0, 7, "p"},
        {"no digits", &months, "0/x/0/4/p", 3, 0, 4, "p"},
        {"empty field", &months, "0//0/4/p", 3, 0, 4, "p"},
        {"beyond a long", &months, "0/99999999999999999999/0/4/p", 3, 0, 4, "p"},
        {"leading digits", &months, "0/4x/0/4/p", 4, 0, 4, "p"},
        {"path with slashes", &months, "0/4/0/4/Z:\\a/b.xml", 4, 0, 4, "Z:\\a/b.xml"},
        {"numbers missing", &months, "p", 3, 1, 7, "p"},
        {"last slash: older line", &lastSlash, "0/4/0/C:\\a.xml", 4, 0, 7, "C:\\a.xml"},
        {"last slash: cut path", &lastSlash, "0/4/0/4/Z:\\a/b.xml", 4, 0, 4, "b.xml"},
    };
    for (const auto& c : cases) {
        CDialog dialog;
        CEdit edit;
        CButton execute;
        CString shown;
        frame::ConditionCore core(dialog, edit, execute, shown, RulesOf(*c.form));
        Probe given;
        given.choice = 7;
        Probe probe = frame::DefaultsOf(kProbe, AprilToMarch(), given);
        const auto numbers = core.ReadNumbers(c.values);
        ASSERT_TRUE(numbers) << c.name;
        frame::PutNumbers(kProbe, *numbers, probe);
        EXPECT_EQ(probe.month, c.month) << c.name;
        EXPECT_EQ(probe.flag, c.flag) << c.name;
        EXPECT_EQ(probe.choice, c.choice) << c.name;
        EXPECT_EQ(core.PathRead(), c.path) << c.name;
        // The reserved number is stored as 0 whatever was read, and the path read is the one
        // stored when none is given.
        EXPECT_EQ(core.SettingsValues(frame::NumbersOf(kProbe, probe), nullptr),
                  "0/" + std::to_string(c.month) + "/" + std::to_string(c.flag) + "/" +
                      std::to_string(c.choice) + "/" + c.path)
            << c.name;
    }
    CDialog dialog;
    CEdit edit;
    CButton execute;
    CString shown;
    frame::ConditionCore core(dialog, edit, execute, shown, RulesOf(months));
    EXPECT_FALSE(core.ReadNumbers(std::nullopt));
}

// Each field goes to its own place in the line and comes back to its own field: two fields
// swapped in the table, or a field bound to another's member, change the line.
TEST(ConditionRecord, EveryFieldHasItsOwnPlaceInTheLine) {
    CDialog dialog;
    CEdit edit;
    CButton execute;
    CString shown;
    frame::ConditionCore core(dialog, edit, execute, shown,
                              RulesOf({nullptr, frame::RangesOf(kProbe)}));
    const Probe written{.month = 11, .flag = 1, .choice = 200, .path = "C:\\x.xml"};
    const std::string line = core.SettingsValues(frame::NumbersOf(kProbe, written), "C:\\x.xml");
    EXPECT_EQ(line, "0/11/1/200/C:\\x.xml");
    Probe read;
    frame::PutNumbers(kProbe, *core.ReadNumbers(line), read);
    EXPECT_EQ(read.month, written.month);
    EXPECT_EQ(read.flag, written.flag);
    EXPECT_EQ(read.choice, written.choice);
}

TEST(ConditionRecord, DefaultsComeFromTheTableTheDataSetAndTheRun) {
    StDATAINFO data = AprilToMarch();
    EXPECT_EQ(frame::DefaultOf(frame::kFirstMonth, data), 4);
    EXPECT_EQ(frame::DefaultOf(frame::kLastMonth, data), 3);
    EXPECT_EQ(frame::DefaultOf(frame::ByDefault(-6), data), -6);
    Probe given{.month = 9, .flag = 9, .choice = 9, .path = "kept"};
    const Probe defaults = frame::DefaultsOf(kProbe, data, given);
    EXPECT_EQ(defaults.month, 3);
    EXPECT_EQ(defaults.flag, 1);
    EXPECT_EQ(defaults.choice, 9);
    EXPECT_EQ(defaults.path, "kept");
}

TEST(ConditionCore, APathTheCallerFixedIsNeverComposed) {
    CDialog dialog;
    CEdit edit;
    CButton execute;
    CString shown;
    frame::ConditionCore core(dialog, edit, execute, shown, RulesOf({nullptr, {{0, 9}}}));
    ASSERT_TRUE(core.ReadNumbers(std::string("1/C:\\kept.xml")));
    EXPECT_EQ(core.SettingsValues({2}, "C:\\typed.xml"), "2/C:\\typed.xml");
    frame::ConditionFacts facts;
    facts.fixedPath = "C:\\caller.xml";
    core.TakeFacts(facts);
    EXPECT_EQ(core.SettingsValues({2}, "C:\\caller.xml"), "2/C:\\kept.xml");
    EXPECT_EQ(core.SettingsValues({2}, nullptr), "2/C:\\kept.xml");
}

}  // namespace
