#pragma once
// Gives the memory freed after a large job back to the system.
//
// glibc keeps freed blocks inside its heaps, resident, until they are asked for back: after
// a sync of a large church the process would go on holding the pages of every record it
// compared. Other C libraries (the Windows heap among them) return them by their own rules,
// so there this does nothing.
void returnFreedMemory();
