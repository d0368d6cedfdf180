// A part of an exchange file written on its own through the XML writer.
#pragma once

#include <functional>
#include <string>

#include "classlib/CFile.h"
#include "frame/document/XMLWriter.h"
#include "link_test/AppSupport.h"
#include "link_test/ScratchDrive.h"

namespace link_test {

// Writes with `body` into C:\part.xml of the scratch drive, commits, checks that the file parses
// and answers its text.
inline std::string Render(const ScratchDrive& drive,
                          const std::function<BOOL(frame::ClXMLWriter*)>& body) {
    CFile file;
    frame::ClXMLWriter writer;
    EXPECT_EQ(writer.Open(&file, "C:\\part.xml"), 0);
    EXPECT_TRUE(body(&writer));
    EXPECT_TRUE(writer.Commit());
    EXPECT_EQ(XmlCheck(drive.Linux("part.xml")), "parsed");
    return ScratchDrive::ReadFile(drive.Linux("part.xml"));
}

}  // namespace link_test
