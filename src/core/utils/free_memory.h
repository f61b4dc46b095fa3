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
