// The progress window of a record pass (REPORTMANAGER with PROCESSCLASS), defined once: 142 x 59
// dialog units holding the thermometer, a line of the procedure's own text above it, the
// percentage text below it and Cancel. The controls are named "?PROGRESS:THERMOMETER",
// "?PROGRESS:USERSTRING", "?PROGRESS:PCTTEXT" and "?PROGRESS:CANCEL", numbered
// PROGRESS_THERMOMETER to PROGRESS_CANCEL; a window's own controls take numbers after them.
//
//     Window window(framework::PROGRESSWINDOW);  // caption "Progress...", Cancel a plain button
//
// A procedure that shows a progress window of its own look builds it from the same controls:
//
//     constexpr auto kControls = framework::ProgressControls({.cancel = ProgressCancel::Flat});
//     constexpr WindowDef kWindow = framework::ProgressWindow(kControls, "Import", "import.ico");
//
// and one that shows what it does itself hides them behind its own controls (which come first):
//
//     constexpr auto kControls = framework::ProgressControls({.flags = HIDE}, std::array{...});
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/window/model/control_rows.h"
#include "framework/window/model/window_definition.h"

namespace framework {

enum : int32_t {
    PROGRESS_THERMOMETER = 1,
    PROGRESS_USERSTRING,
    PROGRESS_PCTTEXT,
    PROGRESS_CANCEL,
};

enum class ProgressCancel {
    Plain,  // a push button showing "Cancel"
    Flat,   // a flat button with the cancel icon and the hint "Cancel Process"
};

struct ProgressLook {
    uint32_t flags = 0;  // given to every progress control (HIDE for a window that hides them)
    ProgressCancel cancel = ProgressCancel::Plain;
};

inline constexpr int32_t kProgressWindowWidth = 142;
inline constexpr int32_t kProgressWindowHeight = 59;

// The window's own controls (`own`, first, numbered after PROGRESS_CANCEL) and the four progress
// controls of the look given.
template <size_t N = 0>
constexpr std::array<window::ControlDef, N + 4> ProgressControls(
    ProgressLook look = {}, const std::array<window::ControlDef, N>& own = {}) {
    using namespace window::rows;
    const bool flat = look.cancel == ProgressCancel::Flat;
    const Row cancel =
        flat ? Button(PROGRESS_CANCEL, "?PROGRESS:CANCEL", {46, 42, 49, 15}, "Cancel")
                   .Flags(window::FLAT)
                   .Icon("WACANCEL.ICO")
                   .Tip("Cancel Process")
                   .Message("Cancel Process")
             : Button(PROGRESS_CANCEL, "?PROGRESS:CANCEL", {45, 42, 50, 15}, "Cancel");
    std::array<window::ControlDef, N + 4> controls{};
    for (size_t i = 0; i < N; ++i) controls[i] = own[i];
    controls[N] = Progress(PROGRESS_THERMOMETER, "?PROGRESS:THERMOMETER", {15, 15, 111, 12})
                      .Flags(look.flags);
    controls[N + 1] = String(PROGRESS_USERSTRING, "?PROGRESS:USERSTRING", {0, 3, 141, 10})
                          .Flags(look.flags | window::CENTER);
    controls[N + 2] = String(PROGRESS_PCTTEXT, "?PROGRESS:PCTTEXT", {0, 30, 141, 10})
                          .Flags(look.flags | window::CENTER);
    controls[N + 3] = cancel.Flags(look.flags);
    return controls;
}

// A progress window with the controls given (from ProgressControls).
constexpr window::WindowDef ProgressWindow(std::span<const window::ControlDef> controls,
                                           const char* caption = "Progress...",
                                           const char* icon = "") {
    return window::WindowDef{.caption = caption,
                             .w = kProgressWindowWidth,
                             .h = kProgressWindowHeight,
                             .icon = icon,
                             .controls = controls};
}

inline constexpr auto kProgressControls = ProgressControls();
// The framework's progress window: caption "Progress...", Cancel a plain button.
inline constexpr window::WindowDef PROGRESSWINDOW = ProgressWindow(kProgressControls);

}  // namespace framework
