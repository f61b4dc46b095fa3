#include "core/utils/free_memory.h"

// Any C library header says which library this is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QThreadPool>

void returnFreedMemory()
{
#if defined(__GLIBC__)
    // Every arena, the worker threads' too, down to the pages inside them.
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}

void tuneAllocator()
{
#if defined(__GLIBC__)
    mallopt(M_MXFAST, 0);
#endif
}
