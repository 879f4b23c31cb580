// The GUI side of a window: the Qt widgets built from a definition. GUI thread only.
//
// A WindowWidget turns what the user does into events for its owner thread's queue and carries
// out what the owner's Window asks through window_gui.h. It never reads or writes a program
// variable: values cross as window::Value, formatted and read back by each control's kind. What a
// kind does is in its entry (control_kinds.h); this class only walks the controls and keeps the
// window-wide state (focus, keys, visibility, placement).
//
// Child windows: a window belongs to the window it opens over on its owner's thread, or else,
// while the program has an application frame, to the frame. It is an owned top-level window of
// that one (transient for it on X): the desktop keeps it above its owner, minimises and restores
// it with its owner, and a click on the owner never hides it. A window opened where another of
// the program's windows stands is moved down and right of it, so the one under stays in sight.
// While the frame is active, its navigation buttons (ActiveThread) and Edit > Cut, Copy and
// Paste act on the child window that was active last.
//
// Keys every window has, after the window's key aliases and alert keys: Enter on a focused
// button presses it; Escape presses the cancel control (SetCancelControl); the arrow keys in an
// option move to the next radio and choose it; Tab into an option lands on its chosen radio;
// Tab and Shift+Tab leave a text box. A button that has the focus shows a focus frame, flat
// ones too.
#pragma once

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/window/model/dialog_units.h"
#include "framework/window/model/events.h"
#include "framework/window/model/picture.h"
#include "framework/window/model/window_definition.h"
#include "framework/window/model/window_placement.h"

class QAction;
class QButtonGroup;
class QMenuBar;
class QStatusBar;

namespace window {

struct ControlKindEntry;

// One control of an open window.
struct WindowControl {
    const ControlDef* def = nullptr;
    const ControlKindEntry* kind = nullptr;
    QWidget* widget = nullptr;
    QAction* action = nullptr;        // menus and menu items
    QButtonGroup* buttons = nullptr;  // options: their radios
    QWidget* children_host =
        nullptr;  // where the controls inside it go (the toolbar); null: the client area
    bool hidden = false;
    bool disabled = false;
    bool read_only = false;
    // While the control is hidden its widget takes no focus (a screen reader is not offered it);
    // this is the focus policy it gets back when it shows.
    std::optional<Qt::FocusPolicy> focus_when_shown;
    std::string shown;                // the last text the owner displayed (spins)
    std::vector<std::string> stored;  // a drop list's stored values
};

class WindowWidget : public QWidget {
public:
    using Control = WindowControl;

    // Builds the window (not shown yet); the widget deletes itself when closed through Destroy.
    // `under` is the owner's window it opens over (0: none).
    static WindowWidget* Create(const WindowDef& def, int32_t owner_thread, int32_t under = 0);
    void ShowWindow();
    // Makes it the active window (the keyboard's).
    void Activate();
    static WindowWidget* Find(int32_t id);
    static std::vector<WindowWidget*> All();
    // Deletes every window still open (the GUI loop is ending).
    static void DestroyAll();
    // The thread whose window is active: for an application frame that is active, the thread of
    // its active child window (the one of another window last active, while it is open), else the
    // frame's own. 0 when no window of the program is active.
    static int32_t ActiveThread();

    int32_t id() const { return id_; }
    int32_t owner_thread() const { return owner_thread_; }
    const WindowDef& definition() const { return def_; }
    const DialogUnits& units() const { return units_; }
    QWidget* client() const { return client_; }
    QMenuBar* menu_bar() const { return menu_bar_; }
    // The hint line at the foot of a window with a menu bar: shows the hint text ("message") of
    // the menu item or control under the pointer. Null for other windows.
    QStatusBar* hint_line() const { return hint_line_; }
    QWidget* toolbar() const { return toolbar_; }
    Control* FindControl(int32_t feq);
    Control* FindControl(const std::string& label);
    // The controls whose parent is `feq`, in definition order.
    std::vector<Control*> Children(int32_t feq);

    void Destroy();

    // The frame's parts, made once by the kinds that need them.
    QMenuBar* EnsureMenuBar();
    QWidget* EnsureToolbar(int32_t height);

    void Display(const std::vector<std::pair<int32_t, Value>>& values);
    std::vector<std::pair<int32_t, std::optional<Value>>> Update(const std::vector<int32_t>& feqs);
    std::string ValueOf(int32_t feq);
    void SetText(int32_t feq, const std::string& text);
    std::string TextOf(int32_t feq);
    // Takes text as the user would give it (automation::Type); false when the control does not.
    bool Enter(int32_t feq, const std::string& text);
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    void SetHidden(int32_t feq, bool hidden);
    void SetDisabled(int32_t feq, bool disabled);
    void SetReadOnly(int32_t feq, bool read_only);
    void SetFocusTo(int32_t feq);
    void SetAlias(int32_t key, int32_t as);
    void ClearAliases();
    void SetCancelControl(int32_t feq) { cancel_control_ = feq; }
    void SetListRows(int32_t feq, const std::vector<std::vector<std::string>>& rows,
                     int32_t selected);
    int32_t ListSelection(int32_t feq);
    void SetAlertKeys(std::vector<int32_t> keys) { alert_keys_ = std::move(keys); }
    bool IsAlertKey(int32_t key) const;
    // A list's scroll thumb (0-100, -1 hidden) and how many rows fit on its page.
    void SetListThumb(int32_t feq, int32_t percent);
    int32_t ListPageRows(int32_t feq) const;
    void SetOwnerDisabled(bool disabled);

    WindowPlacement Placement() const;
    void ApplyPlacement(const WindowPlacement& placement, bool with_size);

    // Raises an event on the owner thread's queue.
    void Raise(EventCode code, int32_t feq, int32_t key = 0);
    // What pressing the control does: its standard action or an Accepted event.
    void Press(int32_t feq);
    // True while the owner's values are being shown: changes then are not the user's.
    bool Programmatic() const { return programmatic_; }
    // Shows and hides controls after a change of state (a hidden parent, another tab).
    void UpdateVisibility();
    // Gives each control the name a screen reader announces it by (the kind's `announced`): after
    // the window is built and whenever a caption, a prompt or a shown value changes.
    void NameControls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    WindowWidget(const WindowDef& def, int32_t owner_thread, QWidget* owner);
    // The child window (not an application frame) that was active last and is still open.
    static WindowWidget* LastActiveChild();
    // Gives the windows that belong to this one to its own owner (none: they stand alone).
    void HandOnOwnedWindows();
    void PlaceApartFromOthers();
    bool StepInOption(Control& radio, bool forward);
    bool PressCancelControl();
    void Build();
    void BuildControl(const ControlDef& def);
    void PlaceControl(Control& control);
    bool ShownByParents(const Control& control);
    QString AnnouncedName(size_t index);
    void Put(Control& control, const std::string& text);
    void RunStandard(int32_t standard);
    bool HandleKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers);

    const WindowDef& def_;
    int32_t id_ = 0;
    int32_t owner_thread_ = 0;
    DialogUnits units_;
    QMenuBar* menu_bar_ = nullptr;
    QStatusBar* hint_line_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QWidget* client_ = nullptr;
    std::map<int32_t, Control> controls_;
    std::vector<int32_t> order_;
    std::map<int32_t, int32_t> aliases_;
    std::vector<int32_t> alert_keys_;
    int32_t cancel_control_ = 0;
    bool programmatic_ = false;
    bool replaying_key_ = false;
};

// Brings a top-level widget (a window, a message box) to the front and makes it the active one.
void ActivateTopLevel(QWidget& window);

}  // namespace window
