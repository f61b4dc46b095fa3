// One libFuzzer program per target; FUZZ_TARGET names it.
#include "fuzz_kit.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzkit::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Looked up once, on the first input. FUZZ_TARGET must be spelled as in targets(), since
    // target() gives null for any other name.
    static const fuzzkit::Target* target = fuzzkit::target(QStringLiteral(FUZZ_TARGET));
    target->run(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
