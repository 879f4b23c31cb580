/*
 * Builds the generated file name and the full path of a saved copy, and checks whether the save
 * folder can take copies.
 */
#include "mail/send/saved_copy.h"

#include <cstdio>

#include "platform/paths.h"

namespace kestrom {

std::string GeneratedSaveName(const LocalDateTime& when) {
    const int64_t milliseconds = when.MillisecondsOfDay();
    int64_t hundredths = milliseconds / 10;
    const int64_t rest = milliseconds % 10;
    // Rounds to hundredths, with an exact half going to the even one: 12345 ms gives 1234 rest 5
    // and stays 1234, while 12355 ms gives 1235 rest 5 and becomes 1236.
    if (rest > 5 || (rest == 5 && hundredths % 2 == 1)) ++hundredths;
    char name[64];
    std::snprintf(name, sizeof name, "%04d%02d%02d-%08lld.eml", when.year, when.month, when.day,
                  static_cast<long long>(hundredths));
    return name;
}

bool SaveFolderUsable(const std::string& folder) {
    return !folder.empty() && !platform::HasWildcards(folder) && platform::FolderExists(folder);
}

std::string SavedCopyPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '/';
    path += name;
    return path;
}

}  // namespace kestrom
