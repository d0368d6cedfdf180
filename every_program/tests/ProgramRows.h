// The rows of programs.tsv as the tests over every program use them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "link_programs/Programs.h"

namespace link_programs {

// A program shows as its name in a test's name and output.
inline void PrintTo(const Program& p, std::ostream* os) {
    *os << p.exe;
}

}  // namespace link_programs

namespace every_program {

using link_programs::kPrograms;
using link_programs::Program;

// Whether the program writes one exchange file (the asset export writes a CSV set).
inline bool WritesXml(const Program& p) {
    const std::string output = p.output;
    return output.size() > 4 && output.compare(output.size() - 4, 4, ".xml") == 0;
}

inline std::vector<Program> XmlPrograms() {
    std::vector<Program> programs;
    for (const Program& p : kPrograms) {
        if (WritesXml(p)) programs.push_back(p);
    }
    return programs;
}

// The script that executes the program's conditions dialog on `path`: F12 where a caller gave the
// path on the command line, else the path typed into its edit and the execute button clicked.
inline std::string ExecuteScript(const Program& p, const std::string& path) {
    if (p.caller) return "key F12\n";
    return "set " + std::to_string(p.pathId) + " " + path + "\nclick " +
           std::to_string(p.executeId) + "\n";
}

}  // namespace every_program
