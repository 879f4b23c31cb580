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

// Queues one mail and returns at once. `sender` may be written: when it is empty and a default
// sender is set, the default sender (at most 127 characters and a zero) is put into it, so it must
// then point to a 128-byte buffer. Sender and recipient, when not empty, must hold an address.
// -2: an address failed the check (status text set, error box when error display is on), nothing
// queued; 1: queued, and this call started the send worker; 0: queued while a worker was active,
// queued while no worker could be started (it waits for the next send call), or not queued
// because the queue was full (32767 mails) and no worker could be started. A full queue makes
// the call wait until the active worker has taken a mail.
KS_EXPORT int32_t KSSENDMAIL(char* sender, const char* recipient, const char* copy,
                             const char* blind_copy, const char* subject, const char* body,
                             const char* attachments);
// As KSSENDMAIL, after waiting for an active worker to end, and then waiting until the worker
// that took the mail has ended. 1: that worker left "Email Sent Successfully"; -2 as above; 0 for
// any other outcome.
KS_EXPORT int32_t KSSENDMAILWAIT(char* sender, const char* recipient, const char* copy,
                                 const char* blind_copy, const char* subject, const char* body,
                                 const char* attachments);
// The number of queued mails; 1 when none is queued but the worker is still sending; 0 when idle.
KS_EXPORT int32_t KSMAILSTATUS(void);
// The status text (at most 259 characters): while a worker is active it becomes "Email(s) are
// currently being sent"; that text is cleared again once the worker has ended.
KS_EXPORT const char* KSMAILLASTERROR(void);

// ---------------------------------------------------------------------------------------------
// Mail-list family (mail/lists/): sending the mails of a mail-list file.
// ---------------------------------------------------------------------------------------------
// A mail-list file holds records of seven fields (sender, recipient, copy, blind copy, subject,
// body, attachments), written double-quoted, comma-separated, CR LF after each record; line ends
// only separate fields when it is read. Every open of a list is unshared: a list that another
// holds open counts as missing.

// Reads the list at `path` record by record: a record whose non-empty sender or recipient holds
// no address is rejected (status text "Invalid FROM Address: ..." or "Invalid TO Address: ...",
// the recipient named when both fail, a sent-log record when a log is set); every other record is
// queued at once, taking the default sender when it has none and `attachments` when it has no
// attachments of its own. When the queue is full, the call waits until the worker has taken a
// mail. Then the send worker is started unless one is active. 1: this call started a worker;
// 0: a worker was active already, none could be started, or there is no list at `path` (nothing
// queued, status text unchanged); -1: a list is there but cannot be read (held open by another
// program, access refused, not a plain file such as a FIFO or a device): nothing queued, status
// text unchanged, and the sent log (when one is set) names the list: "Could not read mail list: "
// and the path.
KS_EXPORT int32_t KSSENDMAILFROMFILE(const char* path, const char* attachments);
// Creates the file, or empties it, and makes it the current mail-list file: 1. 0 when it cannot
// be opened for writing (the current mail-list file is kept).
KS_EXPORT int32_t KSMAILCREATECSV(const char* path);
// Makes an existing file the current mail-list file without opening it: 1. 0 for a path that
// names no file (a folder, an empty path, "*" or "?" in it, a path ending in ":"); the current
// one is kept.
KS_EXPORT int32_t KSMAILSELECTCSV(const char* path);
// Appends one record of the seven texts, each between double quotes, unescaped, to the current
// mail-list file: 1. 0 when there is none, it no longer exists or it cannot be opened.
KS_EXPORT int32_t KSMAILAPPENDCSV(const char* sender, const char* recipient, const char* copy,
                                  const char* blind_copy, const char* subject, const char* body,
                                  const char* attachments);

// ---------------------------------------------------------------------------------------------
// Settings family (mail/settings/): the settings record in memory; stored at unload.
// ---------------------------------------------------------------------------------------------
// Setters store their values unchanged (no checks beyond those named) and return 1, except the
// four POP3 setters, which return 0. Getters fill caller buffers of the capacity named, or return
// library-owned text. Every function reads or writes its fields in one locked step.

