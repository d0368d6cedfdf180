// The settings key a conditions dialog builds: the data-ID text whole, or cut at 34 characters
// on a character boundary where the program's rule asks for it.
#include "frame/ConditionCore.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;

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
        frame::ConditionRules rules{"caption", "notice", {}};
        rules.dataIdInKey = c.rule;
        frame::ConditionCore core(dialog, edit, execute, path, rules);
        EXPECT_EQ(core.SettingsKey("u", 7, c.dataId), c.key) << c.dataId;
        EXPECT_EQ(core.SettingsKey(frame::SettingsOwner{"u", 7, 9, c.dataId}), c.key);
    }
}

}  // namespace
