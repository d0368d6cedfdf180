// The set objects of the current data by their class: each set class knows its kind, so a caller
// never pairs a class with a kind number by hand.
#pragma once

#include "books/BkrBCore.h"
#include "books/BkrBCoreCards.h"
#include "books/BkrCmn.h"
#include "books/Vocabulary.h"

namespace books {

template <class Set>
struct SetKindOf;
template <>
struct SetKindOf<ClSetKamoku> {
    static constexpr SetKind value = SetKind::Kamoku;
};
template <>
struct SetKindOf<ClSetBumon> {
    static constexpr SetKind value = SetKind::Bumon;
};
template <>
struct SetKindOf<ClSetShohizei> {
    static constexpr SetKind value = SetKind::Shohizei;
};
template <>
struct SetKindOf<ClSetData> {
    static constexpr SetKind value = SetKind::Data;
};
template <>
struct SetKindOf<ClSetKensakuCardS> {
    static constexpr SetKind value = SetKind::KensakuCardS;
};

// The set object of `Set`'s kind of the current data, borrowed (never deleted); NULL when the
// manager has none. `Manager` is the data manager or a set manager.
template <class Set, class Manager>
Set* GetSet(Manager* manager) {
    if (manager == nullptr) return nullptr;
    return dynamic_cast<Set*>(manager->GetSetObject(static_cast<int>(SetKindOf<Set>::value), 1));
}
// The same from the data manager.
template <class Set>
Set* GetSet() {
    return GetSet<Set>(ClDataMgr::Inst(nullptr));
}

}  // namespace books
