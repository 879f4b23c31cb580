// A body part of a message: an embedded picture (related part) or an attachment.
//
// Its content is read when the part is added, so later changes to the source do not alter a
// message already composed. Fields: "urn:schemas:mailheader:content-id" (text, committed with
// Update) names the part for "cid:" references; the part of a related source starts with the
// reference name given when it was added, in angle brackets.
#pragma once

#include <string>
#include <string_view>

#include "messaging/fields.h"

namespace messaging {

inline constexpr char kContentIdField[] = "urn:schemas:mailheader:content-id";

class BodyPart {
public:
    BodyPart(std::string content_type, std::string file_name, std::string content);

    Fields& GetFields() { return fields_; }
    const Fields& GetFields() const { return fields_; }

    const std::string& ContentType() const { return content_type_; }
    // The file name the part carries (ANSI), empty for none.
    const std::string& FileName() const { return file_name_; }
    const std::string& Content() const { return content_; }
    // The committed Content-ID text (ANSI, usually "<name>"), empty when none.
    std::string ContentId() const;

private:
    Fields fields_;
    std::string content_type_;
    std::string file_name_;
    std::string content_;
};

}  // namespace messaging
