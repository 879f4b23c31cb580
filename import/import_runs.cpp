// The procedures `import` and `testimport`: a small progress window each, in whose opening the
// run does its work (import/customer_import.h); the framework's pass over the working copy follows
// on the window's timer and closes the window at the end ("No Records" when it holds no line).
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "framework/procedure/procedure.h"
#include "framework/report/process_class.h"
#include "framework/report/progress_window.h"
#include "framework/report/report_manager.h"
#include "framework/window/model/control_rows.h"
#include "framework/window/qt/message_box_qt.h"
#include "framework/window/thread/window.h"
#include "import/customer_import.h"
#include "import/import_variables.h"
#include "import/procedures.h"
#include "import/run_messages.h"
#include "startup/program_startup.h"

namespace {

using namespace window;
using namespace window::rows;

using framework::PROGRESS_CANCEL;
using framework::PROGRESS_PCTTEXT;
using framework::PROGRESS_USERSTRING;

enum : int32_t {
    STRING4_CTL = PROGRESS_CANCEL + 1,
    COUNT_CTL,
};

// The import's window: the count of lines read; the framework's progress controls are hidden.
constexpr auto kImportControls =
    framework::ProgressControls({.flags = HIDE, .cancel = framework::ProgressCancel::Flat},
                                std::array<ControlDef, 2>{
                                    String(STRING4_CTL, "?STRING4", {19, 9}, "Importing Record"),
                                    String(COUNT_CTL, "?COUNT", {27, 23, 60, 10}).Picture("n-14"),
                                });
constexpr WindowDef kImportWindow =
    framework::ProgressWindow(kImportControls, "TVX Import Process", "import.ico");

// The trial's window shows the framework's progress controls.
constexpr auto kTrialControls =
    framework::ProgressControls({.cancel = framework::ProgressCancel::Flat});
constexpr WindowDef kTrialWindow =
    framework::ProgressWindow(kTrialControls, "TVX Import Process", "import.ico");

// How often the growing count is shown: every line would cost more than the line itself, and
// the eye sees no difference.
constexpr auto kCountInterval = std::chrono::milliseconds(20);

// The imports that run now, and whether the program is ending: an ending program waits for its
// imports, and no import starts once it ends.
class RunningImports {
public:
    static RunningImports& Get() {
        static RunningImports runs;
        return runs;
    }
    // False when the program is ending: the import is not to start.
    bool Begin() {
        std::lock_guard lock(mutex_);
        if (ending_) return false;
        ++running_;
        return true;
    }
    void End() {
        {
            std::lock_guard lock(mutex_);
            --running_;
        }
        changed_.notify_all();
    }
    void EndProgram() {
        std::unique_lock lock(mutex_);
        ending_ = true;
        changed_.wait(lock, [this] { return running_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int running_ = 0;
    bool ending_ = false;
};

// What both runs share: the opening, the closing, and how a run that stopped tells the user.
class RunWindow : public framework::PROCEDURE<framework::REPORTMANAGER> {
public:
    RunWindow(const char* procedure, Window& window, framework::PROCESSCLASS& process,
              uint8_t& thermometer)
        : PROCEDURE(procedure), window_(window), process_(process), thermometer_(thermometer) {}

    uint8_t TAKEWINDOWEVENT() override {
        if (framework::EVENT() == EventCode::OpenWindow && !ran_) {
            ran_ = true;
            if (!Run()) {
                // Nothing to go through: the window closes without the framework's pass.
                POST(EventCode::CloseWindow);
                return WINDOWMANAGER::TAKEWINDOWEVENT();
            }
        }
        return REPORTMANAGER::TAKEWINDOWEVENT();
    }

protected:
    uint8_t PREPARE() override {
        loadmere::OpenImportTables();
        tables_open_ = true;
        OPEN(window_);
        window_.SetTimer(10);
        process_.INIT(DOS, RELATE_DOS, PROGRESS_PCTTEXT, thermometer_, 0);
        window_.SetCaption("Processing Records");
        window_.SetText(PROGRESS_PCTTEXT, "0% Completed");
        ADDITEM(process_);
        window_.SetText(PROGRESS_USERSTRING, "");
        ADDCLOSECONTROL(PROGRESS_CANCEL, framework::REQUESTCANCELLED);
        DOS.Send("QUICKSCAN=on");
        SETALERTS();
        return Level::Benign;
    }

    void RELEASE() override {
        if (tables_open_) loadmere::CloseImportTables();
        tables_open_ = false;
    }

    // The run's work; false when the window is to close at once.
    virtual bool Run() = 0;

    bool Stopped(loadmere::ImportStop stop, const std::string& reason, bool trial) {
        if (stop == loadmere::ImportStop::None) return false;
        framework::MESSAGE(loadmere::StopMessage(stop, reason, trial), "Import Data",
                           platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return true;
    }

    Window& window_;

private:
    framework::PROCESSCLASS& process_;
    uint8_t& thermometer_;
    bool tables_open_ = false;
    bool ran_ = false;
};

class ImportWindow : public RunWindow {
public:
    ImportWindow(Window& window, framework::PROCESSCLASS& process, uint8_t& thermometer,
                 int32_t& count)
        : RunWindow("import", window, process, thermometer), COUNT(count) {}

protected:
    bool Run() override {
        const int answer =
            framework::MESSAGE("Yes to Start IMPORT or No for CANCEL", "Import Data: Are You Sure?",
                               platform::MB_YESNO | platform::MB_ICONEXCLAMATION |
                                   platform::MB_DEFBUTTON2 | platform::MB_SYSTEMMODAL);
        if (answer != platform::IDYES) return false;
        // From here to its last box the run holds the program's end back.
        if (!RunningImports::Get().Begin()) return false;
        struct Running {
            ~Running() { RunningImports::Get().End(); }
        } running;
        const char delimiter = loadmere::ImportDelimiter(DELIMITED.bytes[0]);
        auto shown = std::chrono::steady_clock::now() - kCountInterval;
        const loadmere::ImportResult result =
            loadmere::ImportCustomers(delimiter, [&](int32_t count) {
                COUNT = count;
                const auto now = std::chrono::steady_clock::now();
                if (count == 0 || now - shown >= kCountInterval) {
                    window_.DISPLAY(COUNT_CTL);
                    shown = now;
                }
            });
        window_.DISPLAY(COUNT_CTL);
        if (Stopped(result.stop, result.reason, false)) return false;
        if (const std::string lost = loadmere::NotAddedMessage(result); !lost.empty()) {
            framework::MESSAGE(lost, "Import Data", platform::MB_OK | platform::MB_ICONEXCLAMATION);
        }
        return true;
    }

private:
    int32_t& COUNT;
};

class TrialWindow : public RunWindow {
public:
    TrialWindow(Window& window, framework::PROCESSCLASS& process, uint8_t& thermometer)
        : RunWindow("testimport", window, process, thermometer) {}

protected:
    bool Run() override {
        const loadmere::TrialResult result =
            loadmere::TrialImport(loadmere::ImportDelimiter(DELIMITED.bytes[0]));
        return !Stopped(result.stop, result.reason, true);
    }
};

}  // namespace

void loadmere::EndImports() {
    RunningImports::Get().EndProgram();
}

void import() {
    int32_t COUNT = 0;
    uint8_t PROGRESS_THERMOMETER = 0;
    Window progress_window(kImportWindow);
    progress_window.SetUse(COUNT_CTL, UseLong(COUNT));
    progress_window.SetUse(framework::PROGRESS_THERMOMETER, UseByte(PROGRESS_THERMOMETER));
    {
        framework::PROCESSCLASS THISPROCESS;
        ImportWindow THISWINDOW(progress_window, THISPROCESS, PROGRESS_THERMOMETER, COUNT);
        framework::GLOBALRESPONSE = THISWINDOW.RUN();
    }
    progress_window.CLOSE();
}

void testimport() {
    uint8_t PROGRESS_THERMOMETER = 0;
    Window progress_window(kTrialWindow);
    progress_window.SetUse(framework::PROGRESS_THERMOMETER, UseByte(PROGRESS_THERMOMETER));
    {
        framework::PROCESSCLASS THISPROCESS;
        TrialWindow THISWINDOW(progress_window, THISPROCESS, PROGRESS_THERMOMETER);
        framework::GLOBALRESPONSE = THISWINDOW.RUN();
    }
    progress_window.CLOSE();
}
