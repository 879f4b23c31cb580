#include "mail/send/saved_copy.h"

#include <time.h>

#include <cstdio>

#include "platform/paths.h"

namespace kestrom {

LocalTimeOfDay LocalNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    LocalTimeOfDay when;
    when.year = local.tm_year + 1900;
    when.month = local.tm_mon + 1;
    when.day = local.tm_mday;
    when.milliseconds = (static_cast<int64_t>(local.tm_hour) * 3600 + local.tm_min * 60 +
                         local.tm_sec) * 1000 + now.tv_nsec / 1000000;
    return when;
}

std::string GeneratedSaveName(const LocalTimeOfDay& when) {
    int64_t hundredths = when.milliseconds / 10;
    const int64_t rest = when.milliseconds % 10;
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
