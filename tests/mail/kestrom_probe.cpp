// kestrom_probe: runs exported functions of the real libkestrom.so named on its command line and
// prints what they returned. The protocol is in probe_protocol.h; besides the library's functions
// it knows these commands of its own:
//   waitidle <ms>          polls KSMAILSTATUS every 5 ms until it is 0; prints 1, or 0 at the
//                          time-out
//   threads fail|work      makes the creation of threads (the send worker's) fail, or work again
//   remove <path>          deletes a file (as another program would between two calls); prints
//                          1 or 0
//   children ignore|keep   ignores SIGCHLD (no child's exit status is kept), or not
//   touch <path>           creates an empty file (a sign to a test); prints 1 or 0
//   waitfor <path> <ms>    waits until the file exists; prints 1, or 0 at the time-out
//   filesize <bytes>       no file the process writes may grow beyond the bytes given (a full
//                          disk); prints the limit
//   memory <MiB>           the process's address space may grow by at most the mebibytes given
//                          beyond its present size (an exhausted memory); prints the MiB
//   abandon                ends the process at once, without unloading the library
//   chained <name> <text>  the text function <name> on its own result: f(f(text))
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "mail/kestrom.h"
#include "platform/thread.h"
#include "tests/mail/probe_command.h"
#include "tests/mail/probe_protocol.h"

namespace {

using probe::Args;
using probe::Buffer;
using probe::CheckOverrun;
using probe::Line;

using Command = std::function<void(const char*, Args&)>;

// Builds a command for a library function that takes one text and returns a number. The command
// reads one text argument, calls the function with it and prints the number under the command's
// name.
Command SetText(int32_t (*function)(const char*)) {
    return [function](const char* name, Args& args) {
        const char* text = args.Text();
        Line(name).Add(function(text));
    };
}

// Builds a command for a library function with no arguments that returns a text. It reads nothing
// from the command line and prints the returned text with AddText.
Command GetText(const char* (*function)()) {
    return [function](const char* name, Args&) { Line(name).AddText(function()); };
}

// Builds a command for a library function from text to text. It reads one text argument and prints
// the text the function returns.
Command TextToText(const char* (*function)(const char*)) {
    return [function](const char* name, Args& args) {
        const char* text = args.Text();
        Line(name).AddText(function(text));
    };
}

// Builds a command for a library function with no arguments that returns a number. No command-line
// words are read.
Command NoArgs(int32_t (*function)()) {
    return [function](const char* name, Args&) { Line(name).Add(function()); };
}

// Builds a command whose function takes a text, then a number. The arguments are read from the
// command line in that same order.
Command TextAndNumber(int32_t (*function)(const char*, int32_t)) {
    return [function](const char* name, Args& args) {
        // The text and the number are read in separate statements. In a call such as
        // function(args.Text(), args.Number()), C++ leaves the order of evaluation open, so the
        // two words could be taken the wrong way round.
        const char* text = args.Text();
        const int32_t number = args.Number();
        Line(name).Add(function(text, number));
    };
}

// Builds a command for a getter that fills a buffer of the given capacity and a number through
// pointers. It prints the result, the buffer and the number, then passes the line and the buffer
// to CheckOverrun.
Command BufferAndNumber(int32_t (*function)(char*, int32_t*), size_t capacity) {
    return [function, capacity](const char* name, Args&) {
        Buffer text(capacity);
        // If the function never writes the number, the output shows -12345 in its place. This
        // makes a number the function left alone visible.
        int32_t number = -12345;
        const int32_t result = function(text.Data(), &number);
        Line line(name);
        line.Add(result).Add(text).Add(number);
        CheckOverrun(line, {&text});
    };
}

// The same pattern as BufferAndNumber, but the getter fills only one buffer of the given capacity.
Command OneBuffer(int32_t (*function)(char*), size_t capacity) {
    return [function, capacity](const char* name, Args&) {
        Buffer text(capacity);
        const int32_t result = function(text.Data());
        Line line(name);
        line.Add(result).Add(text);
        CheckOverrun(line, {&text});
    };
}

// Both buffers get the same capacity. Both are handed to CheckOverrun after the result and both
// texts are on the line.
Command TwoBuffers(int32_t (*function)(char*, char*), size_t capacity) {
    return [function, capacity](const char* name, Args&) {
        Buffer first(capacity), second(capacity);
        const int32_t result = function(first.Data(), second.Data());
        Line line(name);
        line.Add(result).Add(first).Add(second);
        CheckOverrun(line, {&first, &second});
    };
}

// Sending and the mail lists.
void AddSendCommands(std::map<std::string, Command>& commands) {
    // The sender is copied into a zero-filled 128-byte array, at most 127 characters, so it always
    // ends in a terminator. A longer sender is cut short, and a null from Text leaves an empty
    // text. The library receives this array, not the command-line text.
    commands["KSSENDMAIL"] = [](const char* name, Args& args) {
        char sender[128] = {};
        if (const char* given = args.Text()) std::strncpy(sender, given, sizeof sender - 1);
        const char* texts[6];
        // The range-for reads the six texts strictly in order, so texts[0] is the first word after
        // the sender.
        for (auto& text : texts) text = args.Text();
        Line(name).Add(
            KSSENDMAIL(sender, texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]));
    };
    commands["KSMAILSTATUS"] = NoArgs(KSMAILSTATUS);
    commands["KSMAILLASTERROR"] = GetText(KSMAILLASTERROR);
    // The path is read before the attachments. That is the order the two words must have on the
    // command line.
    commands["KSSENDMAILFROMFILE"] = [](const char* name, Args& args) {
        const char* path = args.Text();
        const char* attachments = args.Text();
        Line(name).Add(KSSENDMAILFROMFILE(path, attachments));
    };
    commands["KSMAILCREATECSV"] = SetText(KSMAILCREATECSV);
    commands["KSMAILSELECTCSV"] = SetText(KSMAILSELECTCSV);
    // Seven texts are read in order into an array before the call. This avoids the open evaluation
    // order of seven Text calls written as arguments.
    commands["KSMAILAPPENDCSV"] = [](const char* name, Args& args) {
        const char* texts[7];
        for (auto& text : texts) text = args.Text();
        Line(name).Add(
            KSMAILAPPENDCSV(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6]));
    };
}

