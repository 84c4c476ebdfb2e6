// libFuzzer's entry (fuzz/CMakeLists.txt builds it as a replay program too).
#include <cstddef>
#include <cstdint>

int runJetFuzzInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return runJetFuzzInput(data, size);
}
