// Errors of the table drivers, kept per thread as the runtime does: every driver operation
// sets the calling thread's error (0 when it succeeded), and the error handler reads it back
// for %ErrorText.
#pragma once

#include <string>
#include <string_view>

namespace tables {

enum ErrorCodes : int {
    NoError = 0,
    FileNotFoundErr = 2,
    PathNotFoundErr = 3,
    AccessDeniedErr = 5,  // refused by a lock held elsewhere (after the recover time) or by rights
    RecordNotAvailErr = 33,  // end of a sequence, or no current record for PUT / DELETE
    RecordNotFoundErr = 35,  // GET found no record with that key value or position
    FileNotOpenErr = 37,
    DupKeyErr = 40,         // a unique key already holds the value
    BadRecordDeclErr = 47,  // the file holds a table of another layout
    LogoutFailedErr = 48,   // a transaction could not be framed
    FileAlreadyOpenErr = 52,
    LogoutActiveErr = 56,
    NotSupportedErr = 80,
    FileSystemErr = 90,  // the storage reported an error; FileError() gives its text
    NoLogoutActiveErr = 91,
};

// Standard text of an error code ("Access Denied").
std::string_view ErrorTextOf(int code);

// The calling thread's last error.
int ErrorCode();
std::string Error();      // the standard text of ErrorCode()
std::string FileError();  // the storage's own text, when it gave one
std::string ErrorFile();  // name of the table the error concerns
int DuplicateKeyIndex();  // after DupKeyErr: which key of ErrorFile() holds the value, or -1

// What the error handler shows for %ErrorText: the standard text, and the storage's own text
// in brackets when there is one.
std::string ErrorTextForDisplay();

// Used by the drivers.
void ClearError();
void SetError(int code, std::string_view file, std::string_view file_error = {},
              int duplicate_key = -1);

}  // namespace tables
