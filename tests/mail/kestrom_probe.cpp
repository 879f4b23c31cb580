// kestrom_probe: runs exported functions of the real libkestrom.so named on its command line and
// prints what they returned. The protocol is in probe_protocol.h.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mail/kestrom.h"
#include "tests/mail/probe_protocol.h"

namespace {

// The arguments of one command; texts keep their storage until the command is done.
class Args {
public:
    Args(char** argv, int argc, int& next) : argv_(argv), argc_(argc), next_(next) {}

    const char* Text() {
        const std::string raw = Next();
        if (raw == probe::kNull) return nullptr;
        if (raw.rfind("@repeat:", 0) == 0) {
            const size_t colon = raw.find(':', 8);
            const size_t count = std::strtoul(raw.c_str() + 8, nullptr, 10);
            const std::string unit = probe::Unescape(raw.substr(colon + 1));
            std::string text;
            for (size_t i = 0; i < count; ++i) text += unit;
            texts_.push_back(text);
        } else {
            texts_.push_back(probe::Unescape(raw));
        }
        return texts_.back().c_str();
    }
    int32_t Number() { return static_cast<int32_t>(std::strtol(Next().c_str(), nullptr, 10)); }

private:
    std::string Next() {
        if (next_ >= argc_) {
            std::fprintf(stderr, "missing argument\n");
            std::exit(2);
        }
        return argv_[next_++];
    }
    char** argv_;
    int argc_;
    int& next_;
    std::deque<std::string> texts_;  // stable addresses while the command runs
};

// A caller buffer of `capacity` bytes inside a larger canary-filled block.
struct Buffer {
    explicit Buffer(size_t capacity) : capacity(capacity), block(capacity + 256, probe::kCanary) {}
    char* Data() { return block.data(); }
    std::string Text() const { return std::string(block.data(), strnlen(block.data(), block.size())); }
    bool Overrun() const {
        for (size_t i = capacity; i < block.size(); ++i) {
            if (block[i] != probe::kCanary) return true;
        }
        return false;
    }
    size_t capacity;
    std::vector<char> block;
};

class Line {
public:
    explicit Line(const char* name) { line_ = name; }
    Line& Add(const std::string& field) {
        line_ += '\t';
        line_ += probe::Escape(field);
        return *this;
    }
    Line& Add(int32_t number) { return Add(std::to_string(number)); }
    Line& AddText(const char* text) {
        line_ += '\t';
        line_ += text ? probe::Escape(text) : std::string(probe::kNull);
        return *this;
    }
    Line& Add(const Buffer& buffer) { return Add(buffer.Text()); }
    ~Line() { std::printf("%s\n", line_.c_str()); }

private:
    std::string line_;
};

void CheckOverrun(Line& line, std::initializer_list<const Buffer*> buffers) {
    for (const Buffer* buffer : buffers) {
        if (buffer->Overrun()) {
            line.Add(std::string("overrun"));
            return;
        }
    }
}

using Command = std::function<void(const char*, Args&)>;

Command SetText(int32_t (*function)(const char*)) {
    return [function](const char* name, Args& args) {
        const char* text = args.Text();
        Line(name).Add(function(text));
    };
}

Command GetText(const char* (*function)()) {
    return [function](const char* name, Args&) { Line(name).AddText(function()); };
}

Command TextToText(const char* (*function)(const char*)) {
    return [function](const char* name, Args& args) {
        const char* text = args.Text();
        Line(name).AddText(function(text));
    };
}

Command NoArgs(int32_t (*function)()) {
    return [function](const char* name, Args&) { Line(name).Add(function()); };
}

Command TextAndNumber(int32_t (*function)(const char*, int32_t)) {
    return [function](const char* name, Args& args) {
        const char* text = args.Text();
        const int32_t number = args.Number();
        Line(name).Add(function(text, number));
    };
}

Command BufferAndNumber(int32_t (*function)(char*, int32_t*), size_t capacity) {
    return [function, capacity](const char* name, Args&) {
        Buffer text(capacity);
        int32_t number = -12345;
        const int32_t result = function(text.Data(), &number);
        Line line(name);
        line.Add(result).Add(text).Add(number);
        CheckOverrun(line, {&text});
    };
}

Command OneBuffer(int32_t (*function)(char*), size_t capacity) {
    return [function, capacity](const char* name, Args&) {
        Buffer text(capacity);
        const int32_t result = function(text.Data());
        Line line(name);
        line.Add(result).Add(text);
        CheckOverrun(line, {&text});
    };
}

Command TwoBuffers(int32_t (*function)(char*, char*), size_t capacity) {
    return [function, capacity](const char* name, Args&) {
        Buffer first(capacity), second(capacity);
        const int32_t result = function(first.Data(), second.Data());
        Line line(name);
        line.Add(result).Add(first).Add(second);
        CheckOverrun(line, {&first, &second});
    };
}

std::map<std::string, Command> Commands() {
    std::map<std::string, Command> commands;
    commands["KSSETMAILSERVER"] = TextAndNumber(KSSETMAILSERVER);
    commands["KSGETMAILSERVER"] = BufferAndNumber(KSGETMAILSERVER, 128);
    commands["KSSETMAILSECURITY"] = [](const char* name, Args& args) {
        const char* account = args.Text();
        const char* password = args.Text();
        const int32_t type = args.Number();
        const int32_t ssl = args.Number();
        Line(name).Add(KSSETMAILSECURITY(account, password, type, ssl));
    };
    commands["KSGETMAILSECURITY"] = [](const char* name, Args&) {
        Buffer account(64), password(64);
        int32_t type = -12345, ssl = -12345;
        const int32_t result = KSGETMAILSECURITY(account.Data(), password.Data(), &type, &ssl);
        Line line(name);
        line.Add(result).Add(account).Add(password).Add(type).Add(ssl);
        CheckOverrun(line, {&account, &password});
    };
    commands["KSSETMAILPROXY"] = TextAndNumber(KSSETMAILPROXY);
    commands["KSGETMAILPROXY"] = BufferAndNumber(KSGETMAILPROXY, 128);
    commands["KSSETFROMREPLYTO"] = [](const char* name, Args& args) {
        const char* sender = args.Text();
        const char* reply_to = args.Text();
        Line(name).Add(KSSETFROMREPLYTO(sender, reply_to));
    };
    commands["KSGETFROMREPLYTO"] = TwoBuffers(KSGETFROMREPLYTO, 128);
    commands["KSSETMAILLOG"] = SetText(KSSETMAILLOG);
    commands["KSGETMAILLOG"] = OneBuffer(KSGETMAILLOG, 256);
    commands["KSSETSAVEFOLDER"] = SetText(KSSETSAVEFOLDER);
    commands["KSGETSAVEFOLDER"] = OneBuffer(KSGETSAVEFOLDER, 256);
    commands["KSSETCODEPAGE"] = SetText(KSSETCODEPAGE);
    commands["KSGETCODEPAGE"] = GetText(KSGETCODEPAGE);
    commands["KSPOP3SETSERVER"] = SetText(KSPOP3SETSERVER);
    commands["KSPOP3GETSERVER"] = GetText(KSPOP3GETSERVER);
    commands["KSPOP3SETUSER"] = SetText(KSPOP3SETUSER);
    commands["KSPOP3GETUSER"] = GetText(KSPOP3GETUSER);
    commands["KSPOP3SETPASSWORD"] = SetText(KSPOP3SETPASSWORD);
    commands["KSPOP3GETPASSWORD"] = GetText(KSPOP3GETPASSWORD);
    commands["KSPOP3SETFOLDER"] = SetText(KSPOP3SETFOLDER);
    commands["KSPOP3GETFOLDER"] = GetText(KSPOP3GETFOLDER);
    commands["KSMAILERRORDISPLAY"] = [](const char* name, Args& args) {
        const int32_t on = args.Number();
        Line(name).Add(KSMAILERRORDISPLAY(on));
    };
    commands["KSMAILSUCCESSDISPLAY"] = [](const char* name, Args& args) {
        const int32_t on = args.Number();
        Line(name).Add(KSMAILSUCCESSDISPLAY(on));
    };
    commands["KSREQUESTRECEIPT"] = NoArgs(KSREQUESTRECEIPT);
    commands["KSHIGHPRIORITY"] = NoArgs(KSHIGHPRIORITY);
    commands["KSFAILURENOTICE"] = NoArgs(KSFAILURENOTICE);
    commands["KSMAILSAVENAME"] = SetText(KSMAILSAVENAME);
    commands["KSSETIMAGESIZE"] = [](const char* name, Args& args) {
        int32_t width = args.Number();
        int32_t height = args.Number();
        const int32_t result = KSSETIMAGESIZE(&width, &height);
        Line(name).Add(result).Add(width).Add(height);
    };
    commands["KSVALIDATEMAILADDR"] = [](const char* name, Args& args) {
        const char* text = args.Text();
        Line(name).Add(KSVALIDATEMAILADDR(text));
    };
    commands["KSEXTRACTMAILADDR"] = TextToText(KSEXTRACTMAILADDR);
    commands["KSUTF8TOANSI"] = TextToText(KSUTF8TOANSI);
    commands["KSANSITOUTF8"] = TextToText(KSANSITOUTF8);
    commands["KSREADUCODEFILE"] = TextToText(KSREADUCODEFILE);
    commands["abandon"] = [](const char*, Args&) {
        std::fflush(stdout);
        ::_exit(0);
    };
    return commands;
}

}  // namespace

int main(int argc, char** argv) {
    const std::map<std::string, Command> commands = Commands();
    int next = 1;
    while (next < argc) {
        const char* name = argv[next++];
        const auto found = commands.find(name);
        if (found == commands.end()) {
            std::fprintf(stderr, "unknown command %s\n", name);
            return 2;
        }
        Args args(argv, argc, next);
        found->second(name, args);
    }
    return 0;
}
