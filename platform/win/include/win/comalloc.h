// The task allocator through which a library hands a buffer to its caller, who releases it.
#pragma once

#include <cstddef>

// NULL when the memory cannot be had; a buffer of size 0 is still a buffer.
void* CoTaskMemAlloc(std::size_t size);
// NULL is allowed.
void CoTaskMemFree(void* memory);
