// Every record a MailListFile reads from where it stands, each with its seven fields, for
// comparing a list file with the records expected of it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "mail/lists/mail_list_file.h"
#include "tests/mail/lists/mail_list_reference.h"

namespace kestrom::testing {

inline std::vector<MailListFields> ReadAllRecords(MailListFile& file) {
    std::vector<MailListFields> records;
    while (file.ReadRecord()) {
        MailListFields record;
        for (std::size_t f = 0; f < kMailListFieldCount; ++f)
            record[f] = std::string(file.Field(static_cast<MailListField>(f)));
        records.push_back(record);
    }
    return records;
}

}  // namespace kestrom::testing
