// The guide's books (docs/own-books.md) made as the guide makes them: the schema of
// docs/books.md, then every `sql` block of the guide in the order they stand.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sweep {

// The text of every fenced block of `doc` tagged `tag`, in order.
inline std::string FencedBlocks(const std::filesystem::path& doc, const std::string& tag) {
    std::ifstream in(doc);
    std::string line, out;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside) {
            inside = line == "```" + tag;
            continue;
        }
        if (line == "```") {
            inside = false;
            continue;
        }
        out += line + "\n";
    }
    return out;
}

// The schema script of docs/books.md: the lines between its here-document's markers.
inline std::string SchemaSql(const std::filesystem::path& doc) {
    std::ifstream in(doc);
    std::string line, out;
    bool section = false, inside = false;
    while (std::getline(in, line)) {
        if (line.starts_with("## The schema as SQL")) section = true;
        if (!section) continue;
        if (inside && line == "SQL") break;
        if (inside) out += line + "\n";
        if (line.find("<<'SQL'") != std::string::npos) inside = true;
    }
    return out;
}

inline bool MakeGuideHome(const std::filesystem::path& home) {
    namespace fs = std::filesystem;
    const fs::path docs = fs::path(LINK_SOURCE_DIR) / "docs";
    fs::create_directories(home / "settings");
    fs::create_directories(home / "output");
    sqlite3* db = nullptr;
    if (sqlite3_open((home / "books.db").c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const std::string sql =
        SchemaSql(docs / "books.md") + FencedBlocks(docs / "own-books.md", "sql");
    char* error = nullptr;
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

}  // namespace sweep
