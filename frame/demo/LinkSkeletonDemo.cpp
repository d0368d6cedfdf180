// Writes the skeleton of an exchange file (declaration, REPORT with SYSTEM, BASIC and DATA) to
// the Windows path given on the command line, creating its folder, and prints the Linux path of
// the file it wrote. It runs the frame the way a link program does: from its own folder, after
// the program-level check.
#include <cstdio>
#include <string>

#include "frame/conditions/PathHelpers.h"
#include "frame/document/ExchangeDocument.h"
#include "frame/run/ProgramLevel.h"
#include "win/mbcs.h"
#include "win/paths.h"

namespace {

// The skeleton's own key in MerrowDef.ini, which passes when the file does not name it.
const frame::ProgramLevelRule kLevel{"SKELETON", "1", frame::LevelFolder::CurrentDirectory,
                                     frame::LevelOwner::None, "SKELETON"};

int Fail(const char* what) {
    std::fprintf(stderr, "%s\n", cp932::ToUtf8(what).c_str());
    return 2;
}

BOOL EmptyData(frame::ClXMLWriter& writer) {
    return writer.OpenTag("DATA", 1) && writer.CloseTag("DATA", 1);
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
    if (!frame::CheckProgramLevel(kLevel, TRUE, nullptr, sink)) return 2;

    if (!frame::CheckPathChars(path.c_str())) {
        return Fail("データの出力先に不正な文字が含まれています。\n\n出力先を再入力してください。");
    }
    if (!frame::CreateFolderPath(path.c_str())) {
        return Fail("フォルダの作成に失敗しました。\n\n出力先を再入力してください。");
    }

    // The program's SYSTEM block, BASIC with the shared elements of a sample company and an
    // empty DATA block: the frame a program fills.
    StDATAINFO company{};
    std::snprintf(company.companyName, sizeof company.companyName, "SKELETON");
    company.periodStart = 20240401;
    company.periodEnd = 20250331;
    const frame::ExchangeFile file{
        .path = path.c_str(),
        .gyoumuPrefix = "SKELETON",
        .functionId = 0,
        .basic = {.data = &company},
        .data = [](frame::ClXMLWriter& w, const frame::ProgressRange&) { return EmptyData(w); },
        // No question: the first failed block stops the document.
        .goOnAfterFailure = nullptr,
    };
    try {
        frame::WriteExchangeFile(file);
    } catch (const frame::Fault& fault) {
        return Fail(fault.reason.c_str());
    }

    auto linuxPath = win::ToLinuxPath(path);
    std::printf("%s\n", linuxPath ? linuxPath->c_str() : argv[1]);
    return 0;
}
