/*
 * Names the settings file of an edition, user, number and data id, and turns settings into text
 * and back. The text is a "[P1]" section with one conditions line and a "[P2/P3]" section of
 * "code/key[END]" records, each section closed by "[終了]". FormatSettings writes this layout and
 * ParseSettings reads it. ParseSettings never fails: it returns whatever it could read, and
 * assignmentsFound tells whether a complete second section was present, even one with no records.
 */
#include "overview_statement/OverviewSettings.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "frame/settings/SettingsLine.h"

namespace overview_statement {

namespace {

const char* const kP1 = "[P1]";
const char* const kP2 = "[P2/P3]";
const char* const kEnd = "[終了]";
const char* const kRecordEnd = "[END]";

// The index of the first line from `from` on that is exactly `marker`; the count when none is.
std::size_t FindLine(const std::vector<std::string_view>& lines, std::string_view marker,
                     std::size_t from) {
    while (from < lines.size() && lines[from] != marker) ++from;
    return from;
}

// An item code of an assignment record.
short ShortOf(std::string_view field) {
    // Text that is not a number gives 0, as does a value outside the short range. strtol reads
    // "12x" as 12.
    long value = std::strtol(std::string(field).c_str(), nullptr, 10);
    return value < SHRT_MIN || value > SHRT_MAX ? 0 : static_cast<short>(value);
}

}  // namespace

// Edition QM55 with user "u1", number 3 and data id "d" gives "QM55_G_u1_3_d.env".
std::string SettingsFileName(int edition, const std::string& userId, long firstNo,
                             const std::string& dataIdText) {
    return std::string(edition == kEditionQM59 ? "QM59_G_" : "QM55_G_") + userId + "_" +
           std::to_string(firstNo) + "_" + dataIdText + ".env";
}

// Each key is cut to kKeyBytes, because ParseSettings skips longer keys. The conditions go out as
// one line exactly as given.
std::string FormatSettings(const std::string& conditions, const AssignmentList& assignments) {
    std::string text = std::string(kP1) + "\n";
    text += conditions + "\n";
    text += std::string(kEnd) + "\n" + kP2 + "\n";
    for (const AssignmentRecord& record : assignments) {
        // Gives a record line such as "20/SISAN[END]".
        text += std::to_string(record.itemCode) + "/" + record.key.substr(0, kKeyBytes) +
                kRecordEnd + "\n";
    }
    text += std::string(kEnd) + "\n";
    return text;
}

ParsedSettings ParseSettings(std::string_view text) {
    ParsedSettings out;
    const std::vector<std::string_view> lines = frame::SettingsTextLines(text);
    const std::size_t p1 = FindLine(lines, kP1, 0);
    // With no "[P1]", no line after it, or no "[終了]" after that line, an empty result is returned.
    if (p1 + 1 >= lines.size() || FindLine(lines, kEnd, p1 + 1) == lines.size()) return out;
    const std::string_view values = lines[p1 + 1];
    // to month / tax-inclusive / business kind / path: the path keeps any "/" it holds.
    std::size_t pos = 0;
    // The line needs at least three '/' to be taken as conditions. It is then kept whole and is
    // not split.
    for (int field = 0; field < 3; ++field) {
        std::size_t slash = values.find('/', pos);
        if (slash == std::string_view::npos) return out;
        pos = slash + 1;
    }
    out.conditions = std::string(values);

    // The search starts after the conditions line.
    const std::size_t p2 = FindLine(lines, kP2, p1 + 2);
    if (p2 == lines.size()) return out;
    const std::size_t end = FindLine(lines, kEnd, p2 + 1);
    if (end == lines.size()) return out;
    out.assignmentsFound = true;
    const std::string_view recordEnd = kRecordEnd;
    // A malformed record ends the reading. A record whose key is too long is skipped, and the
    // records after it are still read.
    for (std::size_t at = p2 + 1; at < end; ++at) {
        const std::string_view record = lines[at];
        std::size_t slash = record.find('/');
        // A record cut short ends the reading with what came before it.
        if (slash == std::string_view::npos || record.size() < slash + 1 + recordEnd.size() ||
            record.substr(record.size() - recordEnd.size()) != recordEnd) {
            break;
        }
        // For "20/SISAN[END]" the code text is "20" and the key is "SISAN". "20/[END]" gives an
        // empty key, which is accepted.
        std::string_view key =
            record.substr(slash + 1, record.size() - recordEnd.size() - slash - 1);
        if (key.size() > kKeyBytes) continue;  // no key is that long
        out.assignments.push_back({ShortOf(record.substr(0, slash)), std::string(key)});
    }
    return out;
}

}  // namespace overview_statement