KS_EXPORT int32_t KSSETMAILSERVER(const char* server, int32_t port);
// server: buffer of 128 bytes.
KS_EXPORT int32_t KSGETMAILSERVER(char* server, int32_t* port);
// auth_type: 0 anonymous, 1 basic, 2 NTLM; ssl: non-zero when SSL is required.
KS_EXPORT int32_t KSSETMAILSECURITY(const char* account, const char* password, int32_t auth_type,
                                    int32_t ssl);
// account, password: buffers of 64 bytes each.
KS_EXPORT int32_t KSGETMAILSECURITY(char* account, char* password, int32_t* auth_type,
                                    int32_t* ssl);
KS_EXPORT int32_t KSSETMAILPROXY(const char* proxy, int32_t port);
// proxy: buffer of 128 bytes.
KS_EXPORT int32_t KSGETMAILPROXY(char* proxy, int32_t* port);
// 0, changing nothing, when a non-empty sender or reply-to holds no address; 1 when both are set
// (an empty one clears its field).
KS_EXPORT int32_t KSSETFROMREPLYTO(const char* sender, const char* reply_to);
// sender, reply_to: buffers of 128 bytes each.
KS_EXPORT int32_t KSGETFROMREPLYTO(char* sender, char* reply_to);
KS_EXPORT int32_t KSSETMAILLOG(const char* path);
// path: buffer of 256 bytes.
KS_EXPORT int32_t KSGETMAILLOG(char* path);
// Creates the missing folders along the path first (failures are skipped), then stores the path
// unchanged. An empty folder switches saved copies off.
KS_EXPORT int32_t KSSETSAVEFOLDER(const char* folder);
// folder: buffer of 256 bytes.
KS_EXPORT int32_t KSGETSAVEFOLDER(char* folder);
KS_EXPORT int32_t KSSETCODEPAGE(const char* charset);
// The first 127 characters.
KS_EXPORT const char* KSGETCODEPAGE(void);
KS_EXPORT int32_t KSPOP3SETSERVER(const char* server);
KS_EXPORT int32_t KSPOP3SETUSER(const char* account);
KS_EXPORT int32_t KSPOP3SETPASSWORD(const char* password);
// No folder is created.
KS_EXPORT int32_t KSPOP3SETFOLDER(const char* folder);
// The first 259 characters of each.
KS_EXPORT const char* KSPOP3GETSERVER(void);
KS_EXPORT const char* KSPOP3GETUSER(void);
KS_EXPORT const char* KSPOP3GETPASSWORD(void);
KS_EXPORT const char* KSPOP3GETFOLDER(void);
// Error boxes (stored) and success boxes (this run only); any non-zero value is on.
KS_EXPORT int32_t KSMAILERRORDISPLAY(int32_t on);
KS_EXPORT int32_t KSMAILSUCCESSDISPLAY(int32_t on);
// Arm the receipt request and the high priority of every mail queued from now on, until the
// worker composes a mail that carries them.
KS_EXPORT int32_t KSREQUESTRECEIPT(void);
KS_EXPORT int32_t KSHIGHPRIORITY(void);
// Arms the failure-notice request of the next mail the worker composes.
KS_EXPORT int32_t KSFAILURENOTICE(void);
// The file name of the next saved copy: 0 when stored, -1 for an empty name (nothing changes).
KS_EXPORT int32_t KSMAILSAVENAME(const char* name);
// Accepted and without effect.
KS_EXPORT int32_t KSSETIMAGESIZE(int32_t* width, int32_t* height);

// ---------------------------------------------------------------------------------------------
// Address, client and text family (mail/text/).
// ---------------------------------------------------------------------------------------------

// 1 when the text holds something shaped like an address anywhere in it, else 0.
KS_EXPORT int32_t KSVALIDATEMAILADDR(const char* text);
// The first address in the text (at most 259 characters), or an empty text; never null.
KS_EXPORT const char* KSEXTRACTMAILADDR(const char* text);
// Opens a new message in the user's mail program: "mailto:" with the recipient, "?cc=", "&bcc=",
// "&Subject=" and "&Body=" each followed by its value, every marker present, the values exactly
// as given (no encoding: a "&" in the subject splits it for the mail program), cut at 32768
// characters, handed to the desktop's opener (xdg-open) as one argument. Greater than 32 when the
// opener started it; 31 when there is no opener; 2 when it failed. Waits at most about 5 s.
KS_EXPORT int32_t KSMAILTO(const char* to, const char* cc, const char* bcc, const char* subject,
                           const char* body);
