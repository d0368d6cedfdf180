// The product's connection of a run (ClBkrConnect) and the managers it hands out: data, link,
// file, message and the current user. Opening the books themselves is the open books' work.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrFileMgr.h"
#include "books/BkrLink.h"
#include "books/BkrMsgMgr.h"
#include "books/BookRules.h"
#include "session.h"
#include "win/mbcs.h"
#include "win/paths.h"
#include "win/window.h"

using books::Session;
using books::Stmt;

namespace {

// A product setting of the books: `fallback` when it is not set, nullopt when the books cannot
// be read (busy past their time limit, or failing).
std::optional<std::string> ProductSetting(const char* key, const std::string& fallback) {
    Session& s = Session::Get();
    if (!s.IsOpen()) return fallback;
    Stmt q(s.Db(), "SELECT value FROM product_settings WHERE key = ?1");
    q.BindText(1, key);
    const int rc = q.Step();
    if (rc == SQLITE_ROW) return q.Text(0);
    if (rc == SQLITE_DONE) return fallback;
    return std::nullopt;
}

}  // namespace

long books::ProductNumber(const char* key, const char* fallback, const char* meaning, long* out) {
    const std::optional<std::string> setting = ProductSetting(key, fallback);
    if (!setting) return BKR_ERR_IO;
    const std::string& value = *setting;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(value.c_str(), &end, 10);
    if (!value.empty() && end != nullptr && *end == '\0' && errno == 0) {
        *out = number;
        return BKR_OK;
    }
    // The setting is the user's to put right: its row is named, not only the answer.
    books::StateReason(std::string("product_settings.value of the row key '") + key + "' holds '" +
                       value + "', which is no number (" + meaning + ")");
    return BKR_ERR_ARGUMENT;
}

namespace {

// What the user is told (CP932) when the connection cannot start: what is wrong, what helps, and
// the path or user it is about.
std::string StartFailureMessage(const books::OpenFailure& failure) {
    using Kind = books::OpenFailure::Kind;
    std::string text;
    switch (failure.kind) {
        case Kind::HomeNotSet:
            text =
                "会計データのフォルダが指定されていないため、起動できません。\n"
                "環境変数 QUORVIN_HOME に会計データのフォルダを指定してください。";
            break;
        case Kind::HomeMissing:
            text =
                "会計データのフォルダが見つからないため、起動できません。\n"
                "環境変数 QUORVIN_HOME の指定を確認してください。";
            break;
        case Kind::HomeNotFolder:
            text =
                "会計データの場所に指定されたものがフォルダではないため、起動できません。\n"
                "環境変数 QUORVIN_HOME の指定を確認してください。";
            break;
        case Kind::HomeUnusable:
            text =
                "会計データのフォルダを使用できないため、起動できません。\n"
                "フォルダの権限とドライブの割り当て（LINK_DRIVES）を確認してください。";
            break;
        case Kind::BooksMissing:
            text = "会計データ（books.db）が見つからないため、起動できません。";
            break;
        case Kind::BooksUnreadable:
            text =
                "会計データ（books.db）を開けないため、起動できません。\n"
                "ファイルの権限を確認してください。";
            break;
        case Kind::NotBooks:
            text =
                "会計データ（books.db）が空か、壊れているか、会計データの形式ではないため、"
                "起動できません。";
            break;
        case Kind::BooksLocked:
            text =
                "会計データ（books.db）を他のプログラムが使用中のため、起動できません。\n"
                "しばらくしてから、もう一度実行してください。";
            break;
        case Kind::UserInvalid:
            text =
                "ユーザーIDが正しくないため、起動できません。\n"
                "ユーザーIDは64バイト以内で、「/」「\\」「:」や制御文字を含まないものにして"
                "ください。";
            break;
        case Kind::UserUnknown:
            text =
                "ユーザーが会計データに登録されていないため、起動できません。\n"
                "会計データのユーザーを環境変数 LINK_USER に指定してください。";
            break;
    }
    if (!failure.subject.empty()) text += "\n\n" + cp932::FromUtf8(failure.subject);
    return text;
}

}  // namespace

ClBkrConnect* ClBkrConnect::Inst() {
    static ClBkrConnect connect;
    return &connect;
}

void ClBkrConnect::SetCaption(const char* caption) {
    m_caption = caption ? caption : "";
}

