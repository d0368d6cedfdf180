// The overview-statement file: amounts, months, the company name and the items left out.
#include <cstring>

#include "overview_statement/OutPutXML.h"
#include "overview_support.h"

namespace overview_statement {
namespace {

using namespace overview_test;

TEST(OverviewEdition, ChosenByThePeriodEnd) {
    // The period end as yyyymmdd picks the edition: 20180331 gives the older edition and 20180401
    // the newer one.
    EXPECT_EQ(EditionOf(20180331), kEditionQM55);
    EXPECT_EQ(EditionOf(20180401), kEditionQM59);
    EXPECT_EQ(EditionOf(0), kEditionQM55);  // a data set that was not found
}

TEST(OverviewMonths, CalendarMonthsFromTheFirstMonth) {
    EXPECT_EQ(CalendarMonth(4, 1), 4);
    // The nn-th month of a year that starts at the first month, wrapping past 12: CalendarMonth(4,
    // 10) is 4 + 9 = 13, so 1.
    EXPECT_EQ(CalendarMonth(4, 9), 12);
    EXPECT_EQ(CalendarMonth(4, 10), 1);
    EXPECT_EQ(CalendarMonth(4, 12), 3);
    for (int nn = 1; nn <= 12; ++nn) EXPECT_EQ(CalendarMonth(1, nn), nn);
}

// Items around the edition's bound: codes below it are annual and written under SYUYOUKAMOKU, the
// bound item gives the monthly values, and bound + 1 ("A-B") is left out. The "-" element also
// writes nothing.
ItemList SmallItems(int edition) {
    const short bound = AnnualBound(edition);
    ItemList items;
    auto add = [&](short code, const char* element, std::int64_t annual) {
        ItemRecord item;
        item.itemCode = code;
        item.elementName = element;
        item.values[0] = annual;
        items.push_back(item);
    };
    add(1, "URIAGE", 123456789);
    add(2, "-", 50000);
    add(static_cast<short>(bound - 1), "SIHON", -123456789);
    add(bound, "TUKI", 0);
    add(static_cast<short>(bound + 1), "A-B", 0);
    // items[3] is the bound item; month m holds m * 10000, which is written as m, just as
    // 123456789 is written as 12345 and -123456789 as -12345.
    for (int m = 1; m <= 12; ++m) items[3].values[static_cast<std::size_t>(m)] = m * 10000;
    return items;
}

class OverviewWriter : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "overview_writer_XXXXXX").string();
        // mkdtemp replaces the six X's with a new, unique folder for each test.
        m_dir = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(int edition, short fromMonth, const StDATAINFO& data) {
        ItemList items = SmallItems(edition);
        ClOutPutXML writer;
        writer.m_pItems = &items;
        writer.m_edition = edition;
        writer.m_progress = frame::ProgressRange(nullptr, 500, 1000);
        const fs::path file = m_dir / "out.xml";
        // Each write must not throw and must leave a file that XmlCheck parses.
        EXPECT_NO_THROW(writer.OutputXml(Drive(file).c_str(), 2, 0, fromMonth, &data));
        EXPECT_EQ(XmlCheck(file), "parsed");
        return ReadUtf8(file);
    }

    static StDATAINFO Data(const char8_t* name, long start, long end) {
        StDATAINFO data{};
        const std::string cp = Cp(name);
        // The name is cut to the field's size; a name that fills the field leaves no terminating
        // zero.
        std::memcpy(data.companyName, cp.data(), std::min(cp.size(), sizeof data.companyName));
        data.periodStart = start;
        data.periodEnd = end;
        return data;
    }

    fs::path m_dir;
};

TEST_F(OverviewWriter, OlderEditionWholeData) {
    // From month 4, TUKIBETU_nn carries the calendar month (4 to 12, then 1 to 3) and TUKInn the
    // month's value.
    const std::string text = Write(kEditionQM55, 4, Data(u8"ABCDEFGHIJ", 20170401, 20180331));
    EXPECT_NE(text.find("\t\t<GYOUMUPREFIX>QM55</GYOUMUPREFIX>\r\n"), std::string::npos);
    // The ASCII letters of the name come out as full-width letters.
    EXPECT_NE(
        text.find("\t\t<KOMONSAKINAME>" + U8(u8"ＡＢＣＤＥＦＧＨＩＪ") + "</KOMONSAKINAME>\r\n"),
        std::string::npos);
    EXPECT_EQ(text.find("PATTERN"), std::string::npos);
    const std::string data = text.substr(text.find("\t<DATA>"));
    std::string expected =
        "\t<DATA>\r\n\t\t\t<SYUYOUKAMOKU>\r\n\t\t\t\t<URIAGE>12345</URIAGE>\r\n"
        "\t\t\t\t<SIHON>-12345</SIHON>\r\n\t\t\t</SYUYOUKAMOKU>\r\n\t\t\t<TUKIBETUURIAGEDAKA>\r\n";
    const int months[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3};
    for (int nn = 1; nn <= 12; ++nn) {
        char line[128];
        std::snprintf(
            line, sizeof line,
            "\t\t\t\t<TUKIBETU_%02d>%d</TUKIBETU_%02d>\r\n\t\t\t\t<TUKI%02d>%d</TUKI%02d>\r\n", nn,
            months[nn - 1], nn, nn, nn, nn);
        expected += line;
    }
    expected += "\t\t\t</TUKIBETUURIAGEDAKA>\r\n\t</DATA>\r\n</REPORT>\r\n";
    EXPECT_EQ(data, expected);
}

TEST_F(OverviewWriter, NewerEditionClosesAnnualItemsAt36AndNamesAreCut) {
    const std::string text = Write(
        kEditionQM59, 1, Data(u8"あいうえおかきくけこさしすせそたちつてと", 20180401, 20190331));
    EXPECT_EQ(text.find("GYOUMUPREFIX>QM59"), std::string::npos);
    EXPECT_NE(text.find("<KOMONSAKINAME>" + U8(u8"あいうえおかきくけこさしすせそた") +
                        "</KOMONSAKINAME>"),
              std::string::npos);
    EXPECT_NE(text.find("<SIHON>-12345</SIHON>\r\n\t\t\t</SYUYOUKAMOKU>"), std::string::npos);
    // The months bear the names of the data set's own year, whatever month the window names.
    EXPECT_NE(text.find("<TUKIBETU_01>4</TUKIBETU_01>"), std::string::npos);
    EXPECT_NE(text.find("<TUKIBETU_12>3</TUKIBETU_12>"), std::string::npos);
    EXPECT_EQ(text.find("A-B"), std::string::npos);
    EXPECT_EQ(text.find(">50000<"), std::string::npos);
}

TEST_F(OverviewWriter, AFailedWriteLeavesTheOldFile) {
    const fs::path file = m_dir / "out.xml";
    std::ofstream(file) << "old";
    ItemList items = SmallItems(kEditionQM55);
    ClOutPutXML writer;
    writer.m_pItems = &items;
    StDATAINFO data = Data(u8"A", 20170401, 20180331);
    // A path that runs through a file cannot be created.
    const fs::path bad = file / "x.xml";
    // The write throws frame::Fault and the old content is still in place.
    EXPECT_THROW(writer.OutputXml(Drive(bad).c_str(), 2, 0, 4, &data), frame::Fault);
    EXPECT_EQ(ReadFile(file), "old");
}

}  // namespace
}  // namespace overview_statement
