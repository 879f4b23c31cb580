// Brastel: file tools the task runner links by name.
#pragma once

#include <cstdint>

extern "C" {

// Deletes every plain file that matches `pattern` (wildcards "*" and "?" in its last part; a
// trailing "*.*" matches every file), read-only files and names beginning with "." included;
// folders are left alone. `flags` and `reserved` must be 0. Returns the number of files deleted.
__attribute__((visibility("default"))) int32_t KSDELETE(const char* pattern, int32_t flags,
                                                        int32_t reserved);
}
