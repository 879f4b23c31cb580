// Saved copies of sent messages: the check of the save folder at the start of a worker run and
// the name of each copy.
//
// A copy is named by the one-shot name that KSMAILSAVENAME set (used exactly, no extension added,
// and used up by the copy that takes it, also when that copy then fails to save), or else by a
// name made of the local date and the time of day: "yyyymmdd-tttttttt.eml", where tttttttt is
// the time since local midnight in hundredths of a second (milliseconds / 10, an exact half to
// the even neighbour) in eight digits, 00000000 to 08640000. Two copies made within the same
// hundredth get the same name, and the later one replaces the earlier.
#pragma once

#include <string>
#include <string_view>

#include "mail/send/local_time.h"

namespace kestrom {

[[nodiscard]] std::string GeneratedSaveName(const LocalDateTime& when);

// A save folder that can take copies: an existing folder whose path holds no "*" or "?".
[[nodiscard]] bool SaveFolderUsable(const std::string& folder);

// The path of a copy: the folder setting, "/", and the name.
[[nodiscard]] std::string SavedCopyPath(std::string_view folder, std::string_view name);

}  // namespace kestrom
