#pragma once
// How the program asks the system for memory. A check run of a large folder
// touches tens of megabytes of fresh memory, and on Linux every 4 KB page of
// it costs a page fault; on virtual machines those faults are the largest
// single cost of a run. glibc's allocator hands out transparent huge pages
// (2 MB, one fault each) where the program asks for them.

namespace tabrix {

// Called first thing in main, before any thread starts: on Linux with glibc,
// the main heap takes 192 MB of address space at once (memory only as it is
// used) in transparent huge pages, every heap grows 64 MB at a time,
// freed memory is kept for the next use (up to 1 GB), and threads share at
// most 4 heaps. Does nothing where the user has set the allocator's settings
// (GLIBC_TUNABLES and the MALLOC_ variables), under sanitizers and on other
// systems.
void use_large_memory_pages();

// Called by a worker thread before its work: once the program has set up
// its memory as above, the heap this thread allocates from (one of
// glibc's per-thread heaps) takes huge pages too. Does nothing otherwise.
void use_large_memory_pages_in_this_thread();

// Hands the memory that runs have freed back to the system (it is kept for
// the next use otherwise): for a program that stays open after a run.
void return_free_memory();

} // namespace tabrix
