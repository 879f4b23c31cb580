/*
 * Builds a /bin/sh script named xdg-open in a temporary folder that saves each call's arguments as
 * numbered files inside a numbered call folder, then exits or lingers as chosen. The constructor
 * writes the script, and PathEntry puts its bin folder first on the PATH of the code under test.
 * Calls reads the finished call folders back in order. The destructor kills a lingering script
 * through the pid it wrote.
 */
#include "tests/support/recording_opener.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace test_support {

namespace {

// Single quotes for the shell: the test's folders hold no quote, but be safe all the same.
std::string Quoted(const std::string& text) {
    // Each single quote becomes '\'' (close, escaped quote, reopen), so a'b becomes 'a'\''b'.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace

RecordingOpener::RecordingOpener(Answer answer) : folder_("opener") {
    const std::string calls = folder_.Join("calls");
    std::filesystem::create_directories(calls);
    std::string script = "#!/bin/sh\n";
    script += "calls=" + Quoted(calls) + "\n";
    // The call's number is the count of entries already in calls, so calls are numbered 0000, 0001
    // and so on. The zero padding keeps string order equal to numeric order.
    script += "n=$(ls \"$calls\" | wc -l)\n";
    script += "call=\"$calls/$(printf %04d \"$n\")\"\n";
    // Arguments go into "<call>.part" and are renamed at the end, and Calls skips names holding a
    // dot, so it never reads a half-written call.
    script += "mkdir \"$call.part\"\n";
    script += "i=0\n";
    script += "for argument in \"$@\"; do\n";
    // printf '%s' stores the argument byte for byte, with no added newline and no escape
    // processing.
    script += "  printf '%s' \"$argument\" > \"$call.part/$(printf %04d \"$i\")\"\n";
    script += "  i=$((i + 1))\n";
    script += "done\n";
    script += "mv \"$call.part\" \"$call\"\n";
    switch (answer) {
    case Answer::Success:
        script += "exit 0\n";
        break;
    case Answer::Failure:
        script += "exit 4\n";
        break;
    case Answer::Linger:
        // $$ is the shell's pid, and the exec below replaces the shell with sleep under that same
        // pid, so the destructor's kill reaches sleep.
        script += "echo $$ > " + Quoted(folder_.Join("lingering")) + "\n";
        // Not holding the caller's output open: a test reads that to its end.
        script += "exec sleep 60 >/dev/null 2>&1\n";
        break;
    }
    const std::string path = folder_.Join("bin/xdg-open");
    std::filesystem::create_directories(folder_.Join("bin"));
    WriteFile(path, script);
    ::chmod(path.c_str(), 0755);
}

RecordingOpener::~RecordingOpener() {
    // Only Linger writes this file, so the other answers skip this. Unparsable text gives 0, which
    // is not killed.
    if (const auto pid = ReadFile(folder_.Join("lingering"))) {
        const long number = std::strtol(pid->c_str(), nullptr, 10);
        if (number > 0) ::kill(static_cast<pid_t>(number), SIGKILL);
    }
}

std::string RecordingOpener::PathEntry() const {
    const char* path = std::getenv("PATH");
    // Falls back to /usr/bin:/bin when this process has no PATH.
    return "PATH=" + folder_.Join("bin") + ":" + (path ? path : "/usr/bin:/bin");
}

std::vector<std::vector<std::string>> RecordingOpener::Calls() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Join("calls"))) {
        const std::string name = entry.path().filename().string();
        // Names with a dot are ".part" folders of calls still being written.
        if (name.find('.') == std::string::npos) names.push_back(entry.path().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<std::vector<std::string>> calls;
    for (const std::string& call : names) {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(call)) {
            files.push_back(entry.path().string());
        }
        // The files are named 0000, 0001 and so on, so sorting restores argument order. An
        // unreadable file reads as "?".
        std::sort(files.begin(), files.end());
        std::vector<std::string> arguments;
        for (const std::string& file : files) arguments.push_back(ReadFile(file).value_or("?"));
        calls.push_back(arguments);
    }
    return calls;
}

std::string NoOpenerPath(const TempFolder& empty_folder) {
    return "PATH=" + empty_folder.Path();
}

}  // namespace test_support
