/*
 * Builds the texts of the boxes that report how a customer import or trial import ended, from the
 * stop reason or the run's counts. Each text has two lines: the cause, then what happened to the
 * customers.
 */
#include "import/run_messages.h"

namespace loadmere {

std::string StopMessage(ImportStop stop, const std::string& reason, bool trial) {
    std::string text;
    switch (stop) {
    case ImportStop::None:
        return {};
    case ImportStop::CustomerTable:
        text = "The customer table " + std::string(kCustomerFile) +
               " could not be opened for adding customers";
        break;
    case ImportStop::ImportFile:
        text = std::string(kImportFile) + " could not be copied to " + kWorkingCopy;
        break;
    case ImportStop::WorkingCopy:
        text = "The working copy " + std::string(kWorkingCopy) + " could not be opened";
        break;
    case ImportStop::Backup:
        text = "The backup " + std::string(kCustomerBackup) + " of the customer table " +
               kCustomerFile + " could not be made";
        break;
    }
    // A non-empty reason goes in parentheses before the period, e.g. "... could not be opened
    // (access refused).|No customer was imported."
    if (!reason.empty()) text += " (" + reason + ")";
    text += trial ? ".|The sample was not changed." : ".|No customer was imported.";
    return text;
}

std::string NotAddedMessage(const ImportResult& result) {
    // Empty for a stopped run, and for one that added every line.
    if (result.stop != ImportStop::None || result.not_added <= 0) return {};
    // For not_added 2 and count 10 this reads "2 of the 10 lines of ..."; the singular "line" is
    // used only when count is 1.
    std::string text = std::to_string(result.not_added) + " of the " +
                       std::to_string(result.count) + (result.count == 1 ? " line" : " lines") +
                       " of " + kImportFile + " could not be added to the customer table " +
                       kCustomerFile;
    if (!result.add_error.empty()) text += " (" + result.add_error + ")";
    text += ".|";
    if (result.added == 0) {
        text += "No customer was imported.";
    } else if (result.added == 1) {
        text += "1 customer was imported.";
    } else {
        text += std::to_string(result.added) + " customers were imported.";
    }
    return text;
}

}  // namespace loadmere
