/*
 * Clears a folder of the files that dead processes of this host left there: main files with their
 * journal, WAL and shared-memory files, and super-journals once no journal still names them. A
 * super-journal is kept while any journal it lists still points to it; such a journal's table file
 * is opened and read once so that SQLite rolls it back, and then it is checked again. It also
 * names the hidden copies a backup writes beside its target and removes copies whose process has
 * died.
 */
#include "tables/stale_files.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace tables {

namespace fs = std::filesystem;

// True only for a journal whose first byte is not zero and whose last 16 bytes carry the expected
// eight-byte marker at offset 8, with a 4-byte big-endian name length in front. Only the file
// names are compared, not the folders.
bool JournalNeedsSuperJournal(const fs::path& journal, const fs::path& super_journal) {
    static constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    std::ifstream in(journal, std::ios::binary);
    if (!in) return false;
    char first = 0;
    if (!in.get(first) || first == 0) return false;
    std::error_code ec;
    const auto size = fs::file_size(journal, ec);
    if (ec || size < 16) return false;
    unsigned char tail[16];
    in.seekg(static_cast<std::streamoff>(size - 16));
    if (!in.read(reinterpret_cast<char*>(tail), 16)) return false;
    if (std::memcmp(tail + 8, kMagic, 8) != 0) return false;
    const uint32_t length =
        uint32_t{tail[0]} << 24 | uint32_t{tail[1]} << 16 | uint32_t{tail[2]} << 8 | tail[3];
    // A length that cannot be right keeps the super-journal instead of risking a rollback that
    // still needs it.
    if (length == 0 || length > 65536 || length + 16 > size) return true;  // keep what is unclear
    std::string name(length, '\0');
    in.seekg(static_cast<std::streamoff>(size - 16 - length));
    if (!in.read(name.data(), length)) return true;  // unreadable: keep the super-journal
    // The stored name ends at its first zero byte.
    name.resize(std::strlen(name.c_str()));
    return fs::path(name).filename() == super_journal.filename();
}

