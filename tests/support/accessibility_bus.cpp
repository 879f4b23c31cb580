/*
 * Starts a private D-Bus session bus and the AT-SPI bus launcher as child processes, and reads an
 * application's accessibility tree through a Python helper. The constructor checks for the
 * programs, starts the session bus, sets the environment and starts the launcher, then waits until
 * the launcher answers on the bus. Any failure goes into error_ and stops whatever was already
 * started. Stop, also run by the destructor, ends the launcher before the session bus.
 * ReadAccessibleTree parses the helper's tab-separated lines into an AccessibleTree, whose queries
 * walk the depth-first object list using depth alone.
 */
#include "accessibility_bus.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "eventually.h"

namespace test_support {

namespace {

constexpr char kDbusDaemon[] = "/usr/bin/dbus-daemon";
constexpr char kDbusSend[] = "/usr/bin/dbus-send";
constexpr char kBusLauncher[] = "/usr/libexec/at-spi-bus-launcher";
constexpr char kSetpriv[] = "/usr/bin/setpriv";

// The command line that runs `argv` so that it gets SIGTERM when the test that started it dies
// without stopping it (a crash): util-linux's setpriv, where there is one.
std::vector<std::string> EndingWithTheTest(std::vector<std::string> argv) {
    // The wrapper is added only when setpriv is executable; otherwise argv is returned unchanged.
    // For example, {dbus-daemon, --session} becomes {setpriv, --pdeathsig, TERM, --, dbus-daemon,
    // --session}.
    if (::access(kSetpriv, X_OK) == 0)
        argv.insert(argv.begin(), {kSetpriv, "--pdeathsig", "TERM", "--"});
    return argv;
}

// SIGTERM, then SIGKILL when it has not ended within 2 s; reaps it.
void End(pid_t& pid) {
    // A pid of -1 means the child never started or was already ended. This lets Stop run twice (on
    // a failed start and again in the destructor) without signalling a reused pid.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    // Eventually polls a non-blocking waitpid, so the child is reaped as soon as it ends after
    // SIGTERM; only a child still running after 2 s is killed and waited for without a bound.
    if (!Eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                    std::chrono::seconds(2))) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    pid = -1;
}

// std::getline drops a trailing empty piece and yields nothing for empty text, so "a,b," gives
// {"a", "b"} and "" gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

}  // namespace

AccessibilityBus::AccessibilityBus() {
    // All three programs are checked before anything starts, so a missing package ends
    // construction with a readable error and Started() false, and there is nothing to stop.
    for (const char* program : {kDbusDaemon, kDbusSend, kBusLauncher}) {
        if (::access(program, X_OK) != 0) {
            error_ = std::string(program) +
                     " is missing: the accessibility bus needs Debian's dbus and at-spi2-core "
                     "(scripts/install-deps.sh)";
            return;
        }
    }
    // The socket path is inside the temporary folder; the session bus is taken as ready once this
    // file exists.
    const std::string socket = folder_.Join("bus");
    session_bus_ = StartChild(EndingWithTheTest({kDbusDaemon, "--session", "--nofork",
                                                 "--nopidfile", "--address=unix:path=" + socket}),
                              folder_.Join("session-bus.log"));
    // StartChild gives -1 when the daemon could not be spawned; the log is read back into the
    // error either way.
    if (session_bus_ < 0 ||
        !Eventually([&] { return ::access(socket.c_str(), F_OK) == 0; }, std::chrono::seconds(5))) {
        error_ = "the private D-Bus session bus did not start: " +
                 ReadFile(folder_.Join("session-bus.log")).value_or("");
        Stop();
        return;
    }
    // Qt puts its windows on the accessibility bus only while a screen reader is on, unless told
    // to always.
    environment_.emplace(std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=unix:path=" + socket,
                                                  "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                                                  "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE"});
    // Without DISPLAY: the launcher would also publish the bus on the X server's root window,
    // where the next test's programs would find it after this bus has gone.
    launcher_ = StartChild(EndingWithTheTest({kBusLauncher, "--launch-immediately"}),
                           folder_.Join("launcher.log"), {"DISPLAY"});
    // Readiness is a GetAddress call to the launcher over the session bus. Each call is limited to
    // 2 s and retried for up to 10 s, so a launcher that is slow to register is not reported as
    // failed.
    const bool ready =
        launcher_ > 0 &&
        Eventually(
            [&] {
                return RunChild({kDbusSend, "--session", "--dest=org.a11y.Bus", "--print-reply",
                                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"},
                                {.timeout_ms = 2000})
                    .Succeeded();
            },
            std::chrono::seconds(10));
    if (!ready) {
        error_ = "the accessibility bus launcher did not answer: " +
                 ReadFile(folder_.Join("launcher.log")).value_or("");
        Stop();
    }
}

AccessibilityBus::~AccessibilityBus() {
    Stop();
}

void AccessibilityBus::Stop() {
    // The launcher ends the accessibility bus it started; the registry ends with that bus.
    End(launcher_);
    End(session_bus_);
}

// The window's objects are the ones following it that are deeper than 1, up to the next object at
// depth 1 or 0. With depths 0, 1 (A), 2, 3, 1 (B), Window("A") holds A and the two objects after
// it. Only the first match is used.
AccessibleTree AccessibleTree::Window(const std::string& name) const {
    AccessibleTree window;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].depth != 1 || objects[i].name != name) continue;
        window.objects.push_back(objects[i]);
        for (size_t j = i + 1; j < objects.size() && objects[j].depth > 1; ++j)
            window.objects.push_back(objects[j]);
        break;
    }
    return window;
}

