// libsensapi.so: the network query that the mail library loads at run time before it connects to
// a POP3 server. IsNetworkAlive sets *flags to the kinds of connection present (1: a local
// network) when any network interface is up, loopback included, and returns 1; otherwise it sets
// *flags to 0 and returns 0.
#include <ifaddrs.h>
#include <net/if.h>

#include <cstdint>

namespace {
constexpr uint32_t kNetworkAliveLan = 1;
}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t IsNetworkAlive(uint32_t* flags) {
    uint32_t found = 0;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) == 0) {
        for (ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
            if (entry->ifa_flags & IFF_UP) found = kNetworkAliveLan;
        }
        freeifaddrs(interfaces);
    }
    if (flags) *flags = found;
    return found != 0 ? 1 : 0;
}
