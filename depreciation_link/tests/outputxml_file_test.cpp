// The depreciation exchange file written in process: the whole BASIC and DATA text compared, the
// rounding settings, an empty register, a rounding mode the target cannot be told, a path that
// cannot be written, and the progress the writer adds. Every file written is parsed as well.
#include <cstring>

#include "app_support_dep.h"
#include "depreciation_link/OutPutXML.h"

namespace {

using namespace depreciation_test;
using namespace depreciation_link;

// The elements of a SISAN record in the order the target reads them.
const char* const kElements[] = {
    "SISANMEI",
    "SUURYO",
    "SUURYOTANI",
    "SYUTOKUNENGETU_GENGO",
    "SYUTOKUNENGETU_NEN",
    "SYUTOKUNENGETU_TUKI",
    "SYUTOKUKINGAKU",
    "SYOUKYAKUHOSYOUGAKU",
    "KISYUTYOUBOKAKAKU",
    "SYOUKYAKUKISOKINGAKU",
    "SYOUKYAKUHOUHOU",
    "SYOUKYAKUMEI",
    "KEIKASOTI",
    "TAIYOUNENSU",
    "SYOUKYAKURITU",
    "KAITEISYOUKYAKURITU",
    "KAITEISYUTOKUKAGAKU",
    "SYOUKYAKUKIKAN",
    "CHOUSEIMAESYOUKYAKUGAKU",
    "FUTUUSYOUKYAKUHI",
    "WARIMASISYOUKYAKUHI",
    "JIGYOUSENYUWARIAI",
    "HITUYOUKEIHISANNYUUGAKU",
    "MISYOUKYAKUZANDAKA",
    "TEKIYOU_JYOUDAN",
    "TEKIYOU_GEDAN",
};

class ExchangeFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "depreciation_outputxml_XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        std::string name = Cp(u8"山田 太郎");
        std::memcpy(m_data.companyName, name.data(), name.size());
        m_data.periodStart = 20240101;
        m_data.periodEnd = 20241231;
        m_data.rounding = 0;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Writes `records` to `name` in this test's folder; the progress captions go to `captions`.
    int Write(const SisanList& records, const std::string& name = "out.xml",
              std::vector<std::string>* captions = nullptr) {
        fs::path transcript = m_dir / "transcript.txt";
        fs::remove(transcript);
        int result = -1;
        ClIndicator::RegisterResource(depreciation_link::kIndicatorLayout);
        Play("", transcript, [&] {
            ClIndicator indicator(depreciation_link::kIndicatorLayout);
            indicator.Create();
            indicator.InitProgress();
            ClOutPutXML writer;
            writer.SetProgress(frame::ProgressRange(&indicator).Sub(400, 700));
            writer.SetSisanList(&records);
            try {
                writer.OutputXml(Drive(m_dir / name).c_str(), 5, &m_data);
                result = 1;
            } catch (const frame::Fault&) {
                result = 0;
            }
            indicator.Close();
        });
        if (captions) *captions = ProgressCaptions(transcript);
        return result;
    }

    // The file from its BASIC block to the end, UTF-8.
    std::string FromBasic(const std::string& name = "out.xml") const {
        std::string text = cp932::ToUtf8(ReadFile(m_dir / name));
        std::size_t basic = text.find("\t<BASIC>");
        return basic == std::string::npos ? text : text.substr(basic);
    }

    static std::string Line(int depth, const std::string& text) {
        return std::string(depth, '\t') + text + "\r\n";
    }

    // A SISAN element with the given values (UTF-8) by element name; the others empty.
    static std::string Sisan(int count, const std::map<std::string, std::string>& values) {
        std::string text = Line(2, "<SISAN Count=\"" + std::to_string(count) + "\">");
        for (const char* element : kElements) {
            auto it = values.find(element);
            std::string value = it == values.end() ? "" : it->second;
            text += Line(3, std::string("<") + element + ">" + value + "</" + element + ">");
        }
        return text + Line(2, "</SISAN>");
    }