long ClBkrConnect::Initiate() {
    books::OpenFailure failure;
    if (!Session::Get().Open(&failure)) {
        std::cerr << "books: cannot start the link connection: " << failure.reason << std::endl;
        // The library's own message, in the caption the program gave it: the programs show
        // nothing of their own when the connection fails.
        MessageBoxA(m_owner, StartFailureMessage(failure).c_str(), m_caption.c_str(),
                    MB_OK | MB_ICONEXCLAMATION);
        return BKR_ERR_FAILED;
    }
    // A selected data set the books lack is no failure of the connection, but every program then
    // speaks of something else: the user is told here what is wrong, as standard error is.
    Session& session = Session::Get();
    if (session.SelectedExists() == false) {
        MessageBoxA(
            m_owner,
            ("選択されている会計データ（データ番号 " + std::to_string(session.SelectedNo()) +
             "）が会計データ（books.db）にありません。\n"
             "ユーザーの選択しているデータ（users の selected_data_no）を、data_sets "
             "にあるデータ番号にしてください。\n\nユーザー: " +
             session.UserCp932())
                .c_str(),
            m_caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
    return BKR_OK;
}

bool ClBkrConnect::IsConnected() const {
    return Session::Get().IsOpen();
}

long ClBkrConnect::ExpSysLink() {
    if (!IsConnected()) return BKR_ERR_NO_OBJECT;
    long answer = 0;
    const long rc =
        books::ProductNumber("exp_sys_link", "0", "0 links, 1 declines the link", &answer);
    return rc == BKR_OK ? answer : rc;
}

int ClBkrConnect::DispMsg(HWND owner, const char* text, const char* caption, UINT type) {
    static constexpr std::string_view kToken = "ES_KOVPACKAGENAME";
    std::string message = text ? text : "";
    // The message is shown whatever the books answer: unread, the name is the product's own.
    std::string name =
        cp932::FromUtf8(ProductSetting("package_name", "Ledomar").value_or("Ledomar"));
    for (std::size_t pos = cp932::FindText(message, kToken); pos != cp932::npos;
         pos = cp932::FindText(message, kToken, pos + name.size())) {
        message.replace(pos, kToken.size(), name);
    }
    return MessageBoxA(owner, message.c_str(), caption ? caption : m_caption.c_str(), type);
}

long ClBkrConnect::LogOut() {
    return BKR_OK;
}

long ClBkrConnect::Terminate() {
    Session::Get().Close();
    return BKR_OK;
}

long ClBkrConnect::Release() {
    Session::Get().Close();
    m_owner = nullptr;
    return BKR_OK;
}

ClMsgMgr* ClMsgMgr::Inst() {
    static ClMsgMgr mgr;
    return &mgr;
}

long ClMsgMgr::SetLastError(long code, const char* sourceFile, int line) {
    m_code = code;
    m_file = sourceFile ? sourceFile : "";
    m_line = line;
    return code;
}

long ClMsgMgr::CheckFatalErrorWithMsg(long result, long /*mode*/, long /*show*/, HWND owner) {
    if (result == BKR_OK || result == BKR_NO_RECORD) return 0;
    char code[160];
    std::snprintf(code, sizeof code,
                  "会計データの処理中にエラーが発生しました。\n\nエラーコード：%ld", result);
    // A code tells a user nothing of a rule the books break: the box names it.
    const std::string text = code + books::BrokenRuleForBox();
    MessageBoxA(owner, text.c_str(), ClBkrConnect::Inst()->GetCaption(),
                MB_OK | MB_ICONEXCLAMATION);
    return 1;
}

ClFileMgr* ClFileMgr::Inst() {
    static ClFileMgr mgr;
    return &mgr;
}

void ClFileMgr::Release() {
    // The stand-in holds nothing per caller; a text handed out stays valid.
}

const char* ClFileMgr::GetAppFolderPath(_FolderType type) {
    m_path.clear();
    Session& s = Session::Get();
    if (!s.IsOpen() || (type != FolderOutput && type != FolderSettings)) return m_path.c_str();
    m_path = win::ToDrivePath(s.HomeDir() + (type == FolderOutput ? "/output/" : "/settings/"));
    if (m_path.empty() || m_path.back() != '\\' || cp932::IsTrailAt(m_path, m_path.size() - 1)) {
        m_path += '\\';
    }
    return m_path.c_str();
}

ClLinkMgr* ClLinkMgr::Inst() {
    static ClLinkMgr mgr;
    return &mgr;
}

ClDataMgr* ClDataMgr::Inst(void*) {
    static ClDataMgr mgr;
    return &mgr;
}

ClSetMgr* ClDataMgr::GetSetMgr() {
    return ClSetMgr::Inst();
}

ClSysUser* ClDataMgr::GetSysUserObject() {
    static ClSysUser user;
    return Session::Get().IsOpen() ? &user : nullptr;
}

ClSetBase* ClDataMgr::GetSetObject(int kind, int flag) {
    return ClSetMgr::Inst()->GetSetObject(kind, flag);
}

long ClSysUser::GetCurUserID(char* out) {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    Session& s = Session::Get();
    if (!s.IsOpen()) return BKR_ERR_NO_OBJECT;
    books::CopyField(out, 65, s.UserCp932());
    return BKR_OK;
}

long ClSysUser::GetSelectedNo(const char* userId, long* firstNo, long* selectedNo) {
    if (userId == nullptr) return BKR_ERR_ARGUMENT;
    if (firstNo) *firstNo = 0;
    if (selectedNo) *selectedNo = 0;
    Session& s = Session::Get();
    if (!s.IsOpen()) return BKR_ERR_NO_OBJECT;
    Stmt q(s.Db(), "SELECT first_data_no, selected_data_no FROM users WHERE user_id = ?1");
    q.BindText(1, cp932::ToUtf8(userId)).Rows("user_id '" + cp932::ToUtf8(userId) + "'");
    int rc = q.Step();
    if (rc == SQLITE_DONE) return BKR_NO_RECORD;
    if (rc != SQLITE_ROW) return BKR_ERR_IO;
    const long first = q.Get<std::int32_t>(0);
    const long selected = q.Get<std::int32_t>(1);
    if (q.Mismatch()) return BKR_ERR_IO;
    if (firstNo) *firstNo = first;
    if (selectedNo) *selectedNo = selected;
    return BKR_OK;
}

ClUtyDBHpr* ClUtyDBHpr::Inst() {
    static ClUtyDBHpr helper;
    return &helper;
}

std::string ClUtyDBHpr::MakeIDStr(const void* dataId) const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "{";
    const auto* bytes = static_cast<const unsigned char*>(dataId);
    for (int i = 0; i < 16; ++i) {
        unsigned char b = bytes ? bytes[i] : 0;
        text += kHex[b >> 4];
        text += kHex[b & 0xF];
    }
    return text + "}";
}
