// A recording stand-in for the desktop's opener, for tests of what is handed to it.
//
// RecordingOpener makes a folder holding an executable "xdg-open" (a /bin/sh script) that keeps,
// for every call, each argument it was given exactly as it came (one file per argument, so blanks,
// quotes and line breaks survive), and then answers as asked: success (exit 0), failure (exit 4,
// as the real opener does when the program it starts fails), or lingering (it stays running, as an
// opener does that waits for the program it started; the destructor ends it).
//
//   test_support::RecordingOpener opener;
//   run the code under test with PathEntry() in its environment ("PATH=<folder>:<PATH>")
//   opener.Calls() -> {{"mailto:ann@example.com?cc=..."}}
//
// NoOpenerPath() is a PATH on which no opener can be found at all.
#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_home.h"

namespace test_support {

class RecordingOpener {
public:
    enum class Answer { Success, Failure, Linger };
    explicit RecordingOpener(Answer answer = Answer::Success);
    ~RecordingOpener();
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    // "PATH=<the opener's folder>:<this process's PATH>".
    std::string PathEntry() const;
    // The arguments of every call, oldest first.
    std::vector<std::vector<std::string>> Calls() const;

private:
    TempFolder folder_;
};

// "PATH=<an empty folder>": nothing named xdg-open is found on it.
std::string NoOpenerPath(const TempFolder& empty_folder);

}  // namespace test_support
