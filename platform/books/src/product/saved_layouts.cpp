// The sizes and row lists of the saved income-tax records: a table of their own, read by the
// saved-record reader and by the writers, that needs no books open.
#include "books/BkrAoSiro.h"

namespace books {

const SavedRecordLayout kSavedRecordLayouts[24] = {
    {kSavedGeneral, 0, 542, {}},
    {kSavedGeneral, 1, 368, {}},
    {kSavedGeneral, 2, 480, {}},
    {kSavedGeneral, 3, 448, {}},
    {kSavedGeneral, 4, 256, {}},
    {kSavedGeneral, 5, 979, {}},
    {kSavedGeneral, 6, 927, {}},
    {kSavedRealEstate, 0, 360, {}},
    // Rentals: room for 10,000 rows.
    {kSavedRealEstate, 1, 236 * 10000, {0, 236, 4, 10000}},
    {kSavedRealEstate, 2, 560, {}},
    {kSavedRealEstate, 3, 328, {}},
    {kSavedRealEstate, 4, 256, {}},
    {kSavedRealEstate, 5, 961, {}},
    {kSavedRealEstate, 6, 384, {}},
    {kSavedRealEstate, 7, 56, {}},
    {kSavedAgriculture, 0, 354, {}},
    // Income rows: 6 field, 3 fruit-tree, 3 special-facility and 3 livestock rows.
    {kSavedAgriculture, 1, 90 * 15, {0, 90, 4, 15}},
    {kSavedAgriculture, 2, 387, {}},
    // Inventory rows: 5 unharvested, 5 animals for sale, 7 seeds, 4 other.
    {kSavedAgriculture, 3, 61 * 21, {0, 61, 4, 21}},
    {kSavedAgriculture, 4, 242, {}},
    {kSavedAgriculture, 5, 422, {}},
    {kSavedAgriculture, 6, 244, {}},
    // Fruit-tree and livestock rows after a 4-byte head: room for 10 rows.
    {kSavedAgriculture, 7, 4 + 73 * 10, {4, 73, 0, 10}},
    {kSavedAgriculture, 8, 961, {}},
};

const SavedRecordLayout* FindSavedLayout(int part, int record) {
    for (const SavedRecordLayout& layout : kSavedRecordLayouts) {
        if (layout.part == part && layout.record == record) return &layout;
    }
    return nullptr;
}

}  // namespace books