// The pointer points into objects, so it is valid only while this tree is neither changed nor
// destroyed.
const AccessibleObject* AccessibleTree::Find(const std::string& role,
                                             const std::string& name) const {
    for (const AccessibleObject& object : objects) {
        if (object.role == role && object.name == name) return &object;
    }
    return nullptr;
}

namespace {

std::string Named(const AccessibleObject& object) {
    return object.role + " '" + object.name + "'";
}

}  // namespace

std::vector<std::string> AccessibleTree::HiddenButFocusable() const {
    std::vector<std::string> found;
    int list = -1;  // the depth of the list or drop list whose parts come now
    for (const AccessibleObject& object : objects) {
        // Every object deeper than the last list-like object is skipped, so the rows of a table at
        // depth 3 are ignored. The next object at depth 3 or less ends the skipping.
        if (list >= 0 && object.depth > list) continue;
        const bool has_rows = object.role == "combo box" || object.role == "tree" ||
                              object.role == "table" || object.role == "list";
        // The list-like object itself is still checked below; only its descendants are skipped.
        list = has_rows ? object.depth : -1;
        if (object.Has("focusable") && !object.Has("showing")) found.push_back(Named(object));
    }
    return found;
}

std::vector<std::string> AccessibleTree::Focused() const {
    std::vector<std::string> found;
    for (const AccessibleObject& object : objects) {
        if (object.Has("focused")) found.push_back(Named(object));
    }
    return found;
}

std::string AccessibleTree::Describe() const {
    std::string text;
    for (const AccessibleObject& object : objects) {
        // Each depth level adds two spaces, so a depth 2 object is indented by four.
        text += std::string(static_cast<size_t>(object.depth) * 2, ' ') + Named(object);
        for (const std::string& state : object.states) text += " " + state;
        text += "\n";
    }
    return text;
}

AccessibleTree ReadAccessibleTree(pid_t pid, const std::vector<std::string>& windows,
                                  int timeout_ms) {
    AccessibleTree tree;
    // The helper's timeout is given in seconds, for example 20000 ms as "20.000000".
    std::vector<std::string> argv{
        "/usr/bin/python3", TEST_SOURCE_DIR "/support/atspi_tree.py", "--pid", std::to_string(pid),
        "--timeout",        std::to_string(timeout_ms / 1000.0)};
    for (const std::string& window : windows) {
        argv.push_back("--window");
        argv.push_back(window);
    }
    // The child gets 30 s more than the helper's own wait, so the helper can report its timeout
    // before RunChild kills it.
    const ChildResult run = RunChild(argv, {.timeout_ms = timeout_ms + 30000});
    if (!run.Succeeded()) {
        tree.error = "reading the accessibility bus failed: " + run.Report();
        return tree;
    }
    // Each line holds depth, role, name, comma-separated states and, optionally, '|'-separated
    // label names, separated by tabs. Lines with fewer than four fields are skipped.
    for (const std::string& line : Split(run.out, '\n')) {
        std::vector<std::string> fields = Split(line, '\t');
        if (fields.size() < 4) continue;
        AccessibleObject object;
        object.depth = std::stoi(fields[0]);
        object.role = fields[1];
        object.name = fields[2];
        for (const std::string& state : Split(fields[3], ',')) object.states.insert(state);
        if (fields.size() > 4) object.labelled_by = Split(fields[4], '|');
        tree.objects.push_back(std::move(object));
    }
    return tree;
}

}  // namespace test_support
