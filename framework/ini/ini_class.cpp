/*
 * Keeps program settings in a profile file found through platform::ProfilePath, reading the whole
 * file for every lookup and reading then rewriting it for every change. INIT loads a list of
 * sector names from a reserved section, and KILL writes the list back. Window placement is saved
 * and restored as named entries in a section the caller chooses.
 */
#include "framework/ini/ini_class.h"

#include <cstdlib>

#include "framework/ini/profile_file.h"
#include "framework/window/thread/window.h"
#include "platform/paths.h"

namespace framework {

namespace {

constexpr const char* kOwnSection = "__Dont_Touch_Me__";
constexpr const char* kSectors = "Sectors";

// Parses leading decimal digits: "12abc" gives 12, while a missing, empty or non-numeric text
// gives nothing.
std::optional<int32_t> Number(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(text->c_str(), &end, 10);
    if (end == text->c_str()) return std::nullopt;
    return static_cast<int32_t>(value);
}

}  // namespace

void INICLASS::INIT(const std::string& file_name, uint8_t, int32_t) {
    path_ = platform::ProfilePath(file_name);
    sectors_.clear();
    const Profile profile = ReadProfile(path_);
    // Names are stored as Sectors_1 to Sectors_N, with N in Sectors; missing names are skipped.
    const int32_t count = Number(profile.Get(kOwnSection, kSectors)).value_or(0);
    for (int32_t i = 1; i <= count; ++i) {
        auto name = profile.Get(kOwnSection, std::string(kSectors) + "_" + std::to_string(i));
        if (name) sectors_.push_back(*name);
    }
    initialised_ = true;
}

void INICLASS::KILL() {
    // Without INIT nothing is written.
    if (!initialised_) return;
    Profile profile = ReadProfile(path_);
    // Entries beyond the list as it is now are stale.
    const int32_t old_count = Number(profile.Get(kOwnSection, kSectors)).value_or(0);
    // Example: the file listed 5 names and the list now has 3, so Sectors_4 and Sectors_5 are
    // removed before 1 to 3 are rewritten.
    for (int32_t i = static_cast<int32_t>(sectors_.size()) + 1; i <= old_count; ++i) {
        profile.Set(kOwnSection, std::string(kSectors) + "_" + std::to_string(i), std::nullopt);
    }
    profile.Set(kOwnSection, kSectors, std::to_string(sectors_.size()));
    for (size_t i = 0; i < sectors_.size(); ++i) {
        profile.Set(kOwnSection, std::string(kSectors) + "_" + std::to_string(i + 1), sectors_[i]);
    }
    WriteProfile(path_, profile);
    sectors_.clear();
    initialised_ = false;
}

std::optional<std::string> INICLASS::TRYFETCH(const std::string& section,
                                              const std::string& entry) const {
    return ReadProfile(path_).Get(section, entry);
}

void INICLASS::UPDATE(const std::string& section, const std::string& entry,
                      const std::string& value) {
    Write(section, entry, value);
}

void INICLASS::Write(const std::string& section, const std::string& entry,
                     const std::optional<std::string>& value) {
    Profile profile = ReadProfile(path_);
    // An absent value reaches Set as nullopt, the same form KILL uses to drop entries.
    profile.Set(section, entry, value ? std::optional<std::string_view>(*value) : std::nullopt);
    WriteProfile(path_, profile);
}

void INICLASS::FETCH(const std::string& section, window::Window& window) {
    const Profile profile = ReadProfile(path_);
    window::WindowPlacement placement = window.Placement();
    // Only the exact text Yes sets either flag.
    placement.maximized = profile.Get(section, "Maximize") == std::optional<std::string>("Yes");
    placement.minimized = profile.Get(section, "Minimize") == std::optional<std::string>("Yes");
    const auto x = Number(profile.Get(section, "XPos"));
    const auto y = Number(profile.Get(section, "YPos"));
    const auto w = Number(profile.Get(section, "Width"));
    const auto h = Number(profile.Get(section, "Height"));
    // With neither flag set and no complete position, the window is left as it is.
    if (!placement.maximized && !placement.minimized && !(x && y)) return;
    if (x && y) {
        placement.x = *x;
        placement.y = *y;
    }
    // A size is applied only when both numbers are present and positive, and ApplyPlacement is
    // told whether one came.
    const bool with_size = w && h && *w > 0 && *h > 0;
    if (with_size) {
        placement.w = *w;
        placement.h = *h;
    }
    window.ApplyPlacement(placement, with_size);
}

void INICLASS::UPDATE(const std::string& section, window::Window& window) {
    const window::WindowPlacement placement = window.Placement();
    const bool resizable = window.Definition().flags & window::RESIZABLE;
    Profile profile = ReadProfile(path_);
    profile.Set(section, "Maximize", placement.maximized ? "Yes" : "No");
    profile.Set(section, "Minimize", placement.minimized ? "Yes" : "No");
    // Positions are saved only for a window shown normally; otherwise their entries are removed,
    // so a later FETCH keeps the window's current position.
    const bool placed = !placement.maximized && !placement.minimized;
    const std::string x = std::to_string(placement.x), y = std::to_string(placement.y);
    profile.Set(section, "XPos", placed ? std::optional<std::string_view>(x) : std::nullopt);
    profile.Set(section, "YPos", placed ? std::optional<std::string_view>(y) : std::nullopt);
    const std::string w = std::to_string(placement.w), h = std::to_string(placement.h);
    // The size of a resizable window is kept maximized or not: it is the size it is restored to.
    profile.Set(section, "Width", resizable ? std::optional<std::string_view>(w) : std::nullopt);
    profile.Set(section, "Height", resizable ? std::optional<std::string_view>(h) : std::nullopt);
    WriteProfile(path_, profile);
}

}  // namespace framework
