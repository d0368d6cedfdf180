// The leaves of a written DATA block, for the writer tests.
#pragma once

#include <map>
#include <string>

namespace consumption_tax {

// Leaf name -> value ("" for an empty leaf); a name that two sections share is kept as name, then
// name#2.
inline std::map<std::string, std::string> Leaves(const std::string& text) {
    std::map<std::string, std::string> leaves;
    std::size_t at = 0;
    while ((at = text.find("\t\t\t<", at)) != std::string::npos) {
        const std::size_t nameEnd = text.find('>', at);
        const std::string name = text.substr(at + 4, nameEnd - at - 4);
        const std::size_t close = text.find("</", nameEnd);
        const std::string key = leaves.count(name) ? name + "#2" : name;
        leaves[key] = text.substr(nameEnd + 1, close - nameEnd - 1);
        at = close;
    }
    return leaves;
}

}  // namespace consumption_tax
