// Writes the skeleton of an exchange file (declaration, REPORT with SYSTEM, BASIC and DATA) to
// the Windows path given on the command line, creating its folder, and prints the Linux path of
// the file it wrote. It runs the frame the way a link program does: from its own folder, after
// the program-level check.
#include <cstdio>
#include <string>

#include "classlib/CFile.h"
#include "frame/PathHelpers.h"
#include "frame/ProgramLevel.h"
#include "frame/SpInfRead.h"
#include "frame/XMLWriter.h"
#include "win/mbcs.h"
#include "win/paths.h"

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "%s\n", cp932::ToUtf8(what).c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Fail("usage: LinkSkeletonDemo WINDOWS-PATH");
    std::string path = cp932::FromUtf8(argv[1]);

    char folder[MAX_PATH + 1] = {};
    if (GetModuleFileNameA(nullptr, folder, sizeof folder) == 0 || !frame::StripFileName(folder) ||
        _chdir(folder) != 0) {
        return Fail("プログラムのフォルダに移動できません。");
    }
    auto sink = [](HWND, const char* text, const char*, UINT) { Fail(text); };
    if (!frame::CheckProgramLevel(frame::kLevelQF54, TRUE, nullptr, sink)) return 2;

    if (!frame::CheckPathChars(path.c_str())) {
        return Fail("データの出力先に不正な文字が含まれています。\n\n出力先を再入力してください。");
    }
    if (!frame::CreateFolderPath(path.c_str())) {
        return Fail("フォルダの作成に失敗しました。\n\n出力先を再入力してください。");
    }

    frame::CSpInfRead info;
    std::string productName = info.GetProductName();
    std::string productVersion = info.GetProductVersion();
    if (productName.empty()) productName = "Ledomar２４ VUD";
    if (productVersion.empty()) productVersion = "24.00.0X";

    CFile file;
    frame::ClXMLWriter writer;
    if (writer.Open(&file, path.c_str()) != 0) return Fail("ファイルを作成できません。");
    bool ok = writer.WriteText("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n") &&
              writer.OpenTag("REPORT", 0) && writer.OpenTag("SYSTEM", 1) &&
              writer.WriteElement("GYOUMUPREFIX", "QF54", 2) &&
              writer.WriteElement("VERSION", "1", 2) && writer.WriteElement("FUNCTIONID", "0", 2) &&
              writer.WriteElement("CONNECTEDPROGRAMVER", "24.00.00", 2) &&
              writer.WriteElement("PROGRAMNAME", productName.c_str(), 2) &&
              writer.WriteElement("PROGRAMVER", productVersion.c_str(), 2) &&
              writer.CloseTag("SYSTEM", 1) && writer.OpenTag("BASIC", 1) &&
              writer.CloseTag("BASIC", 1) && writer.OpenTag("DATA", 1) &&
              writer.CloseTag("DATA", 1) && writer.CloseTag("REPORT", 0) && writer.Commit();
    if (!ok) return Fail("ファイルの書き込みに失敗しました。");

    auto linuxPath = win::ToLinuxPath(path);
    std::printf("%s\n", linuxPath ? linuxPath->c_str() : argv[1]);
    return 0;
}
