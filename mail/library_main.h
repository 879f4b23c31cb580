// The library entry: LibraryMain runs at process attach (from the library's ELF constructor, when
// the program that links the library starts or dlopen loads it) and at process detach (from its
// ELF destructor, at exit or dlclose). Thread attach and detach are never raised here.
//
//   attach: LibraryLock exists already (it is constant-initialised); load MailSettings from the
//           registry; empty SendQueue, StatusText, the worker mark and handle; empty the loaded
//           message of the mailbox reader.
//   detach: save MailSettings (a copy taken under LibraryLock, written outside it); close an open
//           POP3 session; drop the mails still queued (the queue is never stored) and free the
//           shared state unless a worker still runs. The lock itself is never destroyed, so a
//           thread still running at exit cannot trip over it.
//
// LibraryMain returns 1 for every reason code, starts no thread and waits for none.
#pragma once

#include <cstdint>

namespace kestrom {

inline constexpr uint32_t DLL_PROCESS_DETACH = 0;
inline constexpr uint32_t DLL_PROCESS_ATTACH = 1;
inline constexpr uint32_t DLL_THREAD_ATTACH = 2;
inline constexpr uint32_t DLL_THREAD_DETACH = 3;

int32_t LibraryMain(void* instance, uint32_t reason, void* reserved);

}  // namespace kestrom
