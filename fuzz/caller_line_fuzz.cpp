// The caller's command line "window,message,function,path": a run counts as started by a caller
// only with three commas outside double-byte characters, and the output path is exactly the text
// after the third one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "frame/run/CallerLine.h"
#include "win/mbcs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const frame::CallerLine caller = frame::ParseCallerLine(line, 5);
    std::size_t commas[3];
    std::size_t found = 0;
    for (std::size_t from = 0; found < 3; ++found) {
        std::size_t comma = cp932::Find(line, ',', from);
        if (comma == cp932::npos) break;
        commas[found] = comma;
        from = comma + 1;
    }
    FUZZ_CHECK(caller.started == (found == 3));
    if (caller.started) {
        FUZZ_CHECK(caller.outputPath == line.substr(commas[2] + 1));
    } else {
        FUZZ_CHECK(caller.outputPath.empty());
        if (found < 3) FUZZ_CHECK(caller.functionId == 5);
    }
    return 0;
}
