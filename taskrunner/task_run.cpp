#include "taskrunner/task_run.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "brastel/brastel.h"
#include "framework/procedure/procedure.h"
#include "framework/report/process_class.h"
#include "framework/report/progress_window.h"
#include "framework/report/report_manager.h"
#include "framework/window/qt/gui_thread.h"
#include "framework/window/thread/window.h"
#include "mail/kestrom.h"
#include "platform/exclusive_file.h"
#include "platform/fixed_text.h"
#include "platform/paths.h"
#include "startup/program_startup.h"

char XFILENAME[PATH_MAX] = "";
char XATTACHMENT[20] = "";
char SENDADMINMAIL[1] = {' '};
char INVNUM[20] = "";
char TASKPRINT[1] = {' '};
char SCREENNAME[45] = "";
char COUNT[1] = {' '};

namespace {

using namespace window;

using framework::PROGRESS_CANCEL;
using framework::PROGRESS_PCTTEXT;
using framework::PROGRESS_USERSTRING;

// How long the wait for the mail library sleeps between two looks at its status: short enough
// to go on at once when the last mail is done, long enough to leave the library's lock and a
// processor core to the worker that sends the mails.
constexpr auto kStatusPollInterval = std::chrono::milliseconds(10);

// Set by Main (program thread 1) when a mail list could not be read; read by RunCyclane once
// that thread has ended.
bool g_list_unreadable = false;

std::string WorkingFolder() {
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) return ".";
    return platform::ShortPath(buffer);
}

class ThisWindow : public framework::PROCEDURE<framework::REPORTMANAGER> {
public:
    ThisWindow(Window& progress_window, framework::PROCESSCLASS& process, uint8_t& thermometer)
        : PROCEDURE("Main"),
          progress_window_(progress_window),
          process_(process),
          thermometer_(thermometer) {}

    uint8_t TAKEWINDOWEVENT() override;

protected:
    uint8_t PREPARE() override;
    void RELEASE() override;

private:
    void HandOverMailList(const std::string& folder, const char* name);

    Window& progress_window_;
    framework::PROCESSCLASS& process_;
    uint8_t& thermometer_;
    bool files_opened_ = false;
};

uint8_t ThisWindow::PREPARE() {
    RELATE_CONFIG->OPEN();
    RELATE_CUSTOMER->SETOPENRELATED();
    RELATE_CUSTOMER->OPEN();
    files_opened_ = true;
    OPEN(progress_window_);
    CONFIG.Set();
    ACCESS_CONFIG->NEXT();

    const std::string folder = WorkingFolder();
    HandOverMailList(folder, "/Sendinv.csv");
    HandOverMailList(folder, "/Sendrem.csv");
    while (KSMAILSTATUS() != 0) std::this_thread::sleep_for(kStatusPollInterval);

    // The bodies and attachments of the mails of an unread list are still in Temp; they stay
    // for the next run.
    if (!g_list_unreadable) {
        char FILESPEC[PATH_MAX];
        platform::CopyToBuffer(FILESPEC, folder + "/Temp/*.*");
        KSDELETE(FILESPEC, 0, 0);
    }

    INIMGR.FETCH("Main", progress_window_);
    progress_window_.SetTimer(10);
    process_.INIT(CUSTOMER, RELATE_CUSTOMER, PROGRESS_PCTTEXT, thermometer_, 0);
    progress_window_.SetCaption("Processing Records");
    progress_window_.SetText(PROGRESS_PCTTEXT, "0% Completed");
    ADDITEM(process_);
    progress_window_.SetText(PROGRESS_USERSTRING, "");
    ADDCLOSECONTROL(PROGRESS_CANCEL, framework::REQUESTCANCELLED);
    CUSTOMER.Send("QUICKSCAN=on");
    SETALERTS();
    return Level::Benign;
}

void ThisWindow::HandOverMailList(const std::string& folder, const char* name) {
    platform::CopyToBuffer(XFILENAME, folder + name);
    XATTACHMENT[0] = '\0';
    // The library tells a list that exists but cannot be read (and names it in the sent log)
    // by a negative result; a missing list gives 0 like a list read whole.
    if (KSSENDMAILFROMFILE(XFILENAME, XATTACHMENT) < 0) {
        g_list_unreadable = true;
        std::fprintf(stderr,
                     "Cyclane: the mail list %s could not be read; its mails were not sent and "
                     "Temp was kept\n",
                     XFILENAME);
    }
}

void ThisWindow::RELEASE() {
    if (files_opened_) {
        RELATE_CONFIG->CLOSE();
        RELATE_CUSTOMER->CLOSE();
    }
    if (OPENED()) INIMGR.UPDATE("Main", progress_window_);
}

uint8_t ThisWindow::TAKEWINDOWEVENT() {
    // Without a customer the pass has nothing to go through and the window closes at once: the
    // run is unattended, so the framework's "No Records" message would hold it with nobody there
    // to answer.
    if (framework::EVENT() == EventCode::OpenWindow && CUSTOMER.Records() == 0) {
        RESPONSE = framework::REQUESTCOMPLETED;
        POST(EventCode::CloseWindow);
        return WINDOWMANAGER::TAKEWINDOWEVENT();
    }
    return REPORTMANAGER::TAKEWINDOWEVENT();
}

}  // namespace

void Main() {
    uint8_t PROGRESS_THERMOMETER = 0;
    Window progress_window(framework::PROGRESSWINDOW);
    progress_window.SetUse(framework::PROGRESS_THERMOMETER, UseByte(PROGRESS_THERMOMETER));
    {
        framework::PROCESSCLASS THISPROCESS;
        ThisWindow THISWINDOW(progress_window, THISPROCESS, PROGRESS_THERMOMETER);
        framework::GLOBALRESPONSE = THISWINDOW.RUN();
    }
    progress_window.CLOSE();
}

int StartCyclane() {
    return startup::RunProgram(
        "Cyclane.INI",
        {DictionaryTable::CUSTOMER, DictionaryTable::INVOICE, DictionaryTable::ITEMS,
         DictionaryTable::CONFIG, DictionaryTable::BILLEDSERVICE, DictionaryTable::INVOICEMDL},
        Main);
}

int RunCyclane() {
    // Held until the process ends: a second run in this folder finds it taken.
    const std::string lock_path = platform::JoinPath(WorkingFolder(), kRunLockName);
    platform::ExclusiveFile run_lock;
    if (!run_lock.Open(lock_path, platform::OpenMode::OpenAlways)) {
        if (run_lock.Error() == platform::OpenError::Held) {
            std::fprintf(stderr, "Cyclane: another run is working in %s; this one sent nothing\n",
                         WorkingFolder().c_str());
        } else {
            std::fprintf(stderr, "Cyclane: cannot lock %s, so this run sent nothing\n",
                         lock_path.c_str());
        }
        return kExitFolderBusy;
    }
    window::DrawOffscreenWithoutDisplay();
    const int status = StartCyclane();
    if (status != 0) return status;
    return g_list_unreadable ? kExitListUnreadable : 0;
}
