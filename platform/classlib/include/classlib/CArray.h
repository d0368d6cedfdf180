// The class library's growable array, as far as the programs use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/types.h"

// Keeps the items in a std::vector, so Add copies its argument in whatever ARG_TYPE is. Indices
// are signed and converted to size_t without a check: a valid one lies in 0..GetSize()-1, and a
// negative one becomes a huge index.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    std::intptr_t GetSize() const { return static_cast<std::intptr_t>(m_items.size()); }
    std::intptr_t GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_items.empty(); }
    // Answers the new item's index, the size less one: on an empty array, 0.
    std::intptr_t Add(ARG_TYPE item) {
        m_items.push_back(item);
        return GetSize() - 1;
    }
    TYPE& GetAt(std::intptr_t index) { return m_items[static_cast<std::size_t>(index)]; }
    const TYPE& GetAt(std::intptr_t index) const {
        return m_items[static_cast<std::size_t>(index)];
    }
    TYPE& operator[](std::intptr_t index) { return GetAt(index); }
    const TYPE& operator[](std::intptr_t index) const { return GetAt(index); }
    // Growing value-initializes the new items, and shrinking drops items from the end.
    void SetSize(std::intptr_t size) { m_items.resize(static_cast<std::size_t>(size)); }
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<TYPE> m_items;
};
