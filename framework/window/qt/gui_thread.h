// The GUI thread: the process's main thread, which runs only the Qt event loop.
//
// Program threads never touch a widget. They hand a function to the GUI thread with GuiCall and
// wait for it to run; the GUI thread itself never waits for a program thread, so no call can
// deadlock. Once the GUI has stopped (its loop ended), GuiCall returns false without running the
// function, so a program thread that outlives the GUI never blocks on it.
//
// RunGui is what a program's main() (and each GUI test) calls on the main thread: it makes the
// QApplication once per process, starts `body` on a new thread and runs the GUI loop until the
// body has returned.
#pragma once

#include <functional>
#include <string>

namespace window {

// True on the thread that runs the Qt event loop.
bool IsGuiThread();

// True while the GUI loop can take calls.
bool GuiRunning();

// Runs `fn` on the GUI thread and waits until it has run. Called on the GUI thread, runs it at
// once. Returns false (without running it) when the GUI is not running.
bool GuiCall(const std::function<void()>& fn);

// Queues `fn` for the GUI thread without waiting. False when the GUI is not running.
bool GuiPost(std::function<void()> fn);
// Has `fn` run on the GUI thread each time the GUI loop has stopped, once no call reaches it any
// more and before the windows still open are deleted: how a part of the GUI side (the message
// boxes) closes what it keeps open. Registering the same function again does nothing.
void AtGuiStop(void (*fn)());

// The program's own name ("Cyclane"): the application's name on the desktop (window class, task
// bar, accessibility bus). Call before EnsureGuiApplication; later calls rename the application.
// Default "program".
void SetApplicationName(const std::string& name);

// Makes the process's QApplication on the calling (main) thread when there is none yet. Reads
// nothing from the command line.
void EnsureGuiApplication();

// For a program that runs unattended (started by a scheduler, a service): before the GUI starts,
// lets it draw offscreen when no display can be reached instead of aborting. Without DISPLAY and
// WAYLAND_DISPLAY it draws offscreen at once; with one of them, Qt tries that display first and
// falls back to offscreen when it cannot connect. A platform chosen in QT_QPA_PLATFORM is left
// as it is.
void DrawOffscreenWithoutDisplay();

// True once the application exists and draws offscreen because DrawOffscreenWithoutDisplay found
// no display it could reach: nobody sees the program's windows or can answer its boxes. False
// when offscreen was chosen in QT_QPA_PLATFORM, and before the application exists.
bool DrawsOffscreenForWantOfDisplay();

// Runs `body` on a new thread with the given stack size while the calling (main) thread runs the
// GUI loop; returns when the body has returned and the loop has stopped.
void RunGui(const std::function<void()>& body, size_t stack_size = 0);

}  // namespace window
