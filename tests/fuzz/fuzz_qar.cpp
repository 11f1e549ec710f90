// The archive reader over arbitrary file contents, then every item through the TGA conversion.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/qar.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init_library();
    static const std::string path = fuzz_work_dir() + "/input.qar";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    FUZZ_GUARDED({
        QarArchive* a = qar_open(path.c_str());
        if (a) {
            int32_t n = qar_count(a);
            for (int32_t i = 0; i < n; i++) qar_convert_item(a, i);
            qar_close(a);
        }
    });
    return 0;
}
