/*
 * Keeps the last table error of each thread in one thread_local record. SetError overwrites all of
 * it, ClearError puts it back to code 0 with empty texts and no key, and the readers only copy
 * fields out, so an error set on one thread is never seen by another.
 */
#include "tables/table_errors.h"

namespace tables {

namespace {

struct ThreadError {
    int code = 0;
    std::string file_error;
    std::string file;
    // -1 means that no key is named; ClearError puts it back.
    int duplicate_key = -1;
};

thread_local ThreadError t_error;

}  // namespace

// Codes that are not listed, such as 1, give "Unknown Error"; NoError gives empty text.
std::string_view ErrorTextOf(int code) {
    switch (code) {
    case NoError:
        return "";
    case FileNotFoundErr:
        return "File Not Found";
    case PathNotFoundErr:
        return "Path Not Found";
    case AccessDeniedErr:
        return "Access Denied";
    case RecordNotAvailErr:
        return "Record Not Available";
    case RecordNotFoundErr:
        return "Record Not Found";
    case FileNotOpenErr:
        return "File Not Open";
    case DupKeyErr:
        return "Creates Duplicate Key";
    case BadRecordDeclErr:
        return "Invalid Record Declaration";
    case LogoutFailedErr:
        return "Unable To Log Transaction";
    case FileAlreadyOpenErr:
        return "File Already Open";
    case LogoutActiveErr:
        return "Logout Already Active";
    case NotSupportedErr:
        return "Function Not Supported";
    case FileSystemErr:
        return "File System Error";
    case NoLogoutActiveErr:
        return "No Logout Active";
    default:
        return "Unknown Error";
    }
}

int ErrorCode() {
    return t_error.code;
}
std::string Error() {
    return std::string(ErrorTextOf(t_error.code));
}
std::string FileError() {
    return t_error.file_error;
}
std::string ErrorFile() {
    return t_error.file;
}
int DuplicateKeyIndex() {
    return t_error.duplicate_key;
}

// For FileSystemErr with the storage text "disk I/O error" this gives "File System Error (disk I/O
// error)".
std::string ErrorTextForDisplay() {
    std::string text = Error();
    if (!t_error.file_error.empty()) text += " (" + t_error.file_error + ")";
    return text;
}

void ClearError() {
    t_error.code = 0;
    t_error.file_error.clear();
    t_error.file.clear();
    t_error.duplicate_key = -1;
}

// Every field is replaced, so a key index or storage text left from an earlier error never carries
// over into this one. The strings are copied, so the views only need to live through the call.
void SetError(int code, std::string_view file, std::string_view file_error, int duplicate_key) {
    t_error.code = code;
    t_error.file.assign(file);
    t_error.file_error.assign(file_error);
    t_error.duplicate_key = duplicate_key;
}

}  // namespace tables
