#pragma once

#include <cstddef>

namespace selvor::platform {

// The memory the running process holds resident, in bytes; 0 when the system will not say.
std::size_t resident_set_bytes();

// Asks the system to back a large buffer about to be filled with huge pages where it can: one
// fault per 2 MiB instead of per 4 KiB page. Only a hint; nothing changes where it is not taken.
void prefer_huge_pages(void *data, std::size_t bytes);

// Makes the system back the whole pages inside a buffer about to be written, in one call
// instead of a fault per page. Only a hint: the bytes are unchanged, and a page left out is
// backed when first written, as always.
void populate_pages(void *data, std::size_t bytes);

// Gives the whole pages inside a buffer's unused room back to the system: they read as zeros
// if written again.
void release_pages(void *data, std::size_t bytes);

// Hands the memory the allocator holds free back to the system. Memory freed after work spread
// over many threads otherwise stays resident in each thread's pool.
void return_free_memory();

} // namespace selvor::platform
