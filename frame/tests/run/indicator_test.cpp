// The one progress dialog with both option sets: the statement links' 0..10000 scale (the caption
// at every hundredth unit) and the two-bar 0..1000 scale (at every tenth unit); the main bar
// moving one position per unit relative to where it stands and stopping at its maximum, the
// activity bar full after every pulse, and the same object on another program's resource ids.
#include <functional>

#include "classlib/classlib.h"
#include "frame/run/Indicator.h"
#include "link_test/AppSupport.h"
#include "link_test/IndicatorWatch.h"

namespace {

using namespace link_test;
using frame::ClIndicator;
using frame::IndicatorLayout;

// A statement-look dialog on the 0..10000 scale and a two-bar one on the 0..1000 scale.
constexpr IndicatorLayout kTenThousandths{131, 1016, 1017, 10000, false, true};
constexpr IndicatorLayout kThousandths{131, 1018, 1019, 1000, true, false};

class Indicator : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "frame_indicator_XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        ClIndicator::RegisterResource(kTenThousandths);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    using Seen = link_test::IndicatorSeen;

    Seen Watch(const IndicatorLayout& layout, int startPos,
               const std::function<void(ClIndicator&)>& steps) {
        return WatchIndicator(layout, m_dir, startPos, steps);
    }

    static std::string Caption(int percent) { return PercentCaption(percent); }

    fs::path m_dir;
};

TEST_F(Indicator, AdvanceOnBothScales) {
    struct Case {
        const IndicatorLayout& layout;
        int startPos;
        short from, to;
        int mainPos;
        int firstPercent, lastPercent;  // the captions shown, one per percent; -1: none
    };
    const IndicatorLayout& tenThousand = kTenThousandths;
    const IndicatorLayout& thousand = kThousandths;
    const Case cases[] = {
        {tenThousand, 0, 5, 4, 0, -1, -1},
        {tenThousand, 0, 0, 0, 1, 0, 0},
        {tenThousand, 0, 150, 250, 101, 2, 2},
        {tenThousand, 9990, 9950, 10000, 10000, 100, 100},
        {thousand, 0, 0, 200, 201, 0, 20},
        {thousand, 699, 700, 1000, 1000, 70, 100},  // stops at the maximum
        {thousand, 0, 5, 4, 0, -1, -1},
        {thousand, 0, 15, 25, 11, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.layout.units) + ": " + std::to_string(c.from) + ".." +
                     std::to_string(c.to));
        Seen seen = Watch(c.layout, c.startPos, [&](ClIndicator& d) { d.Advance(c.from, c.to); });
        EXPECT_EQ(seen.mainMax, c.layout.units);
        EXPECT_EQ(seen.mainPos, c.mainPos);
        std::vector<std::string> captions;
        for (int p = c.firstPercent; p >= 0 && p <= c.lastPercent; ++p) {
            captions.push_back(Caption(p));
        }
        EXPECT_EQ(seen.captions, captions);
        EXPECT_EQ(seen.activityPos, c.from > c.to ? 0 : 5);
    }
}

TEST_F(Indicator, RangesSharingAnEndCountTheSharedUnitTwice) {
    Seen seen = Watch(kTenThousandths, 0, [](ClIndicator& d) {
        d.Advance(0, 1000);
        d.Advance(1000, 3000);
    });
    EXPECT_EQ(seen.mainPos, 3002);
    EXPECT_EQ(seen.caption, U8(u8"集計中 30％"));
    // The shared unit shows its caption again, which is no change.
    EXPECT_EQ(seen.captions.size(), 31u);
}

TEST_F(Indicator, PulseFillsTheActivityBarAndLeavesTheRestAlone) {
    for (const IndicatorLayout* layout : {&kTenThousandths, &kThousandths}) {
        Seen seen = Watch(*layout, 42, [](ClIndicator& d) { d.Pulse(); });
        EXPECT_EQ(seen.activityPos, 5);
        EXPECT_EQ(seen.mainPos, 42);
        EXPECT_TRUE(seen.captions.empty());
        EXPECT_EQ(seen.caption, U8(u8"集計中"));
    }
}

