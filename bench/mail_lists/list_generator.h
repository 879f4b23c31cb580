// Writes mail-list files for the benchmarks: quoted records as the invoicing application writes
// them, with a body of a few hundred bytes to a few kilobytes holding line breaks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kestrom::bench {

// Appends records to `path` (created or emptied) until it holds at least `min_bytes` or
// `max_records` records, whichever comes first. After each record come `rejected_after_each`
// records whose recipient holds no address (not counted). Returns the number of records written.
inline std::uint64_t WriteMailList(const std::string& path, std::uint64_t min_bytes,
                                   std::uint64_t max_records, int rejected_after_each = 0) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return 0;
    std::string paragraph =
        "Dear customer,\r\n\r\nplease find attached invoice as agreed. Payment is due within 14 "
        "days of the invoice date. For questions, reply to this message.\r\n";
    std::uint64_t bytes = 0;
    std::uint64_t records = 0;
    std::uint32_t state = 12345;
    std::string record;
    while (bytes < min_bytes && records < max_records) {
        state = state * 1103515245u + 12345u;
        record.clear();
        record +=
            "\"billing@example.com\",\"customer" + std::to_string(records) + "@example.org\",";
        record += (state & 4) ? "\"accounts@example.org\"," : "\"\",";
        record += "\"\",\"Invoice " + std::to_string(100000 + records) + "\",\"";
        const int paragraphs = 1 + static_cast<int>((state >> 8) % 12);
        for (int i = 0; i < paragraphs; ++i) record += paragraph;
        record += "\",\"/srv/invoices/inv" + std::to_string(100000 + records) + ".pdf\"\r\n";
        for (int i = 0; i < rejected_after_each; ++i) {
            record += "\"billing@example.com\",\"no address\",\"\",\"\",\"Rejected\",\"";
            for (int p = 0; p < 12; ++p) record += paragraph;
            record += "\",\"\"\r\n";
        }
        std::fwrite(record.data(), 1, record.size(), out);
        bytes += record.size();
        ++records;
    }
    std::fclose(out);
    return records;
}

}  // namespace kestrom::bench
