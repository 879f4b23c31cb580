// ERRORCLASS: the framework's error handler and its standard message table.
//
// Every message has a number, a title, a text and a kind. THROW(n) fills the placeholders of
// message n and shows it through the platform's message boxes (platform/message_box.h), "|" in
// the text becoming a line break:
//   %File       the table's name (SETFILE, set by the file managers)
//   %Field      a field name (SETFIELD)
//   %Key        a key's description (SETKEY)
//   %Message    free text (THROWMESSAGE)
//   %ErrorText  the calling thread's last table error, its text and the storage's own text
//   %ErrorCode  that error's number
//   %Procedure  the registered procedure name (SETPROCEDURENAME)
// Kinds and what THROW returns:
//   notice    OK box with the exclamation icon; returns Level::Notify
//   question  Yes/No box, No the default; Yes returns Level::Benign, No Level::Cancel
//   fatal     OK box with the stop icon, then the program ends (std::_Exit(3)) unless a test
//             replaced the fatal action, in which case THROW returns Level::Fatal
//
// One handler serves all threads of a program. The values above live in the calling thread's
// error status (ERRORSTATUSCLASS), so threads never see or overwrite each other's values; the
// message table is set up by INIT before threads start and is only read afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/errors/levels.h"

// Numbers of the standard messages.
namespace Msg {
inline constexpr int RetrievalError = 1;
inline constexpr int AccessDenied = 2;
inline constexpr int OpenFailed = 3;
inline constexpr int DuplicateKey = 5;
inline constexpr int InsertFailed = 6;
inline constexpr int ConfirmDelete = 11;
inline constexpr int CreateFailed = 12;
inline constexpr int FieldNotInList = 17;
inline constexpr int FieldOutOfRange = 20;
inline constexpr int InsertIllegal = 23;
inline constexpr int LogoutFailed = 24;
inline constexpr int ProcessNoRecords = 25;
inline constexpr int PutFailed = 28;
inline constexpr int AutoIncFailed = 35;
inline constexpr int DeleteFailed = 36;
inline constexpr int UpdateIllegal = 41;
}  // namespace Msg

enum class MessageKind : uint8_t { Notice, Question, Fatal };

struct ErrorMessage {
    int id;
    std::string title;
    std::string text;
    MessageKind kind;
};

// The standard table, in number order.
const std::vector<ErrorMessage>& StandardMessages();

// A thread's error values: GLOBALERRORSTATUS of the thread, unless the thread gave the handler
// another one through INIT.
class ERRORSTATUSCLASS {
public:
    static ERRORSTATUSCLASS& ForThisThread();

    std::string procedure_name;
    std::string file;
    std::string field;
    std::string key;
    std::string message;
    int last_id = 0;
};

class ERRORCLASS {
public:
    ERRORCLASS();

    // Loads the standard message table. The form with a status makes that status the calling
    // thread's.
    void INIT();
    void INIT(ERRORSTATUSCLASS& status);
    void KILL();

    // Adds messages, replacing those with the same numbers.
    void ADDERRORS(std::span<const ErrorMessage> messages);
    const ErrorMessage* FIND(int id) const;

    void SETPROCEDURENAME(std::string_view name = {});
    std::string GETPROCEDURENAME() const;
    void SETFILE(std::string_view file);
    void SETFIELD(std::string_view field);
    void SETKEY(std::string_view key);
    void SETMESSAGE(std::string_view message);

    int THROW(int id);
    int THROWMESSAGE(int id, std::string_view message);
    // The text of message id with its placeholders filled from the calling thread's values.
    std::string SUBSSTRING(int id) const;
    int GETLASTID() const;

    // For tests: what happens after a fatal message was shown (default: end the program).
    void SetFatalAction(std::function<void()> action);

private:
    ERRORSTATUSCLASS& Status() const;

    std::map<int, ErrorMessage> messages_;
    std::function<void()> fatal_action_;
};

// The program's one error handler and each thread's error status.
extern ERRORCLASS GLOBALERRORS;
extern thread_local ERRORSTATUSCLASS GLOBALERRORSTATUS;
