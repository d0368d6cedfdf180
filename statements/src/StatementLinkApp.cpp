#include "statements/StatementLinkApp.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrLink.h"
#include "books/Vocabulary.h"
#include "frame/figures/FiscalMonths.h"
#include "frame/figures/TaxSettings.h"
#include "frame/run/DialogAnswer.h"
#include "frame/run/ProgramLevel.h"
#include "frame/run/ProgressScope.h"
#include "frame/run/SelectedDataSet.h"
#include "statements/ConditionEntry.h"
#include "statements/Indicator.h"
#include "statements/ListofItems.h"
#include "statements/OutPutXML.h"
#include "win/mbcs.h"
#include "win/paths.h"
#include "win/winsys.h"

namespace statements {

const char* const kOutputDoneMessage =
    "決算書情報の出力が終了しました。\n\nアプリケーションを終了します。";

namespace {

constexpr int kUseDataType = books::use_data::kStatements;

// A data number that is not found goes on to the dialog, which refuses it; a data list that
// cannot be read is an error.
const frame::DataSetPolicy kDataSetPolicy{};

// The caption of the boxes that tell what the statements' figures cannot show.
constexpr const char* kWarningCaption = "決算書";

}  // namespace

ClStatementLinkApp::ClStatementLinkApp(const BuildConstants& build)
    : frame::LinkApp(
          {.setup = {kFormName, kUseDataType, kDefaultFunctionId, true, kOutputFailedMessage},
           .level = build.level,
           .registerResources =
               [&build] {
                   ClConditionEntry::RegisterResource(build.ledgerChoice);
                   ClIndicator::RegisterResource(*build.indicator);
               },
           .doneMessage = kOutputDoneMessage}),
      m_build(build) {}

void ClStatementLinkApp::FillConditions(ClConditionEntry& dialog, const StDATAINFO& data) {
    dialog.TakeFacts(frame::MakeConditionFacts(data, m_pSetData, m_run));
}

int ClStatementLinkApp::RunLink() {
    StDATAINFO data{};
    bool found = false;
    if (!frame::FindSelectedDataSet(data, m_pSetData, kDataSetPolicy, m_run, &found)) {
        return m_run.result;
    }
    // Without its settings a tax-inclusive company would get a file without its tax amounts.
    // Settings the books do not hold (5000) leave the books tax-exclusive; a data set that was
    // not found is refused by the dialog.
    StSHOHIZEIINFO tax{};
    long taxAnswer = BKR_OK;
    if (!frame::ReadShohizeiSettings(&tax, &data, &taxAnswer) && found &&
        taxAnswer != BKR_NO_RECORD) {
        frame::Raise(frame::FaultKind::Books, "the consumption-tax settings cannot be read");
    }
    const int taxInclusive = tax.taxInclusive != 0 ? TRUE : FALSE;

    ClConditionEntry dialog(m_run.callerWnd, m_build.settingsFile, m_build.ledgerChoice);
    FillConditions(dialog, data);
    if (!frame::DialogGoesOn(dialog.DoModal(), kExecuteResult, m_run)) return m_run.result;
    const Conditions& conditions = dialog.GetConditions();
    const short fromMonth = conditions.startMonth;
    const short toMonth = conditions.endMonth;
    const std::string& outputPath = conditions.path;
    const short statement = conditions.statement;
    const int ledger = conditions.ledger;

    ClIndicator indicator(*m_build.indicator);
    frame::ProgressScope progress(indicator, m_run);

    ClaListofItems items;
    items.SetProgress(frame::ProgressRange(&indicator));
    items.SetItemList(&m_items);
    // The ledger lines are read while the file is written: a busy year's lines are never held
    // together.
    items.SetLedgerOption(ledger);
    items.SetBroughtForward(m_build.broughtForward);
    ClOutPutXML writer(m_build.gyoumuPrefix);
    writer.SetItemList(&m_items);
    if (m_build.ledgerChoice && ledger != 0) writer.SetLedgerSource(&items);
    writer.SetOwnerWindow(indicator.m_hWnd);
    writer.SetStatementType(statement);

    StFINDINFO window[frame::kMonthWindowSize] = {};
    frame::MakeFindInfo(window, &data, fromMonth, toMonth);

    return progress.Run([&] {
        // Partial totals are never written as if complete.
        items.AggregateAccounts(taxInclusive, window, &data);
        frame::ShowFiguresWarning(
            indicator.m_hWnd, frame::OutsideBalancesText(items.OutsideBalances()), kWarningCaption);

        if (items.IsNoteInputMode() && items.HasNotes()) {
            std::memset(m_noteFlags, 0, sizeof m_noteFlags);
            items.GetNoteDispFlags(m_noteFlags);
            writer.SetNotes(TRUE, &m_noteLines, m_noteFlags);
            CString text;
            items.GetNoteText(text);
            SplitNoteLines(text, m_noteLines);
            ShowUnsupportedNotesWarning(&indicator, m_noteFlags);
        }
        items.RaiseNotesFault();

        writer.SetProgress(frame::ProgressRange(&indicator).Rest(items.GetProgressPosition()));
        writer.OutputXml(outputPath.c_str(), m_run.caller.functionId, &data);
        // The file shows each figure truncated to the yen: its sums may then part from its
        // totals, and the lines that make them so are named.
        if (items.ShowsPartsOfYen()) {
            frame::TellPartsOfYen(indicator.m_hWnd, &data, window, items.OpeningsWithParts(),
                                  kWarningCaption);
        }

        return EndWritten(&progress, &indicator, outputPath,
                          [&](const char* path) { dialog.SaveLastCondition(conditions, path); });
    });
}

}  // namespace statements
