#include "platform/network.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace platform {
namespace {

// The folder of this (the platform) library, with its "/", or nothing.
std::string OwnFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&NetworkIsAlive), &info) == 0 || !info.dli_fname) return {};
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A bare name is looked for beside the platform library first, then where dlopen looks. (The
// search path of the library that calls dlopen is not enough: a sanitizer's dlopen wrapper is
// the caller dlopen sees.)
void* Load(const char* library) {
    if (!std::strchr(library, '/')) {
        const std::string folder = OwnFolder();
        if (!folder.empty()) {
            if (void* handle = dlopen((folder + library).c_str(), RTLD_NOW | RTLD_LOCAL)) {
                return handle;
            }
        }
    }
    return dlopen(library, RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

uint32_t NetworkIsAlive(const char* library) {
    void* handle = Load(library);
    if (!handle) return 0;
    using Query = int32_t (*)(uint32_t*);
    const auto query = reinterpret_cast<Query>(dlsym(handle, "IsNetworkAlive"));
    uint32_t flags = 0;
    if (query) query(&flags);
    dlclose(handle);
    return flags;
}

}  // namespace platform