    std::string Basic(const char* rounding) const {
        return Line(1, "<BASIC>") + Line(2, U8(u8"<KOMONSAKINAME>山田　太郎</KOMONSAKINAME>")) +
               Line(2, "<JIGYOUNENDOFROM>20240101</JIGYOUNENDOFROM>") +
               Line(2, "<JIGYOUNENDOTO>20241231</JIGYOUNENDOTO>") +
               Line(2, std::string("<HASUU_SYOUKYAKU>") + rounding + "</HASUU_SYOUKYAKU>") +
               Line(2, "<HASUU_ZANZON>1</HASUU_ZANZON>") + Line(1, "</BASIC>");
    }

    fs::path m_dir;
    StDATAINFO m_data{};
};

SisanRecord Record(const std::map<SisanField, const char8_t*>& values) {
    SisanRecord record;
    for (const auto& [field, value] : values) record[field] = Cp(value);
    return record;
}

TEST_F(ExchangeFile, WholeTextOfTwoRecords) {
    SisanList records = {
        Record({{SISANMEI, u8"車両<A&B>"},
                {SUURYO, u8"1.00"},
                {SUURYOTANI, u8"台"},
                {SYUTOKUKINGAKU, u8"3000000"},
                {SYOUKYAKUHOUHOU, u8"1"},
                {TEKIYOU_GEDAN, u8"措法28の2"}}),
        Record({{SISANMEI, u8"少額減価償却資産"}, {HITUYOUKEIHISANNYUUGAKU, u8"143000"}}),
    };
    ASSERT_EQ(Write(records), 1);
    const std::string expected =
        Basic("3") + Line(1, "<DATA>") +
        Sisan(1, {{"SISANMEI", U8(u8"車両&lt;A&amp;B&gt;")},
                  {"SUURYO", "1.00"},
                  {"SUURYOTANI", U8(u8"台")},
                  {"SYUTOKUKINGAKU", "3000000"},
                  {"SYOUKYAKUHOUHOU", "1"},
                  {"TEKIYOU_GEDAN", U8(u8"措法28の2")}}) +
        Sisan(2, {{"SISANMEI", U8(u8"少額減価償却資産")}, {"HITUYOUKEIHISANNYUUGAKU", "143000"}}) +
        Line(1, "</DATA>") + Line(0, "</REPORT>");
    EXPECT_EQ(FromBasic(), expected);
    std::string whole = ReadFile(m_dir / "out.xml");
    EXPECT_EQ(
        whole.rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<REPORT>\r\n\t<SYSTEM>\r\n"
                    "\t\t<GYOUMUPREFIX>QB52</GYOUMUPREFIX>\r\n\t\t<VERSION>1</VERSION>\r\n"
                    "\t\t<FUNCTIONID>5</FUNCTIONID>\r\n",
                    0),
        0u);
    EXPECT_EQ(XmlCheck(m_dir / "out.xml"), "parsed");
}

TEST_F(ExchangeFile, RoundingSettingsAndAnEmptyRegister) {
    const std::pair<int, const char*> modes[] = {{0, "3"}, {1, "2"}, {2, "1"}};
    for (auto [mode, text] : modes) {
        SCOPED_TRACE(mode);
        m_data.rounding = static_cast<BYTE>(mode);
        std::vector<std::string> captions;
        ASSERT_EQ(Write({}, "empty.xml", &captions), 1);
        EXPECT_EQ(FromBasic("empty.xml"),
                  Basic(text) + Line(1, "<DATA>") + Line(1, "</DATA>") + Line(0, "</REPORT>"));
        EXPECT_EQ(XmlCheck(m_dir / "empty.xml"), "parsed");
        // The writer's share of the scale: 40 % to 70 %.
        ASSERT_FALSE(captions.empty());
        EXPECT_EQ(captions.front(), "\"" + U8(u8"集計中 40％") + "\"");
        EXPECT_EQ(captions.back(), "\"" + U8(u8"集計中 70％") + "\"");
    }
}

TEST_F(ExchangeFile, FailuresLeaveThePreviousFileAsItWas) {
    std::ofstream(m_dir / "kept.xml") << "previous";
    // A rounding mode the target cannot be told is not guessed.
    m_data.rounding = 3;
    EXPECT_EQ(Write({Record({{SISANMEI, u8"x"}})}, "kept.xml"), 0);
    EXPECT_EQ(ReadFile(m_dir / "kept.xml"), "previous");

    // A folder that does not exist.
    m_data.rounding = 0;
    EXPECT_EQ(Write({}, "missing/out.xml"), 0);
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
    // Nothing but the kept file and the transcript is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
}

}  // namespace