// The mailbox: POP3 session, loading, header fields, body texts, attachments, message files.
void AddMailboxCommands(std::map<std::string, Command>& commands) {
    // Server, user and password are read in this order, as three separate words.
    commands["KSPOP3CONNECT"] = [](const char* name, Args& args) {
        const char* server = args.Text();
        const char* user = args.Text();
        const char* password = args.Text();
        Line(name).Add(KSPOP3CONNECT(server, user, password));
    };
    commands["KSPOP3DISCONNECT"] = NoArgs(KSPOP3DISCONNECT);
    commands["KSPOP3COUNT"] = NoArgs(KSPOP3COUNT);
    using NumberFunction = int32_t (*)(int32_t);
    // Four functions share the signature number to number. One loop builds their commands instead
    // of four copies of the same lambda.
    const std::pair<const char*, NumberFunction> with_number[] = {
        {"KSPOP3DELETE", KSPOP3DELETE},
        {"KSPOP3SIZE", KSPOP3SIZE},
        {"KSPOP3LOADHEADER", KSPOP3LOADHEADER},
        {"KSPOP3LOADEMAIL", KSPOP3LOADEMAIL}};
    for (const auto& [command, function] : with_number) {
        // Each lambda captures its own function pointer by value. The loop variable therefore does
        // not have to outlive the loop.
        commands[command] = [function](const char* name, Args& args) {
            const int32_t number = args.Number();
            Line(name).Add(function(number));
        };
    }
    commands["KSPOP3GETDATE"] = GetText(KSPOP3GETDATE);
    commands["KSPOP3GETFROM"] = GetText(KSPOP3GETFROM);
    commands["KSPOP3GETSUBJECT"] = GetText(KSPOP3GETSUBJECT);
    commands["KSPOP3GETRETURNPATH"] = GetText(KSPOP3GETRETURNPATH);
    commands["KSPOP3GETMESSAGEID"] = GetText(KSPOP3GETMESSAGEID);
    commands["KSPOP3HAVEPLAINTEXT"] = NoArgs(KSPOP3HAVEPLAINTEXT);
    commands["KSPOP3HAVEHTMLTEXT"] = NoArgs(KSPOP3HAVEHTMLTEXT);
    commands["KSPOP3GETPLAINTEXT"] = GetText(KSPOP3GETPLAINTEXT);
    commands["KSPOP3GETHTMLTEXT"] = GetText(KSPOP3GETHTMLTEXT);
    commands["KSPOP3HAVEATTACHMENTS"] = NoArgs(KSPOP3HAVEATTACHMENTS);
    // KSPOP3ATTACHMENTNAME takes a number and returns a text. None of the helpers fits that, so
    // its command is written out here.
    commands["KSPOP3ATTACHMENTNAME"] = [](const char* name, Args& args) {
        const int32_t number = args.Number();
        Line(name).AddText(KSPOP3ATTACHMENTNAME(number));
    };
    commands["KSPOP3SAVEATTACHMENT"] = SetText(KSPOP3SAVEATTACHMENT);
    commands["KSPOP3SAVEATTACHMENTS"] = NoArgs(KSPOP3SAVEATTACHMENTS);
    commands["KSMAILEXPORT"] = SetText(KSMAILEXPORT);
    commands["KSMAILIMPORTHEADER"] = SetText(KSMAILIMPORTHEADER);
    commands["KSMAILIMPORT"] = SetText(KSMAILIMPORT);
}