// The name of the default mail program: the default value of "SOFTWARE\Clients\Mail" of the
// current user in the registry store (the key is created when missing), at most 259 characters.
// Null when the key has no default value, or one of 260 characters or more.
KS_EXPORT const char* KSMAILCLIENT(void);
// Opens the file (its first 259 characters) with the program the desktop gives it: 1 when the
// opener started it, 0 when not (a missing file, no opener, the opener failed).
KS_EXPORT int32_t KSVIEWMAIL(const char* file);
// The ANSI form of a UTF-8 text, at most 32767 bytes; never null.
KS_EXPORT const char* KSUTF8TOANSI(const char* text);
// The UTF-8 form of an ANSI text, at most 32767 bytes (a last character may be cut); never null.
KS_EXPORT const char* KSANSITOUTF8(const char* text);
// A little-endian UTF-16 file as ANSI text, at most 65535 bytes, up to its first zero character.
// Null when the path names no existing file; an empty text when the file cannot be opened
// (another holds it open) or is empty.
KS_EXPORT const char* KSREADUCODEFILE(const char* path);

// ---------------------------------------------------------------------------------------------
// Close-when-complete (mail/send/).
// ---------------------------------------------------------------------------------------------

// Watches the calling thread's active window (the topmost window of the window layer open on that
// thread) and starts a watcher thread that hides it when `hide` is not 0, waits until
// KSMAILSTATUS is 0 (polled at once, then every second), asks the window to close and waits at
// most 500 ms for it to go. A window still there then (it refused the close, or its thread is
// busy) has its process ended at once with exit code 0: settings changed since the library was
// loaded are not stored. Each call replaces the watched window of every running watcher. A
// thread without a window (or a process without the window layer) starts a watcher that ends at
// once. Always 1.
KS_EXPORT int32_t KSCLOSEWHENCOMPLETE(int32_t hide);

// ---------------------------------------------------------------------------------------------
// Mailbox family (mail/mailbox/): one POP3 session per process and one loaded message.
// POP3 here is plain TCP (no TLS). Call these from one thread at a time. They report by their
// result only: no status text, no message box. Every call ends in bounded time: the connection
// attempt, the greeting and each command's status line within 10 s as a whole; the lines of a
// header or message while they keep coming at 1 KiB a second or more, never pausing 10 s. A
// message may bring at most twice its size from KSPOP3SIZE on the same connection (and 256 MiB
// in any case). A server that has closed the connection ends the session, and so does a reply
// that was not read to its end (a time-out, a reply beyond its bound, the server sent more than
// its reply, an allocation failed): the rest of it would be taken for the answer to the next
// command, so the call that found it fails, later calls answer -1 (no session) and a new connect
// can follow.
// ---------------------------------------------------------------------------------------------

// Opens the session and logs in. Empty arguments take the stored POP3Server, POP3User and
// POP3Password, the user and password then the SMTP account's. The server is a host or
// "host:port"; without a port number (or with 0) the "pop3" service's port (110) is used.
// 0: open; -1: no server, user or password, or no network; -2: a session is open already (it is
// left as it is); -3: the host cannot be resolved, the port is beyond 65535, or the connection
// cannot be made within 10 s; -4: the greeting is not "+OK", or USER is answered with neither
// "+OK" nor "-ERR"; -5: USER failed; -6: PASS failed or was not accepted.
KS_EXPORT int32_t KSPOP3CONNECT(const char* server, const char* user, const char* password);
// Sends QUIT (the server then removes the messages marked for deletion) and closes the session
// whatever the answer, so a new connect can follow. 0: QUIT accepted; -1: no session; -2: QUIT
// failed (no answer within 10 s, "-ERR", the connection broke); -3: not accepted.
KS_EXPORT int32_t KSPOP3DISCONNECT(void);
// Marks message `number` for deletion. 0: marked; -1: no session; -2: failed; -3: not accepted.
KS_EXPORT int32_t KSPOP3DELETE(int32_t number);
// The number of messages (from STAT). -1: no session or STAT failed; -2: not accepted.
KS_EXPORT int32_t KSPOP3COUNT(void);
// The size of message `number` as the server states it (from LIST). -1: no session; -2: failed;
// -3: not accepted.
KS_EXPORT int32_t KSPOP3SIZE(int32_t number);
// Loads the header block of message `number` (TOP n 0) as the header lines: the number of lines,
// its closing empty line included (at most 32767 are kept). -1: no session; -2: TOP failed;
// -3: not accepted, or the reply broke off or passed its bound (the lines received so far stay
// loaded).
KS_EXPORT int32_t KSPOP3LOADHEADER(int32_t number);
// Loads the whole of message `number` (RETR n) as the message lines, with its MIME boundaries and
// part starts; the header lines stay as they are. 0: loaded; -1: no session; -2: RETR failed;
// -3: not accepted; -4: the reply broke off or passed its bound (the lines received so far stay
// loaded).
KS_EXPORT int32_t KSPOP3LOADEMAIL(int32_t number);
// A field of the loaded header lines: the rest of the first line that begins with the field name
// and its colon (any letter case), the blank after the colon included, with an encoded word at
// its start decoded, at most 259 characters up to a zero byte. Null when there is no header, no
// such line, or the value is empty.
KS_EXPORT const char* KSPOP3GETDATE(void);
KS_EXPORT const char* KSPOP3GETFROM(void);
KS_EXPORT const char* KSPOP3GETSUBJECT(void);
KS_EXPORT const char* KSPOP3GETRETURNPATH(void);
KS_EXPORT const char* KSPOP3GETMESSAGEID(void);

