// A program that loads the mail library at run time and unloads it again, as a plug-in host
// would:
//
//   kestrom_unload_probe <path of libkestrom.so> <SMTP server> [send|watch]
//
// It dlopens the library (its entry loads the settings), sets the SMTP server (with "send": and
// sends one mail through it, waiting until the library reports it dealt with; with "watch": and
// calls KSCLOSEWHENCOMPLETE, which starts a close watcher), dlcloses it, and
// then, while this program still runs, looks at what the unload left; then it loads the library
// a second time and reads the server back. One line each:
//   mapped_while_open=<1|0>      the library is in this process's memory map
//   mapped_after_close=<1|0>
//   stored_after_close=<data>    the store's RemoteServer value (its text), or "none"
//   server_after_reload=<text>   what KSGETMAILSERVER gives once the library is loaded again
// Exit status 2 when the library or a function cannot be found.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/registry.h"

namespace {

bool Mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(library) != std::string::npos) return true;
    }
    return false;
}

std::string StoredServer() {
    const auto key = platform::registry::OpenKey(platform::registry::Root::CurrentUser,
                                                 "SOFTWARE\\Ombrisoft\\Kestrom");
    if (!key) return "none";
    char data[260] = {};
    uint32_t size = sizeof data - 1;
    if (key->QueryValue("RemoteServer", nullptr, data, &size) != platform::registry::ERROR_SUCCESS)
        return "none";
    return std::string(data, strnlen(data, size));
}

template <typename Function>
Function Find(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) return 2;
    const bool send = argc == 4 && std::string(argv[3]) == "send";
    const bool watch = argc == 4 && std::string(argv[3]) == "watch";
    const std::string path = argv[1];

    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return 2;
    auto set_server = Find<int32_t (*)(const char*, int32_t)>(library, "KSSETMAILSERVER");
    if (!set_server) return 2;
    set_server(argv[2], 587);
    if (send) {
        auto send_mail = Find<int32_t (*)(char*, const char*, const char*, const char*, const char*,
                                          const char*, const char*)>(library, "KSSENDMAIL");
        auto status = Find<int32_t (*)()>(library, "KSMAILSTATUS");
        if (!send_mail || !status) return 2;
        char sender[128] = "probe@example.org";
        send_mail(sender, "to@example.org", "", "", "unload", "body", "");
        while (status() != 0) usleep(10000);
    }
    if (watch) {
        auto close_when_complete = Find<int32_t (*)(int32_t)>(library, "KSCLOSEWHENCOMPLETE");
        if (!close_when_complete) return 2;
        close_when_complete(0);
    }
    std::printf("mapped_while_open=%d\n", Mapped(path) ? 1 : 0);
    dlclose(library);
    std::printf("mapped_after_close=%d\n", Mapped(path) ? 1 : 0);
    std::printf("stored_after_close=%s\n", StoredServer().c_str());

    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return 2;
    auto get_server = Find<int32_t (*)(char*, int32_t*)>(library, "KSGETMAILSERVER");
    if (!get_server) return 2;
    char server[128] = {};
    int32_t port = 0;
    get_server(server, &port);
    std::printf("server_after_reload=%s:%d\n", server, port);
    dlclose(library);
    return 0;
}
