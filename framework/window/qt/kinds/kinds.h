// The functions of the control kinds, by family, as the kind table (control_kinds.cpp) names them,
// and the shared ones it names. GUI side only: included by the table and the kind families. The
// families' own helpers are in kind_support.h.
//
//   kind_support.cpp  captions, labels and titles; values through a control's picture
//   text_kinds.cpp    Prompt, String, Entry, Text, Spin
//   choice_kinds.cpp  Button, Group, Option, Radio, Check, DropList
//   list_kind.cpp     List (and the list-only calls of control_kinds.h)
//   frame_kinds.cpp   Sheet, Tab, Panel, Box, Progress, MenuBar, Menu, Item, Separator, Toolbar
#pragma once

#include <optional>
#include <string>

#include "framework/window/model/picture.h"
#include "framework/window/model/window_definition.h"

class QWidget;

namespace window {

class WindowWidget;
struct WindowControl;

namespace kinds {

// ---- Shared by several kinds (kind_support.cpp) -----------------------------------------------

std::string FormatWithPicture(const ControlDef& def, const Value& value);
std::string PlainText(const ControlDef&, const Value& value);
std::optional<Value> ParseWithPicture(const ControlDef& def, const std::string& held);
std::optional<Value> ParseNumber(const ControlDef&, const std::string& held);
std::optional<Value> ParseText(const ControlDef&, const std::string& held);
// Buttons, radios and check boxes: their caption.
void SetButtonText(WindowWidget&, WindowControl& control, const std::string& text);
std::string ButtonText(WindowWidget&, WindowControl& control);
// Labels: prompts and strings.
void SetLabelText(WindowWidget&, WindowControl& control, const std::string& text);
std::string LabelOf(WindowWidget&, WindowControl& control);
// Groups and options: their title.
void SetGroupTitle(WindowWidget&, WindowControl& control, const std::string& text);
std::string GroupTitle(WindowWidget&, WindowControl& control);
// Menus and items: their action's text.
void SetActionText(WindowWidget&, WindowControl& control, const std::string& text);
std::string ActionText(WindowWidget&, WindowControl& control);

// ---- Text kinds (text_kinds.cpp) --------------------------------------------------------------

void BuildPrompt(WindowWidget&, WindowControl& control, QWidget* host);
void PromptNames(WindowControl& control, QWidget* next);
void BuildString(WindowWidget&, WindowControl& control, QWidget* host);
void PutString(WindowWidget&, WindowControl& control, const std::string& text);
void BuildEntry(WindowWidget& window, WindowControl& control, QWidget* host);
void PutEntry(WindowWidget&, WindowControl& control, const std::string& text);
std::string ReadEntry(WindowWidget&, WindowControl& control);
void EntryReadOnly(WindowControl& control, bool read_only);
bool EnterEntry(WindowWidget&, WindowControl& control, const std::string& text);
void BuildText(WindowWidget& window, WindowControl& control, QWidget* host);
void PutText(WindowWidget&, WindowControl& control, const std::string& text);
std::string ReadText(WindowWidget&, WindowControl& control);
void TextReadOnly(WindowControl& control, bool read_only);
bool EnterText(WindowWidget&, WindowControl& control, const std::string& text);
void BuildSpin(WindowWidget& window, WindowControl& control, QWidget* host);
std::string FormatSpin(const ControlDef&, const Value& value);
void PutSpin(WindowWidget&, WindowControl& control, const std::string& text);
std::string ReadSpin(WindowWidget&, WindowControl& control);
std::string SpinText(WindowWidget&, WindowControl& control);
void SpinReadOnly(WindowControl& control, bool read_only);
bool EnterSpin(WindowWidget&, WindowControl& control, const std::string& text);

// ---- Choice kinds (choice_kinds.cpp) ----------------------------------------------------------

void BuildButton(WindowWidget& window, WindowControl& control, QWidget* host);
void BuildGroup(WindowWidget&, WindowControl& control, QWidget* host);
void BuildOption(WindowWidget& window, WindowControl& control, QWidget* host);
void PutOption(WindowWidget& window, WindowControl& control, const std::string& text);
std::string ReadOption(WindowWidget& window, WindowControl& control);
bool EnterOption(WindowWidget& window, WindowControl& control, const std::string& text);
void BuildRadio(WindowWidget& window, WindowControl& control, QWidget* host);
void BuildCheck(WindowWidget& window, WindowControl& control, QWidget* host);
void PutCheck(WindowWidget&, WindowControl& control, const std::string& text);
std::string ReadCheck(WindowWidget&, WindowControl& control);
bool EnterCheck(WindowWidget&, WindowControl& control, const std::string& text);
void BuildDropList(WindowWidget& window, WindowControl& control, QWidget* host);
void PutDropList(WindowWidget&, WindowControl& control, const std::string& text);
std::string ReadDropList(WindowWidget&, WindowControl& control);
bool EnterDropList(WindowWidget&, WindowControl& control, const std::string& text);

// ---- The list (list_kind.cpp) -----------------------------------------------------------------

void BuildList(WindowWidget& window, WindowControl& control, QWidget* host);
bool EnterList(WindowWidget&, WindowControl& control, const std::string& text);
std::string ReadList(WindowWidget&, WindowControl& control);

// ---- Frame kinds (frame_kinds.cpp) ------------------------------------------------------------

void BuildSheet(WindowWidget& window, WindowControl& control, QWidget* host);
void PutSheet(WindowWidget&, WindowControl& control, const std::string& text);
std::string ReadSheet(WindowWidget&, WindowControl& control);
bool EnterSheet(WindowWidget&, WindowControl& control, const std::string& text);
void BuildTab(WindowWidget& window, WindowControl& control, QWidget*);
void SetTabText(WindowWidget& window, WindowControl& control, const std::string& text);
std::string TabText(WindowWidget& window, WindowControl& control);
bool TabShowsChildren(WindowWidget& window, const WindowControl& control);
void BuildPanel(WindowWidget&, WindowControl& control, QWidget* host);
void BuildBox(WindowWidget&, WindowControl& control, QWidget* host);
void BuildProgress(WindowWidget&, WindowControl& control, QWidget* host);
void PutProgress(WindowWidget&, WindowControl& control, const std::string& text);
std::string ReadProgress(WindowWidget&, WindowControl& control);
void FrameMenuBar(WindowWidget& window, const ControlDef&);
void BuildNothing(WindowWidget&, WindowControl&, QWidget*);
void BuildMenu(WindowWidget& window, WindowControl& control, QWidget*);
void BuildItem(WindowWidget& window, WindowControl& control, QWidget*);
void BuildSeparator(WindowWidget& window, WindowControl& control, QWidget*);
void FrameToolbar(WindowWidget& window, const ControlDef& def);
void BuildToolbar(WindowWidget& window, WindowControl& control, QWidget*);

}  // namespace kinds

}  // namespace window
