// The statement collector: the saved parts of the individual's return, the statement lines of the
// chosen income kind, the monthly sales and purchases and the incomes of the other statements
// that the blue-form deduction needs, into buffers the controller owns.
#pragma once

#include <memory>
#include <string>

#include "books/BkrAoSiro.h"
#include "books/records.h"
#include "frame/run/Collector.h"
#include "frame/run/Fault.h"
#include "frame/run/Indicator.h"
#include "income_tax/Records.h"

namespace income_tax {

class ClaListofItems : public frame::ListCollector<ItemList> {
public:
    ClaListofItems();
    virtual ~ClaListofItems();

    void SetMonthly(StAOSUMINFO_TSUKIBETSU* monthly) { m_monthly = monthly; }
    void SetBlocks(SavedBlocks* blocks) { m_blocks = blocks; }
    void SetIncomeFigures(IncomeFigures* figures) { m_figures = figures; }

    // The whole collection; anything that could not be read raises the fault saying what. What
    // was read stays in the buffers.
    void CollectAoSiroData(const StDATAINFO* data, short incomeKind);

    // Each reads one saved part of the return into the given block (the saved return opened
    // on first use); 1 when it was read.
    int LoadSavedIppan(const StDATAINFO* data, StAOSIROSAVEINFO_IPPAN* block);
    int LoadSavedFudousan(const StDATAINFO* data, StAOSIROSAVEINFO_FUDOUSAN* block);
    int LoadSavedNougyou(const StDATAINFO* data, StAOSIROSAVEINFO_NOUGYOU* block);
    // The monthly sales and purchases into the monthly block, the blue-form statements opened and
    // made ready on first use; 1 when they were read.
    int LoadMonthlySales(const StDATAINFO* data);

    int CollectAoIppan(const StDATAINFO* data);
    int CollectAoFudousan(const StDATAINFO* data);
    int CollectAoNougyou(const StDATAINFO* data);
    int CollectSiroIppan(const StDATAINFO* data);
    int CollectSiroFudousan(const StDATAINFO* data);
    // 1 general (line 43 into the second figure), 2 real estate (line 21 into the general
    // block's first record), 3 agriculture (line 46 into the fifth figure).
    int ReadOtherIncome(int which, const StDATAINFO* data);

private:
    struct Rewrite {
        int part;
        int lineNo;
        int itemCode;
    };
    int Collect(bool blue, int sumType, const int* parts, int partCount, const Rewrite* rewrites,
                int rewriteCount);
    bool MakeRuleAo();
    bool MakeRuleSiro();
    bool MakeSave();
    bool ReadyAo();
    // Raises the collection's fault; it never returns, so a step may answer `return Fail(...)`.
    [[noreturn]] static int Fail(const std::string& why);
    // The collection's steps: 1, or 0 for a step that failed without saying why.
    int Collect(const StDATAINFO* data, short incomeKind);

    StAOSUMINFO_TSUKIBETSU* m_monthly = nullptr;
    SavedBlocks* m_blocks = nullptr;
    IncomeFigures* m_figures = nullptr;
    std::unique_ptr<ClRuleAo> m_ruleAo;
    std::unique_ptr<ClRuleSiro> m_ruleSiro;
    std::unique_ptr<ClSaveAoSiro> m_save;
    int m_aoReady = 0;
};

// Frees every record of the blocks and sets the pointers to NULL.
void FreeSavedBlocks(SavedBlocks& blocks);

}  // namespace income_tax
