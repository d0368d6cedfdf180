// The message texts every link run shares.
#pragma once

namespace frame {

// The failure box of a run that could not write its file.
extern const char* const kOutputFailedMessage;
// The refusal of a data set of past results.
extern const char* const kPastResultsMessage;

}  // namespace frame
