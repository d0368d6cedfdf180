/*
 * Runs the export end to end through ClCSVEdit and the register rule. OutputHeader opens the error
 * list and the asset CSV and writes the asset header. OutputAssets walks the register, writing one
 * line per asset, or one per breakdown for method 4 assets. OutputAssetKinds writes the kind file,
 * and Commit replaces the targets together. The calls must run in that order, after SetOutputPath.
 * Every failure is raised through frame::Raise with a reason naming the file or the read, plus the
 * books' result code.
 */
#include "asset_export/Depreciation.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/SetAccess.h"
#include "win/comalloc.h"

namespace asset_export {

namespace {

// A read of the register that failed, with the books' code.
std::string Read(const std::string& what, long result) {
    // For example, Read("the register cannot be read", -3) gives "the register cannot be read
    // (-3)".
    return what + " (" + std::to_string(result) + ")";
}

// The asset's code as the register shows it, for a reason.
std::string AssetCode(const StKOTEISHISANINFO& asset) {
    // strnlen bounds the code, since the array may be full with no terminator.
    return std::string(asset.code, strnlen(asset.code, sizeof asset.code));
}

bool WalkFailed(long result) {
    // A missing record means an empty walk, not a failure.
    return result != BKR_OK && result != BKR_NO_RECORD;
}

// Frees the asset-kind rows the books hand out.
struct KindRows {
    StSHISANKUBUNINFO* rows = nullptr;
    // Frees the rows at scope exit, including when Fail raises partway through the loop.
    ~KindRows() {
        if (rows != nullptr) CoTaskMemFree(rows);
    }
};

}  // namespace

ClDepreciation::ClDepreciation() = default;

ClDepreciation::~ClDepreciation() {
    // Ends the register walk only when a rule was bound.
    if (m_rule) m_rule->MoveFinish();
}

int ClDepreciation::Fail(frame::FaultKind kind, std::string why) {
    frame::Raise(kind, std::move(why));
}

int ClDepreciation::FileFailed(int index, const char* what) {
    // The names are indexed by the same file index as the ClCSVEdit slots.
    static const char* const kNames[] = {"the asset file ", "the asset-kind file ",
                                         "the error list "};
    frame::Raise(frame::FaultKind::Write,
                 frame::FileFailure(kNames[index] + ClCSVEdit::TargetPath(index, m_path),
                                    m_edit.Failure(index), what));
}

bool ClDepreciation::BindRule() {
    if (m_rule) return true;
    // With nothrow, an allocation failure gives false, which the callers turn into a books fault.
    m_rule.reset(new (std::nothrow) ClRuleGenkashokyaku);
    if (!m_rule) return false;
    m_rule->AttachSetMgr(ClDataMgr::Inst(nullptr)->GetSetMgr());
    // The current data ID is set only when a set object is available.
    if (auto* sets = books::GetSet<ClSetData>()) {
        m_rule->SetCurDataID(sets->GetSelectedInfo());
    }
    m_rule->AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
    return true;
}

int ClDepreciation::OutputHeader(const StDATAINFO* data) {
    // The error list opens first, because Clean, called by WriteAssetHeader, can already write a
    // warning into it.
    if (!m_edit.OpenFile(ClCSVEdit::kErrorFile, m_path.c_str())) {
        return FileFailed(ClCSVEdit::kErrorFile, "cannot be created");
    }
    if (!m_edit.OpenFile(ClCSVEdit::kAssetFile, m_path.c_str())) {
        return FileFailed(ClCSVEdit::kAssetFile, "cannot be created");
    }
    if (!m_edit.WriteAssetHeader(data))
        return FileFailed(ClCSVEdit::kAssetFile, "cannot be written");
    return 1;
}

int ClDepreciation::OutputAssets(const StDATAINFO* data) {
    if (!BindRule()) return Fail(frame::FaultKind::Books, "the register cannot be opened");
    // BKR_NO_RECORD skips GetCount, so count stays 0 and no asset line is written.
    long result = m_rule->MoveReady(nullptr, 0, 0);
    if (WalkFailed(result))
        return Fail(frame::FaultKind::Books, Read("the register cannot be read", result));
    long count = 0;
    if (result == BKR_OK) {
        result = m_rule->GetCount(&count);
        if (WalkFailed(result))
            return Fail(frame::FaultKind::Books, Read("the register cannot be counted", result));
    }
    for (long i = 0; i < count; ++i) {
        StKOTEISHISANINFO asset{};
        StKOTEINENINFO year{};
        StKOTEITSUKIINFO month{};
        result = m_rule->Move(i, &asset, &year, &month);
        if (result != BKR_OK) {
            return Fail(
                frame::FaultKind::Books,
                Read("asset " + std::to_string(i + 1) + " of the register cannot be read", result));
        }
        // An asset that is not lump-sum gets one line with no breakdown.
        if (asset.method != 4) {
            if (!m_edit.WriteAssetRecord(&asset, &year, &month, nullptr, data)) {
                return FileFailed(ClCSVEdit::kAssetFile, "cannot be written");
            }
            continue;
        }
        // A lump-sum asset with no breakdown record writes no line at all.
        result = m_rule->MoveReadyIkkatsu(asset.assetId);
        const std::string lumpSum = "the breakdowns of the lump-sum asset " + AssetCode(asset);
        if (WalkFailed(result))
            return Fail(frame::FaultKind::Books, Read(lumpSum + " cannot be read", result));
        long breakdowns = 0;
        if (result == BKR_OK) result = m_rule->GetIkkatsuCount(&breakdowns);
        if (WalkFailed(result))
            return Fail(frame::FaultKind::Books, Read(lumpSum + " cannot be counted", result));
        // Every breakdown is walked: those numbered from 100 on are reported, not cut silently.
        for (long b = 0; b < breakdowns; ++b) {
            StIKKATSUINFO line{};
            result = m_rule->MoveIkkatsu(b, &line);
            if (result != BKR_OK) {
                return Fail(frame::FaultKind::Books,
                            Read("breakdown " + std::to_string(b + 1) + " of the lump-sum asset " +
                                     AssetCode(asset) + " cannot be read",
                                 result));
            }
            if (!m_edit.WriteAssetRecord(&asset, &year, &month, &line, data)) {
                return FileFailed(ClCSVEdit::kAssetFile, "cannot be written");
            }
        }
        // Ends the breakdown walk before the next asset starts its own.
        m_rule->MoveFinishIkkatsu();
    }
    // Both files are only flushed here; the error list stays open for entries from the kind lines.
    if (!m_edit.CloseFile(ClCSVEdit::kAssetFile))
        return FileFailed(ClCSVEdit::kAssetFile, "cannot be written");
    if (!m_edit.CloseFile(ClCSVEdit::kErrorFile))
        return FileFailed(ClCSVEdit::kErrorFile, "cannot be written");
    return 1;
}

int ClDepreciation::OutputAssetKinds(const StDATAINFO* data) {
    // The kind file is opened only after the asset walk has finished.
    if (!m_edit.OpenFile(ClCSVEdit::kKindFile, m_path.c_str())) {
        return FileFailed(ClCSVEdit::kKindFile, "cannot be created");
    }
    if (!m_edit.WriteKindHeader(data)) return FileFailed(ClCSVEdit::kKindFile, "cannot be written");
    if (!BindRule()) return Fail(frame::FaultKind::Books, "the register cannot be opened");
    KindRows kinds;
    long count = 0;
    const long result = m_rule->LoadShisanKubunInfo(&kinds.rows, &count);
    if (WalkFailed(result))
        return Fail(frame::FaultKind::Books, Read("the asset kinds cannot be read", result));
    // A null row pointer writes no kind lines, whatever count says.
    for (long i = 0; i < count && kinds.rows != nullptr; ++i) {
        if (!m_edit.WriteKindRecord(&kinds.rows[i])) {
            return FileFailed(ClCSVEdit::kKindFile, "cannot be written");
        }
    }
    if (!m_edit.CloseFile(ClCSVEdit::kKindFile)) {
        return FileFailed(ClCSVEdit::kKindFile, "cannot be written");
    }
    // Entries of the kind lines follow those of the asset walk.
    if (!m_edit.CloseFile(ClCSVEdit::kErrorFile))
        return FileFailed(ClCSVEdit::kErrorFile, "cannot be written");
    return 1;
}

int ClDepreciation::Commit() {
    // Any failure names the output folder, taken from CompanionPath with an empty name.
    if (!m_edit.CommitSet(m_path.c_str()))
        return Fail(
            frame::FaultKind::Write,
            frame::FileFailure("the asset files", m_edit.SetFailure(),
                               "cannot be stored in " + ClCSVEdit::CompanionPath(m_path, "")));
    return 1;
}

}  // namespace asset_export
