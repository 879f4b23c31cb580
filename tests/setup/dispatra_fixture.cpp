/*
 * Supplies the fixture for tests that run the Dispatra programs as child processes against a test
 * server and a private home folder. SetUp starts the server and makes the runtime folder;
 * Environment and ProgramOptions then build each child's environment and working folder. The Store
 * helpers write settings into the home's store before a run, and Stored, IniEntry and LibraryGet
 * read results back afterwards. RunWithUser feeds a script of tab-separated steps on standard
 * input and splits the child's output into lines of fields, which UserRun searches by their first
 * field.
 */
#include "tests/setup/dispatra_fixture.h"

#include <sys/stat.h>

#include <cstdlib>

#include "framework/ini/profile_file.h"
#include "tests/mail/probe_runner.h"
#include "tests/mail/settings_store_view.h"

namespace dispatra_test {

std::string DispatraPath() {
    return DISPATRA_PROGRAM;
}
std::string DispatraWithoutRunPathPath() {
    return DISPATRA_WITHOUT_RUNPATH_PROGRAM;
}

namespace {

// The parts between separators, an empty last one included ("a\t" is "a" and "").
std::vector<std::string> Split(const std::string& text, char separator) {
    // For "a\tb" the loop gives "a" then "b"; text without the separator gives one part, and empty
    // text gives one empty part.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

Line UserRun::Find(const std::string& verb, size_t n) const {
    for (const Line& line : lines) {
        // n counts down only on matching lines, so n = 1 returns the second line with that verb;
        // no such line gives an empty Line.
        if (!line.empty() && line[0] == verb && n-- == 0) return line;
    }
    return {};
}

size_t UserRun::Count(const std::string& verb) const {
    size_t count = 0;
    // The bool adds as 0 or 1.
    for (const Line& line : lines) count += !line.empty() && line[0] == verb;
    return count;
}

bool UserRun::Clean() const {
    // A clean run needs the child to succeed, the first window line to be exactly "window" "1",
    // and no "failed" or "left open" lines.
    return child.Succeeded() && Find("window") == Line{"window", "1"} && Count("failed") == 0 &&
           Count("left open") == 0;
}

void DispatraFixture::SetUp() {
    ASSERT_TRUE(server_.Start()) << server_.Error();
    const std::string runtime = home_.Root() + "/runtime";
    // mkdir fails if the folder already exists, so the assert also catches a home that was used
    // before.
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
}

std::vector<std::string> DispatraFixture::Environment() const {
    std::vector<std::string> environment = home_.Environment();
    environment.push_back("XDG_RUNTIME_DIR=" + home_.Root() + "/runtime");
    // Offscreen unless the run names a platform: the Xvfb run of the GUI tests sets xcb.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // An unset or empty QT_QPA_PLATFORM falls back to offscreen.
    environment.push_back(std::string("QT_QPA_PLATFORM=") +
                          (platform && *platform ? platform : "offscreen"));
    return environment;
}

test_support::ChildOptions DispatraFixture::ProgramOptions(
    const std::vector<std::string>& environment, int timeout_ms) const {
    test_support::ChildOptions options;
    options.environment = Environment();
    // The caller's entries go after the defaults, later in the list the child gets.
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    options.working_folder = work_.Path();
    options.timeout_ms = timeout_ms;
    return options;
}

void DispatraFixture::StoreSetting(const std::string& name, const std::string& text) {
    settings_view::StoreText(home_, name, text);
}

void DispatraFixture::StoreMailSettings(int port) {
    StoreSetting("RemoteServer", "127.0.0.1");
    // A port of 0 means the fixture's own server; the port is stored with a leading space, as is
    // MailErrorDisplay.
    StoreSetting("RemotePort", " " + std::to_string(port ? port : server_.Port()));
    StoreSetting("From", "billing@tallyvane-test.example");
    StoreSetting("MailErrorDisplay", " 0");
}

std::optional<std::string> DispatraFixture::Stored(const std::string& name) const {
    const auto values = settings_view::StoredValues(home_);
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    std::string text = it->second.data;
    // The stored data may end in its zero, which is dropped so the text compares as a plain
    // string.
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

Line DispatraFixture::LibraryGet(const std::string& getter) const {
    const probe::Lines lines = probe::RunProbeOk(home_, {getter});
    // Output of anything but exactly one line gives an empty Line.
    return lines.size() == 1 ? lines[0] : Line{};
}

UserRun DispatraFixture::RunWithUser(const std::vector<Step>& steps,
                                     const std::vector<std::string>& environment) {
    test_support::ChildOptions options = ProgramOptions(environment, 90000);
    for (const Step& step : steps) {
        std::string line;
        // The fields of each step are joined with tabs into one input line that ends in a newline.
        for (const std::string& field : step) line += (line.empty() ? "" : "\t") + field;
        options.input += line + "\n";
    }
    UserRun run;
    run.child = test_support::RunChild({DISPATRA_WITH_USER_PROGRAM}, options);
    // The final newline of the output makes the last part empty, and it becomes a Line with one
    // empty field.
    for (const std::string& line : Split(run.child.out, '\n'))
        run.lines.push_back(Split(line, '\t'));
    return run;
}

test_support::ChildResult DispatraFixture::RunProgram(const std::string& program,
                                                      const std::vector<std::string>& environment) {
    // A program gets 60 seconds here; a user run gets 90.
    return test_support::RunChild({program}, ProgramOptions(environment, 60000));
}

std::optional<std::string> DispatraFixture::IniEntry(const std::string& section,
                                                     const std::string& entry) const {
    return framework::ReadProfile(home_.ConfigHome() + "/Dispatra.INI").Get(section, entry);
}

void DispatraFixture::WriteIni(const std::string& text) {
    ASSERT_TRUE(test_support::WriteFile(home_.ConfigHome() + "/Dispatra.INI", text));
}

}  // namespace dispatra_test
