// libFuzzer's entry; built by scripts/fuzz.sh with clang and the sanitizers.
#include <cstddef>
#include <cstdint>

int runJetFuzzInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return runJetFuzzInput(data, size);
}
