#include "brastel/brastel.h"

#include <unistd.h>

#include "platform/paths.h"

extern "C" int32_t KSDELETE(const char* pattern, int32_t, int32_t) {
    if (!pattern || !*pattern) return 0;
    int32_t deleted = 0;
    try {
        // Every matching file goes, names beginning with "." too. Whether a file is read-only does
        // not matter here: removing it is a change of its folder.
        for (const auto& path : platform::FindFilesIncludingDotFiles(pattern)) {
            if (::unlink(path.c_str()) == 0) ++deleted;
        }
    } catch (...) {
        // Out of memory while listing: report what was deleted so far.
    }
    return deleted;
}
