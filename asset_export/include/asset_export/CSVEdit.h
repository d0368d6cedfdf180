// The three files of the asset export, written through the text record layer: the asset CSV
// (six header lines, the title row, one line per asset or lump-sum breakdown), the asset-kind
// file syurui.SSC and the error list QuorvinQn57SysErr.txt.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "asset_export/TextAccessor.h"
#include "books/BkrAsset.h"
#include "books/records.h"

namespace asset_export {

extern const char* const kKindFileName;
extern const char* const kErrorListName;

// One column of the asset line: its item, its text in the title row and its layout.
struct AssetColumn {
    const char* item;
    const char* title;
    int width, decimals, size, type, required;
};
constexpr int kAssetColumnCount = 156;
extern const AssetColumn kAssetColumns[kAssetColumnCount];

struct KindColumn {
    const char* item;
    int width, decimals, size, type, required;
};
constexpr int kKindColumnCount = 16;
extern const KindColumn kKindColumns[kKindColumnCount];

constexpr std::size_t kAssetRecordSize = 1382;
constexpr std::size_t kHeaderRecordSize = 153;
constexpr std::size_t kKindRecordSize = 150;
constexpr int kHeaderTextBytes = 152;

// A record area ahead of the accessor that uses it.
template <std::size_t N>
struct RecordArea {
    std::array<unsigned char, N> area{};
};

class ClG_INFO : private RecordArea<kAssetRecordSize>, public ClTextAccessor {
public:
    ClG_INFO();
    ~ClG_INFO() override;
    unsigned char* Area() { return area.data(); }
};

class ClG_HEAD : private RecordArea<3073>, public ClTextAccessor {
public:
    ClG_HEAD();
    ~ClG_HEAD() override;
    unsigned char* Area() { return area.data(); }
};

class ClG_HEADER : private RecordArea<kHeaderRecordSize>, public ClTextAccessor {
public:
    ClG_HEADER();
    ~ClG_HEADER() override;
    unsigned char* Area() { return area.data(); }
};

class ClG_SSC : private RecordArea<kKindRecordSize>, public ClTextAccessor {
public:
    ClG_SSC();
    ~ClG_SSC() override;
    unsigned char* Area() { return area.data(); }
};

class ClCSVEdit {
public:
    enum FileIndex { kAssetFile = 0, kKindFile = 1, kErrorFile = 2 };

    ClCSVEdit();
    virtual ~ClCSVEdit();
    ClCSVEdit(const ClCSVEdit&) = delete;
    ClCSVEdit& operator=(const ClCSVEdit&) = delete;

    // 1 opened, 0 not. The companions of index 1 and 2 lie beside the CSV.
    int OpenFile(int index, const char* outputPath);
    // Ends the writing of a file: 1, or 0 when a write to it failed. The file replaces its
    // target only through CommitFile or CommitSet.
    int CloseFile(int index);
    int CommitFile(int index);
    // The three files replace their targets as one set in the folder of `outputPath`; an error
    // list without entries removes the earlier one instead. 1, or 0 with every target as it was.
    int CommitSet(const char* outputPath);

    // Each 1 written, 0 when a write failed.
    int WriteAssetHeader(const StDATAINFO* data);
    int WriteAssetRecord(const StKOTEISHISANINFO* asset, const StKOTEINENINFO* year,
                         const StKOTEITSUKIINFO* month, const StIKKATSUINFO* breakdown,
                         const StDATAINFO* data);
    int WriteKindHeader(const StDATAINFO* data);
    int WriteKindRecord(const StSHISANKUBUNINFO* kind);
    int WriteErrorLine(const char* text);

    const char* FormatAmount(const std::int64_t* amount);
    int CheckCharClass(int mode, const char* text) const;
    int CheckDuplicateCode(const char* code);
    void SplitQuantityUnit(const char* text);

    // Written codes compared with a checked code so far: the work the duplicate checks did.
    std::size_t CodeComparisons() const { return m_codeComparisons; }
    // Entries written to the error list so far.
    long ErrorCount() const { return m_errorCount; }
    // A write to one of the files failed.
    bool WriteFailed() const { return m_writeFailed; }
    // Why file `index` could not be opened, written or stored: the system's reason, or why it
    // was refused; empty when nobody said.
    std::string Failure(int index) const;
    // Why the set could not replace its targets, as the file layer tells it.
    const std::string& SetFailure() const { return m_setFailure; }

    // Where file `index` of the set for `outputPath` lies: the CSV itself or a companion.
    static std::string TargetPath(int index, const std::string& outputPath);

    // The file `name` in the folder of `outputPath`: after its last backslash, else after its
    // drive colon, else in the current folder.
    static std::string CompanionPath(const std::string& outputPath, const char* name);
    // Whether `outputPath` and one of its companions lead, every symbolic link on the way
    // followed, to one file: the set would then write two of its files into one.
    static bool SharesAFileWithACompanion(const std::string& outputPath);

private:
    int WriteAsset(const StKOTEISHISANINFO& a, const StKOTEINENINFO& y, const StDATAINFO& data);
    int WriteBreakdown(const StKOTEISHISANINFO& a, const StIKKATSUINFO& b);
    int WriteLine(ClTextAccessor& record, int file);
    int WriteText(int file, const std::string& text);
    // Column setters of the asset line; each clears the column's mask.
    void PutText(int column, const std::string& text);
    void PutInt(int column, long long value);
    void PutScaled(int column, long long scaled);
    void PutAmount(int column, std::int64_t amount);
    // The register text without commas and line breaks, reporting when something was taken out.
    std::string Clean(std::string_view text);
    void Message(const char* format, ...);

    ClG_INFO m_info;
    ClG_HEAD m_head;
    ClG_HEADER m_header;
    ClG_SSC m_ssc;
    ClTextFile m_files[3];
    // Compares a checked code with a written one, counting the comparisons.
    struct CountedCodeEqual {
        std::size_t* count;
        bool operator()(const std::string& a, const std::string& b) const {
            ++*count;
            return a == b;
        }
    };
    using CodeIndex =
        std::unordered_map<std::string, std::size_t, std::hash<std::string>, CountedCodeEqual>;
    std::size_t m_codeComparisons = 0;
    // The codes written in this run, each with its place in the written order; the codes longer
    // than six characters also under their first six, at the earliest place.
    CodeIndex m_codes{0, std::hash<std::string>{}, CountedCodeEqual{&m_codeComparisons}};
    CodeIndex m_longCodeHeads{0, std::hash<std::string>{}, CountedCodeEqual{&m_codeComparisons}};
    std::string m_amountText;
    long m_errorCount = 0;
    bool m_writeFailed = false;
    std::string m_refused[3];  // why opening the file was refused before the file layer saw it
    std::string m_setFailure;
    BYTE m_limitWarned[16] = {};  // the lump-sum asset whose breakdown limit was reported
    bool m_anyLimitWarned = false;
};

// Store a value into a record item: a text cut to the item's buffer on a character boundary, a
// number in the item's size.
void StoreTextInto(unsigned char* area, const StTAFORMAT& row, std::string_view text);
void StoreNumberInto(unsigned char* area, const StTAFORMAT& row, long long value);

// The last `n` bytes of a CP932 text, never splitting a double-byte character.
std::string LastBytes(std::string_view text, std::size_t n);
// `text` padded on the left with the digit 0 to `width` bytes.
std::string ZeroPad(const std::string& text, std::size_t width);

}  // namespace asset_export
