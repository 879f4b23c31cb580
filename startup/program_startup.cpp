#include "startup/program_startup.h"

#include <string>

#include "framework/window/qt/gui_thread.h"
#include "framework/window/qt/message_box_qt.h"
#include "framework/window/thread/thread_context.h"
#include "framework/window/thread/window_provider.h"
#include "platform/desktop.h"
#include "platform/message_box.h"

framework::INICLASS INIMGR;
int32_t LCURRENTFDSETTING = 0;
int32_t LADJFDSETTING = 0;

DICTIONARY::DICTIONARY() {
    if (framework::THREAD() != 1) DCTINIT();
}

DICTIONARY::~DICTIONARY() {
    DCTKILL();
}

namespace startup {

namespace {

void ThreadWithDictionary(const std::function<void()>& body) {
    DICTIONARY dictionary;
    body();
}

// The desktop option as the system-parameter calls see it: 1 on, 0 off.
int32_t GetDragFullWindows() {
    return platform::GetDragFullWindows() ? 1 : 0;
}

void SetDragFullWindows(bool on, int32_t* adjusted) {
    platform::SetDragFullWindows(on);
    *adjusted = on ? 1 : 0;
}

}  // namespace

void ProgramBody(const char* ini_name, void (*main_procedure)()) {
    GLOBALERRORS.INIT(GLOBALERRORSTATUS);
    INIMGR.INIT(ini_name, 0, 0);
    DCTINIT();
    LCURRENTFDSETTING = GetDragFullWindows();
    if (LCURRENTFDSETTING == 1) SetDragFullWindows(false, &LADJFDSETTING);
    main_procedure();
    if (LCURRENTFDSETTING == 1) SetDragFullWindows(true, &LADJFDSETTING);
    INIMGR.KILL();
}

int RunProgram(const char* ini_name, std::initializer_list<DictionaryTable> tables,
               void (*main_procedure)()) {
    DICTIONARYTABLES(tables);
    // The program is known on the desktop by its own name, the INI file's: "Cyclane.INI" ->
    // Cyclane.
    const std::string ini(ini_name);
    window::SetApplicationName(ini.substr(0, ini.rfind('.')));
    window::EnsureGuiApplication();
    // Drawn offscreen for want of a display (a run started by a scheduler), a box could never be
    // answered and would hold the program for ever: every box goes to standard error and takes
    // its default button at once.
    if (window::DrawsOffscreenForWantOfDisplay()) {
        platform::SetMessageBoxProvider(nullptr);
    } else {
        window::UseQtMessageBoxes();
    }
    window::UseWindowProvider();
    window::SetThreadEnvironment(ThreadWithDictionary);
    window::RunGui([&] {
        DICTIONARY dictionary;  // does nothing on the first thread until it ends
        ProgramBody(ini_name, main_procedure);
    });
    return 0;
}

}  // namespace startup
