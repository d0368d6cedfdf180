// The item definition file and the default assignment file of each edition, delivered beside the
// program, and the account services their readers and the dialogs use: the look-up of an account
// by its code or by its key, and the key itself.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "books/records.h"
#include "overview_statement/Records.h"

namespace overview_statement {

// "Quorvin24ToQm59_G_GaiKmk.dat" and the like, opened in the program's folder.
const char* ItemFileName(int edition);
const char* DefaultFileName(int edition);

// "0x" and the 32 lower-case hex digits of the account identifier.
std::string MakeAccountKey(const BYTE (&accountId)[16]);

// The main account of `code` (a bare account number is taken times 10000) from the accounts of
// the selected data set; false when there is none or the accounts cannot be had.
bool FindAccountByCode(long code, StKAMOKUINFO* out);
// The code of the listed account whose key is `key`, or -1.
long FindAccountByKey(std::string_view key, StKAMOKUINFO* out);

// The body of the "[共通様式]" section up to "[終了]" (both markers at a line start; the line end
// after the first may be CR LF or LF); nothing when either marker is missing.
std::optional<std::string_view> SectionBody(std::string_view text);

// Parses an item definition file; false with `fault` naming the line and what is wrong when the
// file breaks its format, its limits or the order the writer needs.
bool ParseItemFile(std::string_view text, int edition, ItemList& items, std::string* fault);

using AccountLookup = std::function<std::optional<std::string>(long code)>;
// Parses a default assignment file; entries whose account is not in the chart are skipped.
bool ParseDefaultFile(std::string_view text, const AccountLookup& lookup, AssignmentList& defaults,
                      std::string* fault);
// The key of the chart's account `code`, for ParseDefaultFile.
std::optional<std::string> AccountKeyOfCode(long code);

enum class FileRead { Read, Missing, Broken };
// Reads a whole delivered file; Missing when it does not exist, Broken when it cannot be read.
FileRead ReadDataFile(const char* name, std::string& text);

}  // namespace overview_statement
