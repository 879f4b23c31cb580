/*
 * Builds a body part whose fields are checked by CheckBodyPartField, and reads its Content-ID from
 * the committed fields only, giving empty text when none is committed.
 */
#include "messaging/body_part.h"

#include "messaging/message_fields.h"

namespace messaging {

BodyPart::BodyPart(std::string content_type, std::string file_name, std::string content)
    : fields_(CheckBodyPartField),
      content_type_(std::move(content_type)),
      file_name_(std::move(file_name)),
      content_(std::move(content)) {}

std::string BodyPart::ContentId() const {
    return TextItem(fields_, kContentIdField);
}

}  // namespace messaging
