// INICLASS: the INI manager of a program, working on one INI file given by a bare name.
//
// A bare name ("Cyclane.INI") lies where the platform keeps profile files
// (platform::ProfilePath). INIT reads the manager's own section list (entry "Sectors", the count,
// and "Sectors_1", "Sectors_2" ... in section "__Dont_Touch_Me__"); KILL writes it back. A window's
// place is kept in a section as "Maximize" and "Minimize" ("Yes"/"No"), "XPos" and "YPos" (pixels;
// removed while maximized or minimized) and "Width" and "Height" (the client area in pixels, the
// size the window is restored to when maximized or minimized; only for a window that can be
// resized, removed otherwise). A missing file is an empty one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace window {
class Window;
}

namespace framework {

class INICLASS {
public:
    // `storage` 0 is an INI file, the only kind the programs use.
    void INIT(const std::string& file_name, uint8_t storage = 0, int32_t reserved = 0);
    void KILL();

    std::optional<std::string> TRYFETCH(const std::string& section, const std::string& entry) const;
    void UPDATE(const std::string& section, const std::string& entry, const std::string& value);
    // Reads a window's place from the section and applies it; a section without one leaves the
    // window where its definition put it.
    void FETCH(const std::string& section, window::Window& window);
    // Stores the window's place in the section.
    void UPDATE(const std::string& section, window::Window& window);

    const std::string& PATH() const { return path_; }
    const std::vector<std::string>& SECTORS() const { return sectors_; }

private:
    void Write(const std::string& section, const std::string& entry,
               const std::optional<std::string>& value);

    std::string path_;
    std::vector<std::string> sectors_;
    bool initialised_ = false;
};

}  // namespace framework
