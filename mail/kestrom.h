// Kestrom, the mail library: its exported functions.
//
// Every function is exported by its plain upper-case name with C linkage. Integers are int32_t;
// a text argument is a zero-terminated ANSI string that the library only reads, and a null
// pointer counts as an empty text. Every buffer a caller passes belongs to the caller; a getter
// that fills one writes at most its stated capacity, the terminating zero included. A function
// that returns text returns library-owned text that stays valid until the same function is called
// again by any thread: copy it at once.
//
// Most functions return 1 for done and 0 or a negative number for not done; each declaration
// says where it differs. No exception ever leaves one of these functions.
//
// The header is organised by family; each family's functions are defined under the folder named
// in its section heading.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
#define KS_EXTERN_C extern "C"
#else
#define KS_EXTERN_C
#endif

// Marks a definition (and its declaration) as part of the library's exported set; everything else
// in the library is hidden.
#define KS_EXPORT KS_EXTERN_C __attribute__((visibility("default")))

// ---------------------------------------------------------------------------------------------
// Sending family (mail/send/): single mails, status and last error.
// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// Mail-list family (mail/lists/): sending the mails of a mail-list file.
// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// Settings family (mail/settings/): the settings record in memory; stored at unload.
// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// Address, client and text family (mail/text/).
// ---------------------------------------------------------------------------------------------
