// What the kind families share beyond the table's functions (kinds.h). GUI side only.
#pragma once

#include <QString>

#include <string>

#include "framework/window/qt/kinds/kinds.h"
#include "framework/window/qt/window_widget.h"

namespace window::kinds {

// The control's widget as what its kind made it.
template <typename W>
W* As(const WindowControl& control) {
    return static_cast<W*>(control.widget);
}

// A label's text: "&" marks a shortcut and is dropped, "&&" is one "&".
QString LabelText(const std::string& text);
int AsInt(const std::string& text);

}  // namespace window::kinds
