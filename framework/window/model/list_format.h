// A list control's column format, for example
//   64R(2)|M~Customer #~C(0)@n-14@80L(2)|M~Company~@s65@
// one column after the other: the width in dialog units, the data's alignment (L, R, C or D) with
// an optional indent in brackets, then any of "|" (a right border) and "M" (resizable), the
// heading between "~" with its own optional alignment, and last the picture between "@".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace window {

struct ListColumn {
    int width = 0;
    char align = 'L';
    int indent = 0;
    bool right_border = false;
    bool resizable = false;
    std::string heading;
    char heading_align = 'L';
    std::string picture;
};

[[nodiscard]] std::optional<std::vector<ListColumn>> ParseListFormat(std::string_view format);

}  // namespace window
