// The statement tests' share of the common test support: their message boxes as the transcript
// shows them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "books/BookWriter.h"
#include "link_test/AppSupport.h"

namespace statements_test {

using namespace link_test;

inline std::string Box(const char* icon, const char* buttons, const std::string& cp932Text,
                       const char* answer) {
    return MsgBoxLine(U8(u8"決算書"), icon, buttons, cp932Text, answer);
}

// The smallest books a run needs: one corporation's January-to-December year under `user`, with
// `chart` and the journal `post` writes; empty, or why the books could not be written.
inline std::string WriteYearBooks(const fs::path& home, const char* user,
                                  const std::vector<tools::ChartRow>& chart,
                                  const std::function<void(tools::BookWriter&, int)>& post) {
    constexpr int kDataNo = 1;
    tools::BookWriter w;
    std::string error;
    if (!w.Create(home.string(), &error)) return error;
    tools::DataSetRow data{.dataNo = kDataNo,
                           .companyName = tools::U(u8"株式会社ためし商店"),
                           .periodStart = 20240101,
                           .periodEnd = 20241231};
    data.companiesAct = 1;
    w.DataSet(data);
    w.User(user, "", kDataNo, kDataNo);
    w.Chart(kDataNo, chart);
    post(w, kDataNo);
    if (!w.Commit(&error)) return error.empty() ? "cannot write the books" : error;
    return "";
}

// The warning box naming an account (number and formal name, UTF-8) that no group takes.
inline std::string UnclassifiedWarning(int account, const char8_t* name) {
    return Box("exclamation", "ok",
               Cp(u8"以下の科目は、正しい分類に出力することができません。\r\n"
                  u8"科目性格を見直す必要があります。\r\n\r\n科目コード\t： ") +
                   std::to_string(account) + Cp(u8"\r\n正式名称\t： ") + Cp(name) +
                   Cp(u8"\r\n\r\nLedomarの勘定科目設定画面にて、科目性格を\r\n"
                      u8" [有形固定資産] [無形固定資産] [投資その他の資産]\r\n"
                      u8"のいずれかに設定し、もう一度処理を行ってください。\r\n"),
               "ok");
}

}  // namespace statements_test