void AddOwnCommands(std::map<std::string, Command>& commands) {
    // The deadline is the current steady-clock time plus the given milliseconds. For example,
    // waitidle 100 polls about twenty times if the status stays non-zero.
    commands["waitidle"] = [](const char* name, Args& args) {
        const auto limit =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(args.Number());
        while (KSMAILSTATUS() != 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The status is read once more after the loop. A status that reaches 0 exactly at the
        // deadline is still reported as 1.
        Line(name).Add(KSMAILSTATUS() == 0 ? 1 : 0);
    };
    commands["threads"] = [](const char* name, Args& args) {
        const std::string how = args.Word();
        // Only the word "fail" makes thread creation fail. Any other word, such as "work", makes
        // it work again. The word itself is printed back.
        platform::SetThreadCreationFailsForTesting(how == "fail");
        Line(name).Add(how);
    };
    commands["remove"] = [](const char* name, Args& args) {
        // The path word is unescaped before use. std::remove returns 0 on success, which is
        // printed as 1.
        Line(name).Add(std::remove(probe::Unescape(args.Word()).c_str()) == 0 ? 1 : 0);
    };
    commands["children"] = [](const char* name, Args& args) {
        // "ignore": the program ignores SIGCHLD, so its children's exit status is never kept.
        const std::string how = args.Word();
        ::signal(SIGCHLD, how == "ignore" ? SIG_IGN : SIG_DFL);
        // The word given is printed, whatever it was. Any word other than "ignore" restores the
        // default handling.
        Line(name).Add(how);
    };
    commands["touch"] = [](const char* name, Args& args) {
        // Mode "w" also empties a file that already exists. The output is 1 whenever the file
        // could be opened.
        std::FILE* file = std::fopen(probe::Unescape(args.Word()).c_str(), "w");
        if (file) std::fclose(file);
        Line(name).Add(file ? 1 : 0);
    };
    commands["waitfor"] = [](const char* name, Args& args) {
        // The path is read before the milliseconds, so the words are "waitfor <path> <ms>". As in
        // waitidle, the final access check reports a file that appears right at the deadline.
        const std::string path = probe::Unescape(args.Word());
        const auto limit =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(args.Number());
        while (::access(path.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Line(name).Add(::access(path.c_str(), F_OK) == 0 ? 1 : 0);
    };
    commands["filesize"] = [](const char* name, Args& args) {
        // A full disk, as the process sees it: no file it writes may grow beyond the bytes given
        // (a write past them fails with EFBIG instead of raising SIGXFSZ); prints the limit.
        const int32_t bytes = args.Number();
        ::signal(SIGXFSZ, SIG_IGN);
        // getrlimit fills the current limits first. Only the soft limit is then changed and the
        // hard limit stays as it was. setrlimit fails, and -1 is printed, if the bytes exceed the
        // hard limit.
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        // Example: filesize 1000 prints 1000. After that, any write that would take a file past
        // 1000 bytes fails.
        Line(name).Add(::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? bytes : -1);
    };
    commands["memory"] = [](const char* name, Args& args) {
        // An exhausted memory, as the process sees it: an allocation that would take its address
        // space beyond its present size and the mebibytes given fails.
        const int32_t mebibytes = args.Number();
        // -1 marks that the page count could not be read. The first number in /proc/self/statm is
        // the total program size in pages.
        long pages = -1;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = -1;
            std::fclose(statm);
        }
        struct rlimit limit {};
        ::getrlimit(RLIMIT_AS, &limit);
        // The limit is the present size in bytes plus the mebibytes shifted into bytes. Example:
        // 5000 pages of 4096 bytes with memory 16 gives 20480000 + 16777216 = 37257216.
        limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                         (static_cast<rlim_t>(mebibytes) << 20);
        // Because && short-circuits, setrlimit is called only when a page count above 0 was read.
        // A failed read or a refused limit prints -1.
        Line(name).Add(pages > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0 ? mebibytes : -1);
    };
    commands["abandon"] = [](const char*, Args&) {
        // _exit does not flush stdio buffers, nor run atexit handlers or static destructors. Lines
        // printed by earlier commands would be lost without this flush. The library is left loaded
        // as the process ends.
        std::fflush(stdout);
        ::_exit(0);
    };
}

// Settings, switches and text functions.
std::map<std::string, Command> Commands() {
    // Every command, the library's and the probe's own, goes into one map keyed by the name typed
    // on the command line. Later assignments to the same key would replace earlier ones.
    std::map<std::string, Command> commands;
    commands["KSSETMAILSERVER"] = TextAndNumber(KSSETMAILSERVER);
    // The getter writes into a 128-byte buffer. CheckOverrun then gets that buffer.
    commands["KSGETMAILSERVER"] = BufferAndNumber(KSGETMAILSERVER, 128);
    commands["KSSETMAILSECURITY"] = [](const char* name, Args& args) {
        const char* account = args.Text();
        const char* password = args.Text();
        const int32_t type = args.Number();
        const int32_t ssl = args.Number();
        Line(name).Add(KSSETMAILSECURITY(account, password, type, ssl));
    };
    // Account and password get 64-byte buffers. Both numbers start at -12345, so the output shows
    // any of them the function did not set.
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
        // Width and height are passed by pointer and printed after the call. The output therefore
        // shows the values as the function left them.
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
    commands["KSMAILTO"] = [](const char* name, Args& args) {
        const char* texts[5];
        for (auto& text : texts) text = args.Text();
        Line(name).Add(KSMAILTO(texts[0], texts[1], texts[2], texts[3], texts[4]));
    };
    commands["KSMAILCLIENT"] = GetText(KSMAILCLIENT);
    commands["KSVIEWMAIL"] = SetText(KSVIEWMAIL);
    commands["KSCLOSEWHENCOMPLETE"] = [](const char* name, Args& args) {
        const int32_t hide = args.Number();
        Line(name).Add(KSCLOSEWHENCOMPLETE(hide));
    };
    commands["chained"] = [](const char* name, Args& args) {
        // Only these four text-to-text functions can be chained. Any other name prints "unknown
        // function".
        const std::map<std::string, const char* (*)(const char*)> functions = {
            {"KSEXTRACTMAILADDR", KSEXTRACTMAILADDR},
            {"KSUTF8TOANSI", KSUTF8TOANSI},
            {"KSANSITOUTF8", KSANSITOUTF8},
            {"KSREADUCODEFILE", KSREADUCODEFILE}};
        const std::string function = args.Text();
        // Both arguments are read before the lookup. Even an unknown name consumes its two words,
        // so the next command is found where expected.
        const char* text = args.Text();
        const auto found = functions.find(function);
        if (found == functions.end()) {
            Line(name).AddText("unknown function");
            return;
        }
        // The pointer returned by the inner call is passed straight to the outer call as its
        // input. This shows how the function behaves when given its own earlier result.
        Line(name).AddText(found->second(found->second(text)));
    };
    AddSendCommands(commands);
    AddMailboxCommands(commands);
    AddOwnCommands(commands);
    return commands;
}

}  // namespace

int main(int argc, char** argv) {
    // The commands run in the order they are named. For example, "KSMAILSTATUS waitidle 500" runs
    // two commands and prints two lines.
    const std::map<std::string, Command> commands = Commands();
    int next = 1;
    while (next < argc) {
        const char* name = argv[next++];
        const auto found = commands.find(name);
        // An unknown name stops the run with exit status 2 and a message on stderr. Commands
        // before it have already run and printed.
        if (found == commands.end()) {
            std::fprintf(stderr, "unknown command %s\n", name);
            return 2;
        }
        // Args starts at next, the word after the command's name. The loop then looks for the next
        // command name at next.
        Args args(argv, argc, next);
        found->second(name, args);
    }
    return 0;
}
