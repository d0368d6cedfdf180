// The item orders of the text record layer, stored per data set and format name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "books/BkrBCore.h"
#include "win/types.h"

#pragma pack(push, 1)

struct StTEXTIOSAVEINFO {
    char formatName[10];  // with its terminator
    std::int16_t count;
    std::int32_t items[256];
};
static_assert(sizeof(StTEXTIOSAVEINFO) == 1036);
static_assert(offsetof(StTEXTIOSAVEINFO, count) == 10);
static_assert(offsetof(StTEXTIOSAVEINFO, items) == 12);

#pragma pack(pop)

class ClSaveTextIO : public ClSaveBase {
public:
    ClSaveTextIO() = default;
    ~ClSaveTextIO() override = default;

    // Fills the count and items of the order stored under `info->formatName`: 0, 5000 when none
    // is stored, -1001 when the stored order does not fit the record, -1004 unbound.
    long GetData(StTEXTIOSAVEINFO* info);
    // Stores the count and items of `info` under its format name (the count 0 to 256).
    long SetData(const StTEXTIOSAVEINFO* info);
};
