#pragma once
// Gives the memory freed after a large job back to the system.
//
// glibc keeps freed blocks inside its heaps, resident, until they are asked for back: after
// a sync of a large church the process would go on holding the pages of every record it
// compared. Other C libraries (the Windows heap among them) return them by their own rules,
// so there this does nothing.
// Trimming a large heap takes a few hundred milliseconds, so it runs on the thread pool,
// never on the calling (often the window's) thread.
void returnFreedMemory();

// Sets the C library's allocator up for this program; call it first thing in main.
//
// glibc parks small freed blocks in fast bins and merges them all at once, under the heap's
// lock, when a large block is freed. A table of 500,000 gifts leaves millions of them, so a
// worker letting such a table go held the lock for about 100 ms, and the window's thread
// waited that long for any free of its own into the same heap. Without fast bins each free
// merges as it goes. Elsewhere this does nothing.
void tuneAllocator();
