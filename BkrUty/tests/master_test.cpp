/*
 * Master lookups through ClDBProcHpr against the kMasters rows that BkrUtyMasters adds to data set
 * 2: find and walk cursors kept in numbered slots that belong to one master each, department
 * ancestry and calculation references, and the parsing and formatting of account code texts.
 * Accounts are stored with eight digits, so the text 1234 stands for 12340000 and 1234.0001 for
 * 12340001. BkrUtyHome tests in the same file cover blank stripping, and a last test opens a copy
 * from books that lack some tables.
 */
#include <string>
#include <vector>

#include "BkrUty/CmnProcHpr.h"
#include "bkruty_fixture.h"

using BkrUty::ClCmnProcHpr;
using BkrUty::ClDBProcHpr;

namespace {

// Accounts 1234 (with sub-account 1), 1110 and 1350 (the account that takes no department), a
// total line 9990, and a department tree 1 > 20 > 21 beside the calculation department 30, the
// department 40 that stands for others and 50 under 51, a top of its own.
constexpr const char8_t* kMasters =
    u8R"SQL(
INSERT INTO accounts(data_no, code, formal_name, name, kind, side, class_code) VALUES
  (2, 11100000, '現金', '　現　金　', 0, 1, 2156822544),
  (2, 12340000, '売掛金', '売掛金', 0, 1, 2156822544),
  (2, 12340001, '得意先Ａ', ' 得意先 Ａ ', 1, 1, 2156822544),
  (2, 13500000, '仮払消費税', '仮払消費税', 0, 1, 268435584),
  (2, 99900000, '合計', '合計', 2, 1, 2155872256);
INSERT INTO departments(data_no, code, name, parent_code, kind) VALUES
  (2, 1, '本社', 0, 0), (2, 20, '営業部', 1, 0), (2, 21, '営業一課', 20, 0),
  (2, 30, '集計', 0, 2), (2, 40, '共通', 0, 1), (2, 50, '甲', 51, 0), (2, 51, '乙', 0, 0);
INSERT INTO department_calc_refs VALUES (2, 30, 0, 20, 1), (2, 30, 1, 40, -1);
)SQL";

// The same find condition is used by every walk over all account codes in these tests.
StFINDINFO AllCodes() {
    StFINDINFO c{};
    c.item = 2;
    c.comparison = 4;
    c.valueType = 3;
    c.value32 = 0;
    return c;
}

}  // namespace

class BkrUtyMasters : public BkrUtyHome {
protected:
    void SetUp() override {
        BkrUtyHome::SetUp();
        // Change reconnects, so the connection reads the added masters.
        Change(tools::U(kMasters));
    }
};

TEST_F(BkrUtyMasters, FindOpensAndClosesItsLookupCursor) {
    ClDBProcHpr helper(0);
    StKAMOKUINFO account{};
    // With no lookup cursor open, FindKmk opens one and closes it again before returning.
    EXPECT_EQ(helper.FindKmk(12340001, &account), 0);
    EXPECT_EQ(+account.code, 12340001);
    EXPECT_EQ(helper.GetCursorHandle(ClDBProcHpr::kKmkLookup), ClDBProcHpr::kNoCursor);
    // An absent code gives 5000 and a zeroed account.
    EXPECT_EQ(helper.FindKmk(55550000, &account), 5000);
    EXPECT_EQ(+account.code, 0);
    EXPECT_EQ(helper.GetCursorHandle(ClDBProcHpr::kKmkLookup), ClDBProcHpr::kNoCursor);

    EXPECT_EQ(helper.OpenKmkLookup(), 0);
    const unsigned long handle = helper.GetCursorHandle(ClDBProcHpr::kKmkLookup);
    ASSERT_NE(handle, ClDBProcHpr::kNoCursor);
    // The second find of the same cursor starts from the top again.
    EXPECT_EQ(helper.FindKmk(13500000, &account), 0);
    EXPECT_EQ(helper.FindKmk(11100000, &account), 0);
    EXPECT_EQ(helper.GetCursorHandle(ClDBProcHpr::kKmkLookup), handle);
    EXPECT_EQ(helper.CloseKmkLookup(), 0);
    EXPECT_EQ(helper.GetCursorHandle(ClDBProcHpr::kKmkLookup), ClDBProcHpr::kNoCursor);

    StBUMONINFO department{};
    EXPECT_EQ(helper.FindBmn(21, &department), 0);
    // 1 is at level 0 and 20 at level 1, so 21 under 20 is at level 2.
    EXPECT_EQ(+department.level, 2);
    EXPECT_EQ(helper.GetCursorHandle(ClDBProcHpr::kBmnLookup), ClDBProcHpr::kNoCursor);
    // A null output gives -1003.
    EXPECT_EQ(helper.FindKmk(0, nullptr), -1003);
}

