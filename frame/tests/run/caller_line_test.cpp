/*
 * Checks ParseCallerLine on the comma-separated line a caller hands over: window, message,
 * function id, then an output path that may itself hold commas. Only a line with the comma after
 * the third number counts as started.
 */
#include <gtest/gtest.h>

#include "frame/run/CallerLine.h"

using frame::ParseCallerLine;

TEST(CallerLine, FieldsAndWhatCountsAsStartedByACaller) {
    struct Case {
        const char* line;
        bool started;
        std::uint32_t window;
        UINT message;
        short functionId;
        const char* path;
    } cases[] = {
        {"", false, 0, 0, 3, ""},
        {"12345,1025,7,", true, 12345, 1025, 7, ""},
        {"12345,1025,7,C:\\out,dir\\a.xml", true, 12345, 1025, 7, "C:\\out,dir\\a.xml"},
        {"12345,1025,7", false, 12345, 1025, 3, ""},
        {"12345,1025,-1,", true, 12345, 1025, -1, ""},
        // Numbers beyond 32 bits saturate instead of wrapping.
        {"99999999999,1,2,", true, 0x7FFFFFFF, 1, 2, ""},
    };
    for (const auto& c : cases) {
        // The 3 is the function id kept when the line is not started, as the empty and the
        // comma-less cases show.
        frame::CallerLine line = frame::ParseCallerLine(c.line, 3);
        EXPECT_EQ(line.started, c.started) << c.line;
        EXPECT_EQ(HwndToId(line.window), c.window) << c.line;
        EXPECT_EQ(line.message, c.message) << c.line;
        EXPECT_EQ(line.functionId, c.functionId) << c.line;
        EXPECT_EQ(line.outputPath, c.path) << c.line;
    }
}
