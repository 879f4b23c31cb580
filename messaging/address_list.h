// Address texts as the message's properties hold them, parsed for headers and the envelope.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "messaging/gmime_support.h"
#include "messaging/status.h"

namespace messaging {

struct ParsedAddresses {
    Status status;
    GPtr<InternetAddressList> list;      // every item, for a header (never null on success)
    std::vector<std::string> mailboxes;  // the bare addresses, for the envelope
};

// Parses an ANSI address text: CR and LF become blanks, the text is split with SplitAddressItems
// and each item parsed as an address list (so quoted names with commas survive). An item that
// gives no address, a group ("name: ..."), or an address that could not be sent in an SMTP
// envelope (empty, without a local part, "@" and domain, or holding blanks, controls, angle
// brackets or non-ASCII) makes the whole text fail with "Invalid e-mail address: " and that item.
// An empty text gives an empty list.
ParsedAddresses ParseAddressText(std::string_view ansi_text);

}  // namespace messaging
