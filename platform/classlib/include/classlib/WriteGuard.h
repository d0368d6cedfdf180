// The places a file of the class library may not be written to are the product's rule, not the
// file layer's: whoever knows them (the books, once opened) registers one guard here, and CFile
// asks it before every write, rename and removal. With none registered every place may be
// written.
#pragma once

#include <functional>
#include <string>

namespace classlib {

// Answers whether a write may land on the Linux path given (the target, or the folder of a file
// opened to write in place).
using WriteGuard = std::function<bool(const std::string& linuxPath)>;

// Replaces the registered guard; an empty one lifts it.
void SetWriteGuard(WriteGuard guard);
bool MayWrite(const std::string& linuxPath);

}  // namespace classlib
