#include "overview_statement/OverviewSettings.h"

#include <climits>
#include <cstdlib>

namespace overview_statement {

namespace {

const char* const kP1 = "[P1]";
const char* const kP2 = "[P2/P3]";
const char* const kEnd = "[終了]";
const char* const kRecordEnd = "[END]";

struct Line {
    std::string_view text;  // without its line end
    std::size_t next;       // where the following line begins
};

// The line that begins at `pos`.
Line LineAt(std::string_view text, std::size_t pos) {
    std::size_t feed = text.find('\n', pos);
    std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return {line, feed == std::string_view::npos ? text.size() : feed + 1};
}

// The start of the first line from `from` on that is exactly `marker`.
std::size_t FindLine(std::string_view text, std::string_view marker, std::size_t from) {
    for (std::size_t pos = from; pos < text.size();) {
        Line line = LineAt(text, pos);
        if (line.text == marker) return pos;
        pos = line.next;
    }
    return std::string_view::npos;
}

// An item code of an assignment record.
short ShortOf(std::string_view field) {
    long value = std::strtol(std::string(field).c_str(), nullptr, 10);
    return value < SHRT_MIN || value > SHRT_MAX ? 0 : static_cast<short>(value);
}

}  // namespace

std::string SettingsFileName(int edition, const std::string& userId, long firstNo,
                             const std::string& dataIdText) {
    return std::string(edition == kEditionQM59 ? "QM59_G_" : "QM55_G_") + userId + "_" +
           std::to_string(firstNo) + "_" + dataIdText + ".env";
}

std::string FormatSettings(const std::string& conditions, const AssignmentList& assignments) {
    std::string text = std::string(kP1) + "\n";
    text += conditions + "\n";
    text += std::string(kEnd) + "\n" + kP2 + "\n";
    for (const AssignmentRecord& record : assignments) {
        text += std::to_string(record.itemCode) + "/" + record.key.substr(0, kKeyBytes) +
                kRecordEnd + "\n";
    }
    text += std::string(kEnd) + "\n";
    return text;
}

ParsedSettings ParseSettings(std::string_view text) {
    ParsedSettings out;
    std::size_t p1 = FindLine(text, kP1, 0);
    if (p1 == std::string_view::npos) return out;
    Line marker = LineAt(text, p1);
    if (FindLine(text, kEnd, marker.next) == std::string_view::npos) return out;
    Line values = LineAt(text, marker.next);
    // to month / tax-inclusive / business kind / path: the path keeps any "/" it holds.
    std::size_t pos = 0;
    for (int field = 0; field < 3; ++field) {
        std::size_t slash = values.text.find('/', pos);
        if (slash == std::string_view::npos) return out;
        pos = slash + 1;
    }
    out.conditions = std::string(values.text);

    std::size_t p2 = FindLine(text, kP2, values.next);
    if (p2 == std::string_view::npos) return out;
    std::size_t recordsBegin = LineAt(text, p2).next;
    std::size_t end = FindLine(text, kEnd, recordsBegin);
    if (end == std::string_view::npos) return out;
    out.assignmentsFound = true;
    for (std::size_t at = recordsBegin; at < end;) {
        Line record = LineAt(text, at);
        at = record.next;
        std::size_t slash = record.text.find('/');
        const std::string_view recordEnd = kRecordEnd;
        // A record cut short ends the reading with what came before it.
        if (slash == std::string_view::npos || record.text.size() < slash + 1 + recordEnd.size() ||
            record.text.substr(record.text.size() - recordEnd.size()) != recordEnd) {
            break;
        }
        std::string_view key =
            record.text.substr(slash + 1, record.text.size() - recordEnd.size() - slash - 1);
        if (key.size() > kKeyBytes) continue;  // no key is that long
        out.assignments.push_back({ShortOf(record.text.substr(0, slash)), std::string(key)});
    }
    return out;
}

}  // namespace overview_statement
