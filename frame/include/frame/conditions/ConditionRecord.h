// A program's conditions as one record: each field named, with its type, and in the program's
// table of fields its place in the settings line, its range and its default. The settings line is
// read into the record and composed from it, the dialog fills it and hands it to the controller,
// which reads its fields by name; no one matches numbers by their position but the table.
#pragma once

#include <climits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "books/records.h"
#include "frame/conditions/ConditionCore.h"

namespace frame {

// Where a field's default comes from.
enum class DefaultFrom {
    Value,         // the table's value
    FirstMonth,    // the first accounting month of the data set's period
    LastMonth,     // its last accounting month
    TaxInclusive,  // 1 when the books keep their amounts tax-inclusive
    Given,         // what the run gave the dialog before it opened
};
struct FieldDefault {
    DefaultFrom from = DefaultFrom::Value;
    long value = 0;
};
inline constexpr FieldDefault kFirstMonth{DefaultFrom::FirstMonth};
inline constexpr FieldDefault kLastMonth{DefaultFrom::LastMonth};
inline constexpr FieldDefault kTaxInclusive{DefaultFrom::TaxInclusive};
inline constexpr FieldDefault kGiven{DefaultFrom::Given};
constexpr FieldDefault ByDefault(long value) {
    return {DefaultFrom::Value, value};
}

// The default of `from` for the data set `data`.
long DefaultOf(const FieldDefault& from, const StDATAINFO& data);

// One number of the settings line and the field of the record it fills: a stored number is taken
// only when it is a number within low..high; otherwise the field keeps its default.
template <class Record>
struct ConditionField {
    const char* name;
    long low;
    long high;
    FieldDefault byDefault;
    void (*put)(Record&, long);  // null: a number the line holds that is never read back
    long (*get)(const Record&);  // null: stored as 0
};

namespace detail {
template <class>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
    using Record = R;
    using Type = T;
};
}  // namespace detail

// The field `Member` of its record, a number of low..high.
template <auto Member>
constexpr ConditionField<typename detail::MemberOf<decltype(Member)>::Record> Field(
    const char* name, long low, long high, FieldDefault byDefault) {
    using M = detail::MemberOf<decltype(Member)>;
    return {name,
            low,
            high,
            byDefault,
            [](typename M::Record& r, long v) { r.*Member = static_cast<typename M::Type>(v); },
            [](const typename M::Record& r) { return static_cast<long>(r.*Member); }};
}

// A number the line holds before the record's fields, always stored as 0 and never read back.
template <class Record>
constexpr ConditionField<Record> Reserved(const char* name) {
    return {name, LONG_MIN, LONG_MAX, ByDefault(0), nullptr, nullptr};
}

template <class Record>
using ConditionFields = std::span<const ConditionField<Record>>;

// The ranges of the line's numbers, in its order: the settings form's numbers.
template <class Record>
std::vector<SettingsField> RangesOf(ConditionFields<Record> fields) {
    std::vector<SettingsField> ranges;
    for (const ConditionField<Record>& field : fields) ranges.push_back({field.low, field.high});
    return ranges;
}

// `given` with every field the table names set to its default for `data`.
template <class Record>
Record DefaultsOf(ConditionFields<Record> fields, const StDATAINFO& data, Record given = {}) {
    for (const ConditionField<Record>& field : fields) {
        if (field.put && field.byDefault.from != DefaultFrom::Given) {
            field.put(given, DefaultOf(field.byDefault, data));
        }
    }
    return given;
}

// The numbers read into `record`'s fields; a number missing or out of its range leaves its field.
template <class Record>
void PutNumbers(ConditionFields<Record> fields, const std::vector<std::optional<long>>& numbers,
                Record& record) {
    for (std::size_t i = 0; i < fields.size() && i < numbers.size(); ++i) {
        if (fields[i].put && numbers[i]) fields[i].put(record, *numbers[i]);
    }
}

// The line's numbers of `record`, in the table's order.
template <class Record>
std::vector<long> NumbersOf(ConditionFields<Record> fields, const Record& record) {
    std::vector<long> numbers;
    for (const ConditionField<Record>& field : fields) {
        numbers.push_back(field.get ? field.get(record) : 0);
    }
    return numbers;
}

// A dialog's stored conditions through its table, the bodies of its LoadLastCondition and
// SaveLastCondition. Load: the owner's settings line into `record`, its numbers and the path read
// with them; 1 when found, 0 leaving it alone.
template <class Record>
int LoadConditions(ConditionCore& core, ConditionFields<Record> fields, Record* record) {
    const std::optional<std::vector<std::optional<long>>> numbers = core.LoadNumbers();
    if (!numbers) return 0;
    PutNumbers(fields, *numbers, *record);
    record->path = core.PathRead();
    return 1;
}

// Save: `record` stored as the owner's settings line with `path` (null, or a path the caller
// fixed: the path read at the opening); 1 stored, 0 when the warning was shown.
template <class Record>
int SaveConditions(ConditionCore& core, ConditionFields<Record> fields, const Record& record,
                   const char* path) {
    return core.SaveNumbers(NumbersOf(fields, record), path) ? 1 : 0;
}

// A dialog's stored conditions, its settings line through its table: the one body of its
// LoadLastCondition and SaveLastCondition. A member after the dialog's engine.
template <class Record>
class StoredConditions {
public:
    StoredConditions(ConditionCore& core, ConditionFields<Record> fields)
        : m_core(core), m_fields(fields) {}
    int Load(Record* record) const { return LoadConditions(m_core, m_fields, record); }
    int Save(const Record& record, const char* path) const {
        return SaveConditions(m_core, m_fields, record, path);
    }

private:
    ConditionCore& m_core;
    ConditionFields<Record> m_fields;
};

}  // namespace frame