TEST_F(BkrUtyMasters, WalkClosesItsCursorAtTheEnd) {
    Change(
        tools::U(u8"INSERT INTO descriptions VALUES (2, 5, '家賃'), (2, 7, '電気代');"
                 u8"INSERT INTO auxiliary_descriptions VALUES (2, 3, '三月分')"));
    ClDBProcHpr helper(0);
    StFINDINFO all = AllCodes();
    std::vector<long> codes;
    StKAMOKUINFO account{};
    // Mode 1 starts the walk and mode 0 continues it, so the codes come back in ascending order.
    long rc = helper.WalkKmk(&all, &account, 1);
    while (rc == 0) {
        codes.push_back(account.code);
        EXPECT_NE(helper.GetCursorHandle(ClDBProcHpr::kKmkWalk), ClDBProcHpr::kNoCursor);
        rc = helper.WalkKmk(&all, &account, 0);
    }
    // The end gives 5000 and closes the walk cursor.
    EXPECT_EQ(rc, 5000);
    EXPECT_EQ(codes, (std::vector<long>{11100000, 12340000, 12340001, 13500000, 99900000}));
    EXPECT_EQ(helper.GetCursorHandle(ClDBProcHpr::kKmkWalk), ClDBProcHpr::kNoCursor);
    // Continuing after the end starts a new walk.
    EXPECT_EQ(helper.WalkKmk(&all, &account, 0), 0);
    EXPECT_EQ(+account.code, 11100000);
    // Mode 1 starts the open cursor again.
    EXPECT_EQ(helper.WalkFindKmk(&all, &account, ClDBProcHpr::kKmkWalk, 2), 0);
    EXPECT_EQ(helper.WalkFindKmk(&all, &account, ClDBProcHpr::kKmkWalk, 1), 0);
    EXPECT_EQ(+account.code, 11100000);

    StTEKIYOINFO description{};
    EXPECT_EQ(helper.FindTekiyo(7, &description), 0);
    EXPECT_EQ(U8(description.name), tools::U(u8"電気代"));
    StFINDINFO every{};
    every.item = 20;
    every.comparison = 4;
    every.valueType = 3;
    // A walk over descriptions starts at the lowest code, 5.
    EXPECT_EQ(helper.WalkTekiyo(&every, &description, 1), 0);
    EXPECT_EQ(+description.code, 5);
    StHOJTEKIYOINFO auxiliary{};
    EXPECT_EQ(helper.FindHojTekiyo(3, &auxiliary), 0);
    EXPECT_EQ(helper.FindHojTekiyo(4, &auxiliary), 5000);
    // ReleaseAllCursors leaves every slot without a cursor.
    EXPECT_EQ(helper.ReleaseAllCursors(), 0);
    for (int slot = 0; slot < ClDBProcHpr::kCursorSlots; ++slot) {
        EXPECT_EQ(helper.GetCursorHandle(slot), ClDBProcHpr::kNoCursor);
    }
}

TEST_F(BkrUtyMasters, SlotsBelongToTheirMaster) {
    ClDBProcHpr helper(0);
    EXPECT_EQ(helper.OpenBmnLookup(), 0);
    const unsigned long handle = helper.GetCursorHandle(ClDBProcHpr::kBmnLookup);
    // A slot belongs to its master: account calls on the department slot and an unknown slot 99
    // give -1003 and leave the open handle as it was.
    EXPECT_EQ(helper.ReleaseKmkCursor(ClDBProcHpr::kBmnLookup), -1003);
    EXPECT_EQ(helper.GetKmkCursor(ClDBProcHpr::kBmnLookup), -1003);
    StFINDINFO all = AllCodes();
    StKAMOKUINFO account{};
    EXPECT_EQ(helper.WalkFindKmk(&all, &account, ClDBProcHpr::kBmnLookup, 0), -1003);
    EXPECT_EQ(helper.ReleaseTekiyoCursor(99), -1003);
    EXPECT_EQ(helper.GetCursorHandle(ClDBProcHpr::kBmnLookup), handle);
    EXPECT_EQ(helper.ReleaseBmnCursor(ClDBProcHpr::kBmnLookup), 0);
    EXPECT_EQ(helper.GetCursorHandle(ClDBProcHpr::kBmnLookup), ClDBProcHpr::kNoCursor);
}

