// libFuzzer entry: arbitrary bytes as an import file (scripts/fuzz-import.sh builds and runs it).
#include "import_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString wrong = CheckImportBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!wrong.isEmpty()) {
        std::fprintf(stderr, "import check failed: %s\n", wrong.toLocal8Bit().constData());
        std::abort();
    }
    return 0;
}
