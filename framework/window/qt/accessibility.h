// What a screen reader is told of the windows where Qt's own accessible interfaces say it wrong.
// GUI side only.
//
// The layer's windows are plain widgets, which Qt announces as "filler": a window is told as a
// frame when it has a menu bar or can be resized, and as a dialog when it is a fixed box. A drop
// list is named by its prompt (Qt names it by its value on this platform), and a sheet's tabs and
// a list's cells tell the current one as focused only while the tab row or list holds the
// keyboard focus (Qt tells it as focused always, so two objects are focused at once). Everything
// else a screen reader hears
// (names from prompts, tips and captions) the window sets as accessible names on its widgets
// (WindowWidget::NameControls).
#pragma once

namespace window {

// Makes the interfaces above the ones Qt hands out for the layer's widgets; once, after the
// application exists (a factory installed later is asked first).
void InstallAccessibleInterfaces();

}  // namespace window
