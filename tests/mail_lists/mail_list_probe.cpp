// mail_list_probe: calls the mail-list functions of the real libkestrom.so, and the few others the
// mail-list tests need, in one process that loads the library at its start and unloads it at its
// exit. Commands and output follow tests/mail/probe_protocol.h: a function's name and its
// arguments, one line of results per command. Commands of its own:
//   waitidle <ms>        polls KSMAILSTATUS every 5 ms until it is 0; prints 1, or 0 at the time-out
//   threads fail|work    makes the creation of threads (the send worker's) fail, or work again
//   remove <path>        deletes a file (as another program would between two calls); prints 1 or 0
//   abandon              ends the process at once, without unloading the library
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "mail/kestrom.h"
#include "platform/thread.h"
#include "tests/mail/probe_protocol.h"

namespace {

class Command {
public:
    Command(int argc, char** argv, int& next) : argc_(argc), argv_(argv), next_(next) {}

    const char* Text() {
        const std::string raw = Word();
        if (raw == probe::kNull) return nullptr;
        std::string text;
        if (raw.rfind("@repeat:", 0) == 0) {
            const std::size_t colon = raw.find(':', 8);
            const std::string unit = probe::Unescape(raw.substr(colon + 1));
            for (unsigned long n = std::strtoul(raw.c_str() + 8, nullptr, 10); n > 0; --n) text += unit;
        } else {
            text = probe::Unescape(raw);
        }
        texts_.push_back(std::move(text));
        return texts_.back().c_str();
    }
    int32_t Number() { return static_cast<int32_t>(std::strtol(Word().c_str(), nullptr, 10)); }
    std::string Word() {
        if (next_ >= argc_) {
            std::fprintf(stderr, "missing argument\n");
            std::exit(2);
        }
        return argv_[next_++];
    }

private:
    int argc_;
    char** argv_;
    int& next_;
    std::deque<std::string> texts_;
};

void Print(const char* name, const std::string& result) {
    std::printf("%s\t%s\n", name, probe::Escape(result).c_str());
    std::fflush(stdout);
}
void Print(const char* name, int32_t result) { Print(name, std::to_string(result)); }

using Seven = int32_t (*)(const char*, const char*, const char*, const char*, const char*,
                          const char*, const char*);

int32_t CallSeven(Seven function, Command& c) {
    const char* t[7];
    for (auto& text : t) text = c.Text();
    return function(t[0], t[1], t[2], t[3], t[4], t[5], t[6]);
}

std::map<std::string, std::function<void(const char*, Command&)>> Commands() {
    std::map<std::string, std::function<void(const char*, Command&)>> commands;
    commands["KSSENDMAILFROMFILE"] = [](const char* name, Command& c) {
        const char* path = c.Text();
        const char* attachments = c.Text();
        Print(name, KSSENDMAILFROMFILE(path, attachments));
    };
    commands["KSMAILCREATECSV"] = [](const char* name, Command& c) { Print(name, KSMAILCREATECSV(c.Text())); };
    commands["KSMAILSELECTCSV"] = [](const char* name, Command& c) { Print(name, KSMAILSELECTCSV(c.Text())); };
    commands["KSMAILAPPENDCSV"] = [](const char* name, Command& c) { Print(name, CallSeven(KSMAILAPPENDCSV, c)); };
    commands["KSSENDMAIL"] = [](const char* name, Command& c) {
        char sender[128] = {};
        if (const char* given = c.Text()) std::strncpy(sender, given, sizeof sender - 1);
        const char* t[6];
        for (auto& text : t) text = c.Text();
        Print(name, KSSENDMAIL(sender, t[0], t[1], t[2], t[3], t[4], t[5]));
    };
    commands["KSSETMAILSERVER"] = [](const char* name, Command& c) {
        const char* server = c.Text();
        Print(name, KSSETMAILSERVER(server, c.Number()));
    };
    commands["KSSETMAILLOG"] = [](const char* name, Command& c) { Print(name, KSSETMAILLOG(c.Text())); };
    commands["KSSETFROMREPLYTO"] = [](const char* name, Command& c) {
        const char* sender = c.Text();
        Print(name, KSSETFROMREPLYTO(sender, c.Text()));
    };
    commands["KSHIGHPRIORITY"] = [](const char* name, Command&) { Print(name, KSHIGHPRIORITY()); };
    commands["KSREQUESTRECEIPT"] = [](const char* name, Command&) { Print(name, KSREQUESTRECEIPT()); };
    commands["KSMAILSTATUS"] = [](const char* name, Command&) { Print(name, KSMAILSTATUS()); };
    commands["KSMAILLASTERROR"] = [](const char* name, Command&) { Print(name, std::string(KSMAILLASTERROR())); };
    commands["waitidle"] = [](const char* name, Command& c) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.Number());
        while (KSMAILSTATUS() != 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Print(name, KSMAILSTATUS() == 0 ? 1 : 0);
    };
    commands["threads"] = [](const char* name, Command& c) {
        const std::string how = c.Word();
        platform::SetThreadCreationFailsForTesting(how == "fail");
        Print(name, how);
    };
    commands["remove"] = [](const char* name, Command& c) {
        Print(name, std::remove(probe::Unescape(c.Word()).c_str()) == 0 ? 1 : 0);
    };
    commands["abandon"] = [](const char*, Command&) {
        std::fflush(stdout);
        ::_exit(0);
    };
    return commands;
}

}  // namespace

int main(int argc, char** argv) {
    const auto commands = Commands();
    int next = 1;
    while (next < argc) {
        const char* name = argv[next++];
        const auto found = commands.find(name);
        if (found == commands.end()) {
            std::fprintf(stderr, "unknown command %s\n", name);
            return 2;
        }
        Command command(argc, argv, next);
        found->second(name, command);
    }
    return 0;
}