// A step's range of the scale and the sub-ranges of its parts: each passes its own units and
// never any outside the range it came from.
TEST_F(Indicator, RangesAndTheirSubRanges) {
    using frame::ProgressRange;
    struct Case {
        const char* what;
        std::function<ProgressRange(ClIndicator*)> range;
        int mainPos;
        int firstPercent, lastPercent;  // -1: no caption
    };
    const Case cases[] = {
        {"the whole scale", [](ClIndicator* d) { return ProgressRange(d); }, 1000, 0, 100},
        {"a part counted from the range's start",
         [](ClIndicator* d) { return ProgressRange(d, 500, 1000).Sub(100, 200); }, 101, 60, 70},
        {"a part cut at the range's end",
         [](ClIndicator* d) { return ProgressRange(d, 500, 700).Sub(100, 400); }, 101, 60, 70},
        {"a part cut at the range's start",
         [](ClIndicator* d) { return ProgressRange(d, 500, 700).Sub(-100, 9); }, 10, 50, 50},
        {"the rest after an offset",
         [](ClIndicator* d) { return ProgressRange(d, 500, 1000).Rest(200); }, 301, 70, 100},
        {"a part that ends before it starts",
         [](ClIndicator* d) { return ProgressRange(d).Sub(300, 299); }, 0, -1, -1},
        {"a part beyond the range's end",
         [](ClIndicator* d) { return ProgressRange(d, 0, 100).Sub(101, 200); }, 0, -1, -1},
        {"a part of one unit at the range's end",
         [](ClIndicator* d) { return ProgressRange(d, 0, 100).Sub(100, 200); }, 1, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seen seen = Watch(kThousandths, 0, [&](ClIndicator& d) { c.range(&d).Advance(); });
        EXPECT_EQ(seen.mainPos, c.mainPos);
        std::vector<std::string> captions;
        for (int p = c.firstPercent; p >= 0 && p <= c.lastPercent; ++p) {
            captions.push_back(Caption(p));
        }
        EXPECT_EQ(seen.captions, captions);
    }
}

TEST_F(Indicator, RangesHoldToTheBarsShortRangeAndMayHaveNoDialog) {
    using frame::ProgressRange;
    const struct {
        ProgressRange range;
        int from, to;
    } cases[] = {
        {ProgressRange(nullptr, 32766, 32767), 32766, 32767},
        {ProgressRange(nullptr, 32700, 32768), 32700, 32767},
        {ProgressRange(nullptr, -1, 0), 0, 0},
        {ProgressRange(nullptr, 0, 40000).Sub(32000, 2147483647), 32000, 32767},
        {ProgressRange(nullptr, 100, 200).Rest(-2147483647), 100, 200},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.range.From(), c.from);
        EXPECT_EQ(c.range.To(), c.to);
    }
    // Without a dialog every move shows nothing.
    const ProgressRange none(nullptr, 0, 1000);
    EXPECT_EQ(none.Scale(), 0);
    none.Sub(100, 200).Advance();
    none.Rest(500).Pulse();
    ProgressRange().Advance();
    // A range past the short range hands the dialog no unit beyond it.
    Seen seen = Watch(kTenThousandths, 0,
                      [](ClIndicator& d) { ProgressRange(&d, 32760, 70000).Advance(); });
    EXPECT_EQ(seen.mainPos, 8);
}

TEST_F(Indicator, AnotherProgramsResourceAndControlIds) {
    IndicatorLayout layout = kThousandths;
    layout.templateId = 4131;
    layout.mainBarId = 4018;
    layout.activityBarId = 4019;
    layout.frontOncePerPulse = false;
    Seen seen = Watch(layout, 0, [](ClIndicator& d) { d.Advance(400, 700); });
    EXPECT_EQ(seen.mainPos, 301);
    EXPECT_EQ(seen.activityPos, 5);
    EXPECT_EQ(seen.captions.front(), Caption(40));
    EXPECT_EQ(seen.captions.back(), Caption(70));
}

}  // namespace
