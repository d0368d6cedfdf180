// What every program's collector is: one object of its run, never copied; and the collectors
// that fill a list of the program's items under a stretch of the progress dialog.
#pragma once

#include "frame/run/Indicator.h"

namespace frame {

class Collector {
public:
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

protected:
    Collector() = default;
    ~Collector() = default;
};

template <typename ItemList>
class ListCollector : public Collector {
public:
    // The stretch of the progress dialog the collector's work passes; the dialog may be absent,
    // and the run then shows no progress.
    void SetProgress(const ProgressRange& progress) { m_progress = progress; }
    void SetItemList(ItemList* items) { m_pItemList = items; }

protected:
    ProgressRange m_progress;
    ItemList* m_pItemList = nullptr;
};

}  // namespace frame
