/*
 * Keeps one line per key in a settings text file in the settings folder; each line is a key ending
 * in a colon, followed by slash-separated numbers and a path. MakeSettingsKey builds the key.
 * SettingsLineFile::Read returns the value of the first line that starts with it, and Write
 * rewrites the whole file with every line of that key dropped and the new line appended at the
 * end. SplitSettingsValues and SettingsShort then turn a value into numbers and a path.
 */
#include "frame/SettingsLine.h"

#include <climits>
#include <cstdlib>

#include "books/BkrFileMgr.h"
#include "classlib/CFile.h"
#include "frame/PathHelpers.h"
#include "frame/SettingsFile.h"
#include "win/paths.h"

namespace frame {
namespace {

// Calls `line(begin, end)` for every line of `text`, `end` just past its line feed (or the end of
// the text); stops when it answers false.
template <typename F>
void ForEachLine(const std::string& text, F line) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t feed = text.find('\n', begin);
        std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
        if (!line(begin, end)) return;
        begin = end;
    }
}

bool StartsWithAt(const std::string& text, std::size_t pos, const std::string& key) {
    return text.compare(pos, key.size(), key) == 0;
}

}  // namespace

// Null parts become empty, so user "u1", first number 3 and data ID "D" give "u1/3/D:". The
// closing colon keeps the key of data ID "D" from matching a line of data ID "DX".
std::string MakeSettingsKey(const char* userId, long firstNo, const char* dataIdText) {
    return std::string(userId ? userId : "") + "/" + std::to_string(firstNo) + "/" +
           (dataIdText ? dataIdText : "") + ":";
}

SettingsValues SplitSettingsValues(std::string_view values) {
    SettingsValues out;
    // The path is everything after the last slash, so "12/5/C:\out.xml" yields numbers 12 and 5
    // and path "C:\out.xml". A value without a slash is all path.
    std::size_t last = values.rfind('/');
    if (last == std::string_view::npos) {
        out.path = std::string(values);
        return out;
    }
    out.path = std::string(values.substr(last + 1));
    std::string_view numbers = values.substr(0, last);
    std::size_t begin = 0;
    while (true) {
        std::size_t slash = numbers.find('/', begin);
        std::string field(numbers.substr(
            begin, slash == std::string_view::npos ? std::string_view::npos : slash - begin));
        // strtol turns an empty or non-numeric field into 0, so such a field still takes its place
        // in the list.
        out.numbers.push_back(std::strtol(field.c_str(), nullptr, 10));
        if (slash == std::string_view::npos) break;
        begin = slash + 1;
    }
    return out;
}

SettingsValues SplitSettingsValues(std::string_view values, std::size_t numberCount) {
    std::size_t end = 0;
    // Counts off up to numberCount slashes so that a path holding slashes stays whole. With two
    // numbers, "1/2/a/b.xml" gives numbers 1 and 2 and path "a/b.xml"; with zero, the whole value
    // is the path.
    for (std::size_t n = 0; n < numberCount; ++n) {
        std::size_t slash = values.find('/', end);
        if (slash == std::string_view::npos) break;
        end = slash + 1;
    }
    SettingsValues out = SplitSettingsValues(values.substr(0, end));
    out.path = std::string(values.substr(end));
    return out;
}

std::string SettingsLineFile::FilePath() const {
    std::string folder = SettingsFolder();
    return folder.empty() ? std::string() : folder + m_fileName;
}

std::optional<std::string> SettingsLineFile::Read(const std::string& key) const {
    std::string path = FilePath();
    if (path.empty() || !PathFileExistsA(path.c_str())) return std::nullopt;
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text) return std::nullopt;
    std::optional<std::string> value;
    ForEachLine(*text, [&](std::size_t begin, std::size_t end) {
        if (!StartsWithAt(*text, begin, key)) return true;
        std::size_t valueEnd = end;
        // Drops the line end, a line feed and then a carriage return before it, so the value holds
        // neither.
        if (valueEnd > begin && (*text)[valueEnd - 1] == '\n') --valueEnd;
        if (valueEnd > begin && (*text)[valueEnd - 1] == '\r') --valueEnd;
        value = text->substr(begin + key.size(), valueEnd - begin - key.size());
        return false;
    });
    return value;
}

BOOL SettingsLineFile::Write(const std::string& key, const std::string& values) const {
    std::string folder = SettingsFolder();
    if (!MakeSettingsFolder(folder)) return FALSE;
    std::string path = folder + m_fileName;
    std::string kept;
    if (PathFileExistsA(path.c_str())) {
        // A file that cannot be read is left alone: rewriting it would lose other users' lines.
        std::optional<std::string> text = ReadWholeFile(path);
        if (!text) return FALSE;
        ForEachLine(*text, [&](std::size_t begin, std::size_t end) {
            // Every line of the key is dropped, duplicates included, so afterwards the file holds
            // one line for the key and that line sits at the end.
            if (!StartsWithAt(*text, begin, key)) kept.append(*text, begin, end - begin);
            return true;
        });
        // A last line without a line feed gets one, so the new line does not join it.
        if (!kept.empty() && kept.back() != '\n') kept.push_back('\n');
    }
    kept += key;
    kept += values;
    kept += '\n';
    return ReplaceWholeFile(path, kept);
}

short SettingsShort(const SettingsValues& values, std::size_t i, short fallback) {
    if (i >= values.numbers.size()) return fallback;
    const long value = values.numbers[i];
    // An index past the stored numbers gives the fallback, but a stored number outside the range
    // of short gives 0.
    if (value < SHRT_MIN || value > SHRT_MAX) return 0;
    return static_cast<short>(value);
}

}  // namespace frame