TEST_F(BkrUtyMasters, DepartmentRules) {
    ClDBProcHpr helper(0);
    struct Case {
        long ancestor;
        long department;
        long answer;
    };
    // The answer is 1 only for a true ancestor, so a department itself, the reverse order and
    // unknown codes all give 0.
    const std::vector<Case> parents = {
        {1, 21, 1},
        {20, 21, 1},
        {1, 20, 1},
        {21, 21, 0},
        {21, 1, 0},
        {1, 1, 0},
        {30, 21, 0},
        {99, 21, 0},
        {1, 99, 0},
        // 50 stands under 51, a top of another tree than 1's.
        {1, 50, 0},
        {51, 50, 1},
    };
    for (const Case& c : parents) {
        EXPECT_EQ(helper.IsParentBmn(c.ancestor, c.department), c.answer)
            << c.ancestor << " " << c.department;
    }
    // 30 refers to 20 and 40, which also covers 21 beneath 20, but not 1 above them, and 20 has no
    // references of its own.
    const std::vector<Case> references = {
        {30, 20, 1}, {30, 21, 1}, {30, 40, 1}, {30, 1, 0}, {20, 21, 0}, {99, 20, 0},
    };
    for (const Case& c : references) {
        EXPECT_EQ(helper.IsCalcRefBmn(c.ancestor, c.department), c.answer)
            << c.ancestor << " " << c.department;
    }
    struct Kind {
        long code;
        long sum;
        long kind;
    };
    // Code 0 counts as a sum department while -1 does not, 30 and 40 count for both calls, and
    // CheckBmnKind with 1 gives 0 for every code here.
    for (const Kind& k :
         std::vector<Kind>{{0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {30, 1, 1}, {40, 1, 1}, {99, 0, 0}}) {
        EXPECT_EQ(helper.IsSumBmn(k.code), k.sum) << k.code;
        EXPECT_EQ(helper.CheckBmnKind(0, k.code), k.kind) << k.code;
        EXPECT_EQ(helper.CheckBmnKind(1, k.code), 0) << k.code;
    }
    EXPECT_EQ(helper.HasBmn(), 1);
    StBUMONINFO department{};
    StBUMONINFO parent{};
    ASSERT_EQ(helper.FindBmn(21, &department), 0);
    EXPECT_EQ(helper.GetParentBmn(&department, &parent), 0);
    EXPECT_EQ(+parent.code, 20);
    Change("DELETE FROM departments");
    // A new helper is needed because Change reconnects, and with no departments HasBmn gives 0.
    ClDBProcHpr empty(0);
    EXPECT_EQ(empty.HasBmn(), 0);
}

TEST_F(BkrUtyMasters, CodeTextsAreParsed) {
    ClDBProcHpr helper(0);
    struct Case {
        const char* text;
        long result;
        long account;
        long sub;
        long dept;
    };
    // Each case gives the text, the result, and the account, sub-account and department found,
    // with -1 for a part that is not given or not found.
    const std::vector<Case> cases = {
        {"1234", 1, 1234, -1, -1},
        {"1234.0001-0020", 2, 1234, 1, 20},
        {"1234.1-20", 1, 1234, 1, 20},
        {"123400010020", 2, 1234, 1, 20},
        {"12340001", 1, 1234, 1, -1},
        {"1234.5.6", 0, -1, -1, -1},
        {"12a4", 0, -1, -1, -1},
        {"", 0, -1, -1, -1},
        {"1234-0020", 1, 1234, -1, 20},
        {"12340020.0001", 2, 1234, 1, 20},
        {"1234.0001-", 1, 1234, 1, -1},
        {"1234-0020.0001", 2, 1234, 1, 20},
        {".0001", 0, -1, -1, -1},
        {"12345", 0, -1, -1, -1},
        {"1234.12345", 0, 1234, -1, -1},
        // Parts the masters lack, and the total line that is no account.
        {"5555.0001-0020", 2, -1, -1, -1},
        {"1234.0002-0099", 2, 1234, -1, -1},
        {"9990", 1, -1, -1, -1},
        // The account that takes no department, and a sub-account of the ordinary one.
        {"1350-20", 1, 1350, -1, -1},
        {"1110-20", 1, 1110, -1, 20},
    };
    for (const Case& c : cases) {
        long account = 7, sub = 7, dept = 7;
        EXPECT_EQ(helper.ParseKmkCodeText(c.text, &account, &sub, &dept), c.result) << c.text;
        EXPECT_EQ(account, c.account) << c.text;
        EXPECT_EQ(sub, c.sub) << c.text;
        EXPECT_EQ(dept, c.dept) << c.text;
        long a = 7, s = 7, d = 7;
        EXPECT_EQ(helper.ParseKmkCode(c.text, &a, &s, &d), c.result) << c.text;
        // ParseKmkCode gives the same result but writes 0 wherever ParseKmkCodeText writes -1, so
        // for 1234.0002-0099 the sub-account and department come out as 0.
        EXPECT_EQ(a, c.account < 0 ? 0 : c.account) << c.text;
        EXPECT_EQ(s, c.sub < 0 ? 0 : c.sub) << c.text;
        EXPECT_EQ(d, c.dept < 0 ? 0 : c.dept) << c.text;
    }
    // Parsing opens no lookup cursor and leaves none behind.
    EXPECT_EQ(helper.GetCursorHandle(ClDBProcHpr::kKmkLookup), ClDBProcHpr::kNoCursor);
    EXPECT_EQ(helper.GetCursorHandle(ClDBProcHpr::kBmnLookup), ClDBProcHpr::kNoCursor);
    long special = 0;
    // 13500000 is found as the special account, the only account to which kMasters gives its class
    // code.
    EXPECT_EQ(helper.GetSpecialKmkCode(&special), 1);
    EXPECT_EQ(special, 13500000);
    EXPECT_EQ(helper.IsKmkFlagged(13500000), 0);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(BkrUtyMasters, ParserLeavesTheAccountWalkAndWorksWithoutTheSpecialAccount) {
    ClDBProcHpr helper(0);
    StFINDINFO all = AllCodes();
    StKAMOKUINFO account{};
    ASSERT_EQ(helper.WalkKmk(&all, &account, 1), 0);
    long a = 0, s = 0, d = 0;
    // Parsing during a walk leaves the walk cursor alone, so the next step still gives 12340000.
    EXPECT_EQ(helper.ParseKmkCode("1234", &a, &s, &d), 1);
    ASSERT_EQ(helper.WalkKmk(&all, &account, 0), 0);
    EXPECT_EQ(+account.code, 12340000);

    // With the same class code as the other accounts, 13500000 is no longer special, so the answer
    // is 0 with -1, and 1350-20 keeps department 20.
    Change("UPDATE accounts SET class_code = 2156822544 WHERE code = 13500000");
    ClDBProcHpr plain(0);
    long special = 0;
    EXPECT_EQ(plain.GetSpecialKmkCode(&special), 0);
    EXPECT_EQ(special, -1);
    EXPECT_EQ(plain.ParseKmkCode("1350-20", &a, &s, &d), 1);
    EXPECT_EQ(a, 1350);
    EXPECT_EQ(d, 20);
}

TEST_F(BkrUtyMasters, CodeAndNameTexts) {
    struct Case {
        long account;
        long sub;
        long dept;
        const char* code;
    };
    // 12340000 and 1234 give the same text, a sub-account of 10001 is written as 0001, and an
    // account of 0 or less gives empty text.
    const std::vector<Case> codes = {
        {12340000, 1, 20, "1234.0001-0020"},
        {1234, 0, 0, "1234"},
        {1234, 10001, 0, "1234.0001"},
        {0, 1, 20, ""},
        {-5, 0, 20, ""},
        {1234, 0, 7, "1234-0007"},
    };
    for (const Case& c : codes) {
        EXPECT_EQ(std::string(ClCmnProcHpr::FormatKmkCode(c.account, c.sub, c.dept)), c.code)
            << c.account;
    }
    ClCmnProcHpr helper(0);
    // Style 0 joins the names with . and -, and style 1 joins them with /.
    EXPECT_EQ(U8(helper.FormatKmkName(12340000, 1, 20, 0)), tools::U(u8"売掛金.得意先Ａ-営業部"));
    EXPECT_EQ(U8(helper.FormatKmkName(1234, 1, 20, 1)), tools::U(u8"売掛金/得意先Ａ/営業部"));
    EXPECT_EQ(U8(helper.FormatKmkName(1110, 0, 0, 0)), tools::U(u8"現金"));
    // A part that is not found ends the text.
    EXPECT_EQ(U8(helper.FormatKmkName(1234, 5, 20, 0)), tools::U(u8"売掛金"));
    // Account 0 gives empty text even when a department is given.
    EXPECT_EQ(U8(helper.FormatKmkName(0, 0, 20, 0)), "");
}

TEST_F(BkrUtyHome, BlankRemoval) {
    struct Case {
        const char8_t* text;
        unsigned mode;
        const char8_t* result;
    };
    // 0x10 strips leading blanks, 0x20 trailing ones and 0x40 inner ones, so 0x70 strips all
    // three, and full-width spaces and tabs also count as blanks.
    const std::vector<Case> cases = {
        {u8"　　", 0x70, u8""},           {u8"　 \t", 0x10, u8""},
        {u8"  a b ", 0x10, u8"a b "},     {u8"  a b ", 0x20, u8"  a b"},
        {u8"  a b ", 0x40, u8"  ab "},    {u8"  a b ", 0x70, u8"ab"},
        {u8"　名　前　", 0x70, u8"名前"}, {u8"\t名 前\t", 0x30, u8"名 前"},
        {u8"ァ　ァ", 0x40, u8"ァァ"},     {u8"", 0x70, u8""},
        {u8"a b", 0x00, u8"a b"},
    };
    for (const Case& c : cases) {
        // StripBlanks works on CP932 text, so each input is converted before the call and the
        // result converted back to compare.
        const std::string cp932 = cp932::FromUtf8(tools::U(c.text));
        EXPECT_EQ(U8(ClCmnProcHpr::StripBlanks(cp932.c_str(), c.mode)), tools::U(c.result))
            << tools::U(c.text) << " " << c.mode;
    }
    // Only half-width spaces are blanks in blank set 1; the destination must hold the source.
    char out[8];
    // With blank set 1, only the leading space goes and the tab stays.
    EXPECT_EQ(ClCmnProcHpr::StripBlanksMbcs(" a\t", out, sizeof out, 3, 1), 0);
    EXPECT_STREQ(out, "a\t");
    // abcdefgh needs 9 bytes with its NUL and out has 8, so the call gives -1003 and leaves out
    // empty.
    EXPECT_EQ(ClCmnProcHpr::StripBlanksMbcs("abcdefgh", out, sizeof out, 3, 7), -1003);
    EXPECT_STREQ(out, "");
}

TEST_F(BkrUtyMasters, BooksWithoutTheDescriptionTablesStillOpenACopy) {
    Change("DROP TABLE descriptions; DROP TABLE search_cards");
    // The copy of data set 1 still opens after both tables are dropped.
    ClDBProcHpr helper(1);
    ASSERT_NE(helper.GetSetMgr(), nullptr);
    StKAMOKUINFO account{};
    // Data set 1 holds the account 111.
    EXPECT_EQ(helper.FindKmk(1110000, &account), 0);
    StTEKIYOINFO description{};
    // Finding a description without its table gives -1000 and leaves no lookup cursor behind.
    EXPECT_EQ(helper.FindTekiyo(5, &description), -1000);
    EXPECT_EQ(helper.GetCursorHandle(ClDBProcHpr::kTekiyoLookup), ClDBProcHpr::kNoCursor);
    StKENSAKUCARDSINFO card{};
    EXPECT_EQ(helper.AddCardS(7, &card), -1000);
    // The two -1000 failures put up one box each.
    EXPECT_EQ(m_boxes.size(), 2u);
}
