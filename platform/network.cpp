#include "platform/network.h"

#include <dlfcn.h>

namespace platform {

uint32_t NetworkIsAlive(const char* library) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return 0;
    using Query = int32_t (*)(uint32_t*);
    const auto query = reinterpret_cast<Query>(dlsym(handle, "IsNetworkAlive"));
    uint32_t flags = 0;
    if (query) query(&flags);
    dlclose(handle);
    return flags;
}

}  // namespace platform