// The body of the loaded message (from KSPOP3LOADEMAIL or KSMAILIMPORT). With MIME parts: the first
// part whose first header line is "Content-Type: text/plain" (or text/html, any letter case) and
// which is not base64, up to its next delimiter; without parts: every line after the first empty
// line that follows the first such line. Each line is taken as quoted-printable ("=XX" escapes,
// "=" at the end joins the next line, else CR LF), "&nbsp" and "&amp" are replaced, and a part
// that says "UTF-8" on that first line is converted from UTF-8 to ANSI first. At most 32767
// characters, in the library's own buffer (one per getter), valid until the getter's next call;
// an empty text (never null) when there is none.
KS_EXPORT const char* KSPOP3GETPLAINTEXT(void);
KS_EXPORT const char* KSPOP3GETHTMLTEXT(void);
// 1 when the loaded message declares such a body (even one the getter cannot decode), else 0.
KS_EXPORT int32_t KSPOP3HAVEPLAINTEXT(void);
KS_EXPORT int32_t KSPOP3HAVEHTMLTEXT(void);

// Attachments: parts whose Content-Type line, or the line right after it, holds " name=" (a blank
// before "name="; a filename parameter does not count). Finds them and keeps their names; the
// number of names.
KS_EXPORT int32_t KSPOP3HAVEATTACHMENTS(void);
// Name `number` (from 1) as KSPOP3HAVEATTACHMENTS found it, quotes removed, at most 259
// characters; null outside 1..count.
KS_EXPORT const char* KSPOP3ATTACHMENTNAME(int32_t number);
// Saves the parts of exactly this name (letter case counts), or every named part, into the POP3
// folder (KSPOP3SETFOLDER), replacing files of the same name; the number of files written. The
// file name is the attachment's name with "/" and "\" replaced by "_" and leading dots by "_", so
// a file is never written outside the folder. A missing folder, a file held by another program, an
// empty body or a name that cannot be a file name writes nothing, without a message.
KS_EXPORT int32_t KSPOP3SAVEATTACHMENT(const char* name);
KS_EXPORT int32_t KSPOP3SAVEATTACHMENTS(void);

// Message files: the loaded message lines, each ended by CR LF, no conversion.
// 0: written; -1: empty path or nothing loaded (no file touched); -2: the file cannot be created,
// opened without sharing, or written in full.
KS_EXPORT int32_t KSMAILEXPORT(const char* path);
// Loads the lines of a message file before its first empty line as the header lines; the rest of
// the loaded message stays. A line ends at CR (CR LF counts as one end; a lone LF does not end a
// line); a Ctrl-Z ends the file. 0: loaded; -1: empty path; -2: the file cannot be opened;
// -3: it holds no line. A failure changes nothing.
KS_EXPORT int32_t KSMAILIMPORTHEADER(const char* path);
// Loads a whole message file: the message lines, the header lines as above, and every line that
// begins with "--" as a part start; the attachment names are emptied. Results as above.
KS_EXPORT int32_t KSMAILIMPORT(const char* path);
