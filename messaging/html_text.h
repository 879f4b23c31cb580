// The plain-text rendering of an HTML body, for the text alternative of an HTML message.
//
// Pure: UTF-8 in, UTF-8 out with LF line ends. Tags are dropped; <br> and the ends of block
// elements (paragraphs, headings, list items, table rows, ...) break lines; runs of white space
// collapse to one blank; <head>, <script>, <style> and comments are left out; character references
// (&amp;, &#233;, &#xE9; and the common named ones) are decoded. Unknown references stay as
// written.
#pragma once

#include <string>
#include <string_view>

namespace messaging {

std::string HtmlToText(std::string_view html);

}  // namespace messaging
