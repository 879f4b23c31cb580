// The standard message table of the error handler.
#include "framework/errors/error_class.h"

// Returns one table, built on the first call and kept for the rest of the program. Being a
// function-local static, it is built when first needed, so the global handler's constructor can
// read it whatever order the program's globals start in.
const std::vector<ErrorMessage>& StandardMessages() {
    using K = MessageKind;
    // The kinds decide what THROW returns. Three entries are questions, whose Yes returns
    // Level::Benign. Only the creation error is fatal, and by default it ends the program.
    // Placeholders are filled per thread by SUBSSTRING, and a '|' in a text, as in the
    // auto-increment message, becomes a line break.
    static const std::vector<ErrorMessage> table = {
        {Msg::RetrievalError, "Record Retrieval Error",
         "Error: (%ErrorText) attempting to access a record from the %File file.  Returning to "
         "previous window.",
         K::Notice},
        {Msg::AccessDenied, "Access Denied",
         "Could not get write access to %File so trying read-only.", K::Notice},
        {Msg::OpenFailed, "File Access Error",
         "Error: (%ErrorText) attempting to open the %File file.", K::Notice},
        {Msg::DuplicateKey, "Duplicate Key Error",
         "Adding this record creates a duplicate entry for the key: %Key", K::Notice},
        {Msg::InsertFailed, "Record Insert Error",
         "An error (%ErrorText) was experienced when adding a record to the %File file.",
         K::Notice},
        {Msg::ConfirmDelete, "Confirm Delete",
         "Are you sure you want to delete the highlighted record?", K::Question},
        {Msg::CreateFailed, "File Creation Error", "Error: (%ErrorText) creating %File.", K::Fatal},
        {Msg::FieldNotInList, "Value Error", "The value of %Field must be in the list : %Message.",
         K::Notice},
        {Msg::FieldOutOfRange, "Range Error", "The value of %Field must be higher than %Message.",
         K::Notice},
        {Msg::InsertIllegal, "Invalid Request", "This form cannot be used to insert a record",
         K::Notice},
        {Msg::LogoutFailed, "Transaction cancelled",
         "Error: (%ErrorText) attempting to frame the transaction on %File.", K::Notice},
        {Msg::ProcessNoRecords, "No Records", "There are no records available to process.",
         K::Notice},
        {Msg::PutFailed, "Record was not updated",
         "An error (%ErrorText) was experienced when making changes to the %File file.", K::Notice},
        {Msg::AutoIncFailed, "Auto Increment Error",
         "Attempts to automatically number this record have failed.|File: %File|Key: %Key|Error: "
         "%ErrorText.|Try Again?",
         K::Question},
        {Msg::DeleteFailed, "Record Delete Error",
         "An error was experienced deleting this record. Do you want to try to delete it again?",
         K::Question},
        {Msg::UpdateIllegal, "Invalid Request", "This form cannot be used to update a record",
         K::Notice},
    };
    // Callers may keep the reference, since the table is never changed or freed.
    return table;
}