namespace {

constexpr std::string_view kPrefix = ".tables-";
constexpr std::uintmax_t kLargestSuperJournal = 1 << 20;

bool ProcessRuns(pid_t pid) {
    // EPERM means the process exists but belongs to another user, so it still counts as running.
    return kill(pid, 0) == 0 || errno == EPERM;
}

// Digits at the front of `text`, taken off it; nothing when there are none.
std::optional<long> TakeNumber(std::string_view* text) {
    size_t n = 0;
    while (n < text->size() && n < 12 && (*text)[n] >= '0' && (*text)[n] <= '9') ++n;
    if (n == 0) return std::nullopt;
    const long value = std::strtol(std::string(text->substr(0, n)).c_str(), nullptr, 10);
    text->remove_prefix(n);
    return value;
}

// What a file name left by a connection of this host says: the process id and what follows the
// main file's ".db" ("" for the main file itself, "-journal", "-mj0A1B2C3D"...).
struct LeftName {
    pid_t pid = 0;
    std::string suffix;
};

// ".tables-<host>-4211-2.db-journal" gives pid 4211 and suffix "-journal". Names of other hosts
// never match, because their process ids mean nothing on this one.
std::optional<LeftName> ParseLeftName(std::string_view name, std::string_view own_prefix) {
    if (name.substr(0, own_prefix.size()) != own_prefix) return std::nullopt;
    name.remove_prefix(own_prefix.size());
    const auto pid = TakeNumber(&name);
    if (!pid || *pid <= 0 || name.empty() || name.front() != '-') return std::nullopt;
    name.remove_prefix(1);
    if (!TakeNumber(&name) || name.substr(0, 3) != ".db") return std::nullopt;
    name.remove_prefix(3);
    return LeftName{static_cast<pid_t>(*pid), std::string(name)};
}

bool IsSuperJournalSuffix(std::string_view suffix) {
    // "-mj" followed by at least one hex digit.
    if (suffix.substr(0, 3) != "-mj" || suffix.size() == 3) return false;
    for (char c : suffix.substr(3)) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Opens the table file and reads it, so that SQLite rolls its hot journal back now.
void ReadOnce(const fs::path& table) {
    sqlite3* db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a table file that has gone is not made again; a lock
    // is waited on for up to one second.
    if (sqlite3_open_v2(table.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, 1000);
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
}

// Whether a journal that the super-journal lists may still need it, once the journal's table file
// has been read (and so rolled back where SQLite could).
bool SuperJournalNeeded(const fs::path& super_journal) {
    std::error_code ec;
    const auto size = fs::file_size(super_journal, ec);
    // A size that cannot be read, or one above 1 MiB, keeps the file.
    if (ec || size > kLargestSuperJournal) return true;
    std::ifstream in(super_journal, std::ios::binary);
    if (!in) return true;
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    constexpr std::string_view kJournal = "-journal";
    size_t start = 0;
    // The content lists journal paths, each ended by a zero byte.
    while (start < content.size()) {
        size_t end = content.find('\0', start);
        if (end == std::string::npos) end = content.size();
        const std::string journal = content.substr(start, end - start);
        start = end + 1;
        if (journal.empty() || !JournalNeedsSuperJournal(journal, super_journal)) continue;
        // Without the "-journal" ending the table file cannot be found, so the super-journal is
        // kept.
        if (journal.size() <= kJournal.size() ||
            journal.compare(journal.size() - kJournal.size(), kJournal.size(), kJournal) != 0) {
            return true;
        }
        ReadOnce(journal.substr(0, journal.size() - kJournal.size()));
        if (JournalNeedsSuperJournal(journal, super_journal)) return true;
    }
    return false;
}

}  // namespace

std::string HostTag() {
    char host[256] = {};
    // Passing one byte less than the buffer keeps a final zero even when the name is cut; a failed
    // call gives an empty tag.
    if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
    std::string tag(host);
    for (char& c : tag) {
        // '/' cannot be part of a file name, and '?' and '#' are replaced as well; all three
        // become '_'.
        if (c == '/' || c == '?' || c == '#') c = '_';
    }
    return tag;
}

void RemoveStaleFiles(const fs::path& folder) {
    const std::string own_prefix = std::string(kPrefix) + HostTag() + "-";
    std::vector<fs::path> super_journals;
    std::vector<fs::path> others;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto left = ParseLeftName(name, own_prefix);
        // Files of live processes are left alone.
        if (!left || ProcessRuns(left->pid)) continue;
        if (IsSuperJournalSuffix(left->suffix)) {
            super_journals.push_back(it->path());
        } else if (left->suffix.empty() || left->suffix == "-journal" || left->suffix == "-wal" ||
                   left->suffix == "-shm") {
            others.push_back(it->path());
        }
    }
    for (const fs::path& super_journal : super_journals) {
        // Super-journals go first, because checking one may still read the table files whose
        // journals name it.
        if (!SuperJournalNeeded(super_journal)) fs::remove(super_journal, ec);
    }
    // The main file holds nothing of value and its own journal no rollback anyone needs.
    for (const fs::path& file : others) fs::remove(file, ec);
}

fs::path CopyBeside(const fs::path& target, unsigned n) {
    // Target "/d/cust.db", pid 4211 and n 3 give "/d/.cust.db-<host>-4211-3.new", hidden by its
    // leading dot.
    return target.parent_path() / ("." + target.filename().string() + "-" + HostTag() + "-" +
                                   std::to_string(::getpid()) + "-" + std::to_string(n) + ".new");
}

void RemoveStaleCopies(const fs::path& target) {
    const std::string prefix = "." + target.filename().string() + "-";
    const std::string host = HostTag() + "-";
    // A bare file name means the current folder.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::vector<fs::path> stale;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        std::string_view rest = std::string_view(name).substr(prefix.size());
        // The host part is optional; after it comes the process id, then "-", a number, and ".new"
        // or ".new-journal".
        if (rest.starts_with(host)) rest.remove_prefix(host.size());
        const auto pid = TakeNumber(&rest);
        if (!pid || *pid <= 0 || !rest.starts_with("-")) continue;
        rest.remove_prefix(1);
        if (!TakeNumber(&rest) || (rest != ".new" && rest != ".new-journal")) continue;
        // Only copies whose process no longer runs are removed.
        if (!ProcessRuns(static_cast<pid_t>(*pid))) stale.push_back(it->path());
    }
    for (const fs::path& file : stale) fs::remove(file, ec);
}

}  // namespace tables
