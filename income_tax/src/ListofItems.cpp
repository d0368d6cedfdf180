/*
 * Reads the return's figures from the books library into buffers the controller owns.
 * CollectAoSiroData runs Collect, which loads the three saved parts first and then, by form and
 * income kind, counts and walks each part of the statement lines through the blue or white rule
 * object, rewriting the item codes of chosen lines and appending every line to the item list. Blue
 * business output also reads the monthly sales and purchases and, depending on the business kind,
 * the incomes of other statements. The rule and save objects are made once, bound to the selected
 * data set and reused until the destructor. Every failure raises the aggregation fault through
 * Fail.
 */
#include "income_tax/ListofItems.h"

#include <cstring>
#include <new>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/SetAccess.h"
#include "win/comalloc.h"

namespace income_tax {

namespace {

// Also the value stored in ItemRecord::part, so the writer knows which statement a line came from.
enum Part { kProfitAndLoss = 0, kAssets = 1, kLiabilities = 2, kManufacturing = 3 };

// A part of the statement lines as a reason names it.
const char* PartName(int part) {
    switch (part) {
        case kProfitAndLoss:
            return "profit-and-loss";
        case kAssets:
            return "assets";
        case kLiabilities:
            return "liabilities";
        default:
            return "manufacturing-cost";
    }
}

// A step of the statement lines that failed: the part, what failed and the books' code.
std::string LinesFailed(int part, const std::string& what, long answer) {
    return std::string("the ") + PartName(part) + " statement lines " + what + " (" +
           std::to_string(answer) + ")";
}

// Null when no data-set registry exists, which makes every Bind fail.
const StDATAINFO* SelectedInfo() {
    auto* sets = books::GetSet<ClSetData>();
    return sets ? sets->GetSelectedInfo() : nullptr;
}

template <class Object>
bool Bind(Object& object) {
    const StDATAINFO* selected = SelectedInfo();
    if (!selected) return false;
    object.AttachSetMgr(ClDataMgr::Inst(nullptr)->GetSetMgr());
    return object.SetCurDataID(selected) == 0;
}

}  // namespace

// Each pointer is nulled after freeing, so a second call passes only null, which CoTaskMemFree
// ignores.
void FreeSavedBlocks(SavedBlocks& blocks) {
    for (BYTE*& record : blocks.general.records) {
        CoTaskMemFree(record);
        record = nullptr;
    }
    for (BYTE*& record : blocks.realEstate.records) {
        CoTaskMemFree(record);
        record = nullptr;
    }
    for (BYTE*& record : blocks.agriculture.records) {
        CoTaskMemFree(record);
        record = nullptr;
    }
}

ClaListofItems::ClaListofItems() = default;

// Releases the save object, then the white rule, then the blue rule.
ClaListofItems::~ClaListofItems() {
    m_save.reset();
    m_ruleSiro.reset();
    m_ruleAo.reset();
}

int ClaListofItems::Fail(const std::string& why) {
    frame::Raise(frame::FaultKind::Aggregation, why);
}

// Made lazily; nothrow new turns an allocation failure into false, and the rule is stored only
// once bound and linked, so a failed attempt leaves m_ruleAo null and the next call tries again.
bool ClaListofItems::MakeRuleAo() {
    if (m_ruleAo) return true;
    auto rule = std::unique_ptr<ClRuleAo>(new (std::nothrow) ClRuleAo());
    if (!rule || !Bind(*rule)) return false;
    rule->AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
    m_ruleAo = std::move(rule);
    return true;
}

bool ClaListofItems::MakeRuleSiro() {
    if (m_ruleSiro) return true;
    auto rule = std::unique_ptr<ClRuleSiro>(new (std::nothrow) ClRuleSiro());
    if (!rule || !Bind(*rule)) return false;
    rule->AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
    m_ruleSiro = std::move(rule);
    return true;
}

bool ClaListofItems::MakeSave() {
    if (m_save) return true;
    auto save = std::unique_ptr<ClSaveAoSiro>(new (std::nothrow) ClSaveAoSiro());
    if (!save || !Bind(*save)) return false;
    m_save = std::move(save);
    return true;
}

// m_aoReady is set only when Ready answers 0, letting LoadMonthlySales and ReadOtherIncome skip a
// second readying.
bool ClaListofItems::ReadyAo() {
    StAOSUMCONDITION condition{};
    condition.months = 255;
    if (m_ruleAo->Ready(&condition, 0) != 0) return false;
    m_aoReady = 1;
    return true;
}

void ClaListofItems::CollectAoSiroData(const StDATAINFO* data, short incomeKind) {
    // Catches the steps that answer 0 without raising a fault of their own.
    if (!Collect(data, incomeKind)) Fail("the return's figures cannot be collected");
}

int ClaListofItems::Collect(const StDATAINFO* data, short incomeKind) {
    if (!data || !m_pItemList || !m_monthly || !m_blocks || !m_figures) {
        return Fail("the collector has no buffers");
    }
    // The saved parts come before any statement lines because ReadOtherIncome(2) writes into the
    // general block's first record.
    if (!LoadSavedIppan(data, &m_blocks->general) ||
        !LoadSavedFudousan(data, &m_blocks->realEstate) ||
        !LoadSavedNougyou(data, &m_blocks->agriculture)) {
        return Fail("a saved part of the return cannot be read");
    }
    // Example: blue, income kind 1, business kind 6 collects the general lines, the monthly
    // amounts, then the real estate income (2) and the agriculture income (3); income kind 4 with
    // business kind 4 collects the agriculture lines and then the general income (1) into figure
    // [1].
    const int kind = data->businessKind;
    if (data->form == books::form::kBlueIndividual) {
        switch (incomeKind) {
            case 1:
            case 2:
                if (!CollectAoIppan(data)) return 0;
                if (!LoadMonthlySales(data)) {
                    return Fail("the monthly sales and purchases cannot be read");
                }
                if ((kind == 3 || kind == 6) && !ReadOtherIncome(2, data)) return 0;
                if ((kind == 4 || kind == 6) && !ReadOtherIncome(3, data)) return 0;
                return 1;
            case 3:
                return CollectAoFudousan(data);
            case 4:
                if (!CollectAoNougyou(data)) return 0;
                if ((kind == 5 || kind == 6) && !ReadOtherIncome(2, data)) return 0;
                if ((kind == 4 || kind == 6) && !ReadOtherIncome(1, data)) return 0;
                return 1;
            default:
                return Fail("the income kind is not known");
        }
    }
    if (data->form == books::form::kWhiteIndividual) {
        switch (incomeKind) {
            case 1:
            case 2:
                return CollectSiroIppan(data);
            case 3:
                return CollectSiroFudousan(data);
            default:
                return Fail("a white-form data set keeps no such statement");
        }
    }
    return Fail("the data set is neither a blue-form nor a white-form individual");
}

// `data` is not used; a null block gives 0 without opening the save object.
int ClaListofItems::LoadSavedIppan(const StDATAINFO*, StAOSIROSAVEINFO_IPPAN* block) {
    return block && MakeSave() && m_save->GetDataIppan(block) == 0 ? 1 : 0;
}

int ClaListofItems::LoadSavedFudousan(const StDATAINFO*, StAOSIROSAVEINFO_FUDOUSAN* block) {
    return block && MakeSave() && m_save->GetDataFudousan(block) == 0 ? 1 : 0;
}

int ClaListofItems::LoadSavedNougyou(const StDATAINFO*, StAOSIROSAVEINFO_NOUGYOU* block) {
    return block && MakeSave() && m_save->GetDataNougyou(block) == 0 ? 1 : 0;
}

int ClaListofItems::LoadMonthlySales(const StDATAINFO*) {
    if (!m_monthly || !MakeRuleAo()) return 0;
    if (!m_aoReady && !ReadyAo()) return 0;
    return m_ruleAo->GetTsukibetsuUriageShiire(m_monthly) == 0 ? 1 : 0;
}

int ClaListofItems::CollectAoIppan(const StDATAINFO*) {
    const int parts[] = {kProfitAndLoss, kAssets, kLiabilities, kManufacturing};
    const Rewrite rewrites[] = {{kProfitAndLoss, 1, 101}, {kLiabilities, 24, 999}};
    return Collect(true, 0, parts, 4, rewrites, 2);
}

int ClaListofItems::CollectAoFudousan(const StDATAINFO*) {
    const int parts[] = {kProfitAndLoss, kAssets, kLiabilities};
    const Rewrite rewrites[] = {{kLiabilities, 24, 999}};
    return Collect(true, 1, parts, 3, rewrites, 1);
}

int ClaListofItems::CollectAoNougyou(const StDATAINFO*) {
    const int parts[] = {kProfitAndLoss, kAssets, kLiabilities, kManufacturing};
    const Rewrite rewrites[] = {{kProfitAndLoss, 1, 101}, {kLiabilities, 24, 999}};
    return Collect(true, 2, parts, 4, rewrites, 2);
}

int ClaListofItems::CollectSiroIppan(const StDATAINFO*) {
    const int parts[] = {kProfitAndLoss};
    const Rewrite rewrites[] = {{kProfitAndLoss, 37, 998}};
    return Collect(false, 0, parts, 1, rewrites, 1);
}

int ClaListofItems::CollectSiroFudousan(const StDATAINFO*) {
    const int parts[] = {kProfitAndLoss};
    const Rewrite rewrites[] = {{kProfitAndLoss, 19, 998}};
    return Collect(false, 1, parts, 1, rewrites, 1);
}

int ClaListofItems::Collect(bool blue, int sumType, const int* parts, int partCount,
                            const Rewrite* rewrites, int rewriteCount) {
    // The blue rule serves blue data sets and the white rule serves white ones.
    if (blue ? !MakeRuleAo() : !MakeRuleSiro()) return Fail("the statements cannot be opened");
    // Marks the collector's progress after opening, after readying and at the end of the lines,
    // with a pulse for each line between.
    m_progress.Sub(100, 300).Advance();
    // The blue rule is readied here even when an earlier step already did it.
    if (blue ? !ReadyAo() : m_ruleSiro->Ready(0) != 0) {
        return Fail("the statements cannot be read");
    }
    m_progress.Sub(300, 400).Advance();

    // Only the profit-and-loss part goes through this shared base; the other parts call m_ruleAo
    // directly, and only the blue parts lists include them.
    ClRuleAoSiroBase& rule = blue ? static_cast<ClRuleAoSiroBase&>(*m_ruleAo) : *m_ruleSiro;
    // Indexed like `parts`, which never has more than four entries.
    long counts[4] = {};
    for (int i = 0; i < partCount; ++i) {
        long answer = 0;
        switch (parts[i]) {
            case kProfitAndLoss:
                answer = rule.GetCount_PL(sumType, &counts[i]);
                break;
            case kAssets:
                answer = m_ruleAo->GetCount_BS_Shisan(&counts[i]);
                break;
            case kLiabilities:
                answer = m_ruleAo->GetCount_BS_FusaiShihon(&counts[i]);
                break;
            default:
                answer = m_ruleAo->GetCount_SeizoGenka(&counts[i]);
                break;
        }
        if (answer != 0) return Fail(LinesFailed(parts[i], "cannot be counted", answer));
    }
    for (int i = 0; i < partCount; ++i) {
        const int part = parts[i];
        auto move = [&](bool first, StAOSUMINFO* line) -> long {
            switch (part) {
                case kProfitAndLoss:
                    return first ? rule.MoveFirst_PL(sumType, line)
                                 : rule.MoveNext_PL(sumType, line);
                case kAssets:
                    return first ? m_ruleAo->MoveFirst_BS_Shisan(line)
                                 : m_ruleAo->MoveNext_BS_Shisan(line);
                case kLiabilities:
                    return first ? m_ruleAo->MoveFirst_BS_FusaiShihon(line)
                                 : m_ruleAo->MoveNext_BS_FusaiShihon(line);
                default:
                    return first ? m_ruleAo->MoveFirst_SeizoGenka(line)
                                 : m_ruleAo->MoveNext_SeizoGenka(line);
            }
        };
        StAOSUMINFO line{};
        long answer = move(true, &line);
        if (answer != 0 && answer != BKR_NO_RECORD) {
            return Fail(LinesFailed(part, "cannot be read from the first", answer));
        }
        long n = 0;
        // Stops after the counted number of lines or at the first nonzero answer; BKR_NO_RECORD
        // before the count ends the part without a fault, as it does for an empty part at the
        // first read.
        for (; n < counts[i] && answer == 0; ++n) {
            m_progress.Pulse();
            // Every rewrite is checked, so when two match the same line the later one wins.
            for (int r = 0; r < rewriteCount; ++r) {
                if (rewrites[r].part == part && rewrites[r].lineNo == line.lineNo) {
                    line.itemCode = rewrites[r].itemCode;
                }
            }
            m_pItemList->push_back(ItemRecord{line, part});
            // The next read starts from a zeroed line.
            std::memset(&line, 0, sizeof line);
            answer = move(false, &line);
        }
        if (answer != 0 && answer != BKR_NO_RECORD) {
            // `n` tells how many lines of the part were appended before the failed read.
            return Fail(LinesFailed(part, "cannot be read after " + std::to_string(n) + " of them",
                                    answer));
        }
    }
    m_progress.Sub(400, 500).Advance();
    return 1;
}

int ClaListofItems::ReadOtherIncome(int which, const StDATAINFO*) {
    // Each `which` picks the statement (sum type) and the line number that holds its income.
    int sumType = 0;
    int lineNo = 0;
    switch (which) {
        case 1:
            sumType = 0;
            lineNo = 43;
            break;
        case 2:
            sumType = 1;
            lineNo = 21;
            break;
        case 3:
            sumType = 2;
            lineNo = 46;
            break;
        default:
            return Fail("no such other income");
    }
    if (!MakeRuleAo()) return Fail("the statements cannot be opened");
    if (!m_aoReady && !ReadyAo()) return Fail("the statements cannot be read");
    long count = 0;
    if (m_ruleAo->GetCount_PL(sumType, &count) != 0) {
        return Fail("the other incomes cannot be counted");
    }
    StAOSUMINFO line{};
    long answer = m_ruleAo->MoveFirst_PL(sumType, &line);
    if (answer != 0 && answer != BKR_NO_RECORD) return Fail("an other income cannot be read");
    for (long n = 0; n < count && answer == 0; ++n) {
        m_progress.Pulse();
        // Only the matching line is stored; if it appears more than once the last wins, and if it
        // is missing the target keeps what it held.
        if (line.lineNo == lineNo) {
            switch (which) {
                case 1:
                    (*m_figures)[1] = line.amount;
                    break;
                case 2:
                    if (BYTE* record = m_blocks->general.records[0]) {
                        // The amount is copied raw to byte 534 of the saved general record;
                        // nothing is written when that record was not handed out.
                        std::memcpy(record + 534, &line.amount, sizeof line.amount);
                    }
                    break;
                default:
                    (*m_figures)[4] = line.amount;
                    break;
            }
        }
        answer = m_ruleAo->MoveNext_PL(sumType, &line);
    }
    // BKR_NO_RECORD only ends the walk, as at the first read.
    if (answer != 0 && answer != BKR_NO_RECORD) return Fail("an other income cannot be read");
    return 1;
}

}  // namespace income_tax
