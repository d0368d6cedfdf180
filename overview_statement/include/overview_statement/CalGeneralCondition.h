// The aggregation of the overview statement: every account total of the month window feeds the
// items its account is assigned to (annual balances, or monthly movements spread over the month
// positions), ten statement totals are kept, and at the end the totals and two differences go to
// the items that carry a special key word.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "books/records.h"
#include "frame/figures/FigureWarnings.h"
#include "frame/run/Fault.h"
#include "overview_statement/Indicator.h"
#include "overview_statement/Records.h"

namespace overview_statement {

constexpr int kGroupCount = 21;
constexpr int kTotalCount = 10;

// The group of a class code (0..20), or -1.
int ClassifyCode(std::uint32_t classCode);

class ClCalGeneralCondition {
public:
    ClCalGeneralCondition() = default;
    virtual ~ClCalGeneralCondition() = default;

    // The sums' range of the progress dialog, which may have no dialog.
    frame::ProgressRange m_progress;
    AssignmentList* m_pAssignments = nullptr;
    ItemList* m_pItems = nullptr;
    int m_edition = kEditionQM55;

    // Takes every account total and applies the key words; books that cannot be read or a sum
    // that leaves the amount range raise the fault, saying which.
    void Calc(int taxInclusive, const StFINDINFO* window, const StDATAINFO* data);

    // The steps of Calc, each usable on its own.
    void SetGroupMinimums(const std::vector<StKAMOKUINFO>& accounts);
    void Prepare(int taxInclusive, const StFINDINFO* window, const StDATAINFO* data);
    void TakeRecord(const StKAMOKUSUMINFO& record);
    void ApplyKeyWords();
    // Sets the annual amount of the first annual item `itemCode`.
    void SetItemValue(short itemCode, std::int64_t amount);

    std::int64_t Total(int index) const { return m_totals[static_cast<std::size_t>(index)]; }

    // The accounts outside every statement (the clearing account, memo accounts) that hold a
    // balance at the window's end, and whether an account's balance holds a part of a yen.
    const std::vector<frame::NamedFigure>& OutsideBalances() const { return m_outside; }
    bool ShowsPartsOfYen() const { return m_partsOfYen; }

private:
    [[noreturn]] static void Fail(const std::string& why);

    std::array<int, kGroupCount> m_minimums{};
    std::array<std::int64_t, kTotalCount> m_totals{};
    std::vector<frame::NamedFigure> m_outside;
    bool m_partsOfYen = false;
    int m_taxInclusive = 0;
    short m_first = 1;       // A
    short m_last = 12;       // B
    bool m_yearEnd = false;  // slot 13 in the window
    bool m_interim = false;  // slot 14 in the window
    short m_intro = 0;
    // The items of each assigned key, in assignment order (one entry per assignment).
    std::unordered_map<std::string, std::vector<short>> m_itemsOfKey;
};

}  // namespace overview_statement
