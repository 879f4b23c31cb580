/*
 * Replaces Qt's accessible interfaces for the layer's windows, and for the drop lists, tab rows
 * and lists inside them, with interfaces that report role, name and focus the way a screen reader
 * should hear them. LayerInterface is the factory Qt consults for each object. It answers only for
 * WindowWidget windows and for combo boxes, tab bars and tree widgets inside one, and returns null
 * for anything else so Qt uses its own interface. Tab rows and lists create their per-tab and
 * per-cell children on first request, register them with QAccessible, cache the ids by index and
 * unregister them on destruction. Children hold a QPointer to their widget, so they report invalid
 * once it is gone.
 */
#include "framework/window/qt/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QMap>
#include <QPointer>
#include <QTabBar>
#include <QTreeWidget>

#include "framework/window/qt/window_widget.h"

namespace window {

namespace {

// Whether the widget is part of one of the layer's windows (not a message box or a file dialog).
bool InLayerWindow(const QWidget* widget) {
    // widget->window() is the top-level widget holding it. The cast succeeds only when that is a
    // WindowWidget, so widgets in Qt's own dialogs keep Qt's interfaces.
    return dynamic_cast<const WindowWidget*>(widget->window()) != nullptr;
}

// A window: a frame when it has a menu bar or can be resized, a dialog when it is a fixed box.
class WindowAccessible : public QAccessibleWidget {
public:
    // The role is fixed when the interface is made: a menu bar, or RESIZABLE or APPLICATION among
    // the definition's flags, gives Window, and anything else gives Dialog.
    explicit WindowAccessible(WindowWidget* window)
        : QAccessibleWidget(
              window, window->menu_bar() || (window->definition().flags & (RESIZABLE | APPLICATION))
                          ? QAccessible::Window
                          : QAccessible::Dialog) {}
};

// A drop list: named by its accessible name (its prompt), its value the choice shown.
class DropListAccessible : public QAccessibleWidget {
public:
    explicit DropListAccessible(QComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    // The value is always the shown choice. The name falls back to it only when no accessible name
    // was set, so a drop list that has a prompt is named by the prompt and never by its value.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value ||
            (t == QAccessible::Name && widget()->accessibleName().isEmpty()))
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // Expanded follows whether the popup view is on screen at the moment of the query.
        s.expanded = combo()->view()->isVisible();
        return s;
    }
    // The list of choices that drops down.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        // The single child is Qt's own interface for the popup view, which is why indexOfChild
        // matches it by the view object.
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == combo()->view() ? 0 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        // The show-menu and press actions both toggle the popup, hiding it when visible and
        // showing it otherwise; any other action name does nothing.
        if (action != showMenuAction() && action != pressAction()) return;
        if (combo()->view()->isVisible())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

// One tab of a sheet's tab row. Selected while it is the current tab, focused only while the tab
// row also holds the keyboard focus.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The interface keeps a position, not a tab identity: after tabs are inserted or removed, it
    // describes whichever tab now sits at index_.
    TabAccessible(QTabBar* bar, int index) : bar_(bar), index_(index) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only the action interface is offered, through this object's QAccessibleActionInterface
        // base; every other interface type gets null.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    // Invalid once the tab bar is destroyed (the QPointer becomes null) or once its count drops to
    // index_ or below.
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    // A tab has no QObject of its own, which is why TabRowAccessible recognises its tabs by role
    // rather than by object.
    QObject* object() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // Starts from the tab row's state and then overrides focus, selection and enabled. Focused
        // also needs the bar to hold the keyboard focus, so a tab row in a background window
        // reports no focused tab.
        s = parent()->state();
        const bool current = index_ == bar_->currentIndex();
        s.focused = current && bar_->hasFocus();
        s.selectable = true;
        s.selected = current;
        s.disabled = !bar_->isTabEnabled(index_) || !bar_->isEnabled();
        return s;
    }
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect tab = bar_->tabRect(index_);
        // tabRect is in the tab bar's coordinates; mapping its top-left to global gives the screen
        // rectangle that clients expect.
        return QRect(bar_->mapToGlobal(tab.topLeft()), tab.size());
    }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        // The tab shows its text with the shortcut marks already taken out.
        if (t == QAccessible::Name) return bar_->tabText(index_);
        if (t == QAccessible::Description) return bar_->tabToolTip(index_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(bar_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // Pressing makes this tab the bar's current tab, just as a click would.
        if (isValid() && action == pressAction()) bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int index() const { return index_; }

private:
    QPointer<QTabBar> bar_;
    int index_;
};

// A sheet's tab row: its tabs as children, named by the current tab.
class TabRowAccessible : public QAccessibleWidget {
public:
    explicit TabRowAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabRowAccessible() override {
        // Unregisters every tab interface that child() registered; they stay alive in the registry
        // until this row goes.
        for (QAccessible::Id id : std::as_const(tabs_)) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= bar()->count()) return nullptr;
        // Made on first request and cached by index in tabs_, which is mutable because child() is
        // const. For example, asking twice for child 2 creates one TabAccessible and returns that
        // same one both times.
        if (QAccessible::Id id = tabs_.value(index)) return QAccessible::accessibleInterface(id);
        auto* tab = new TabAccessible(bar(), index);
        tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Accepts only PageTab children whose parent is this row, so the static_cast only meets
        // interfaces made by child().
        if (!child || child->role() != QAccessible::PageTab || child->parent() != this) return -1;
        return static_cast<const TabAccessible*>(child)->index();
    }
    QAccessibleInterface* focusChild() const override {
        // The current tab is the focus child only while the bar has the keyboard focus, matching
        // TabAccessible::state.
        return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return bar()->tabText(bar()->currentIndex());
        return QAccessibleWidget::text(t);
    }

private:
    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }
    mutable QMap<int, QAccessible::Id> tabs_;
};

// A cell of a list, or one of its column headings: the list's children are the headings, then
// the cells row after row (the order in which the list's own focus events count them). A cell
// of the current row is focused only while the list holds the keyboard focus (Qt tells it as
// focused always, so a list in a window under another says it has the focus too).
class ListCellAccessible : public QAccessibleInterface {
public:
    ListCellAccessible(QTreeWidget* list, int index) : list_(list), index_(index) {}

    bool isValid() const override {
        // Valid while the list exists, has columns, and index_ falls within the heading row plus
        // one row of cells per top-level item. For example, 3 items and 4 columns give 16 valid
        // indexes, 0 to 15.
        return list_ && list_->columnCount() > 0 &&
               index_ < (list_->topLevelItemCount() + 1) * list_->columnCount();
    }
    QObject* object() const override { return nullptr; }
    QAccessible::Role role() const override {
        return Row() < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.disabled = !list_->isEnabled();
        // Invisible when the list is hidden or the cell is scrolled out of the viewport. A heading
        // tests the whole viewport, so it counts as visible whenever the viewport has any area.
        s.invisible = !list_->isVisible() || !list_->viewport()->rect().intersects(ViewRect());
        // Headings stop here: they are neither selectable nor focusable.
        if (Row() < 0) return s;
        const QModelIndex current = list_->currentIndex();
        s.selectable = true;
        s.focusable = true;
        s.selected = list_->topLevelItem(Row())->isSelected();
        // Focused needs both the list's keyboard focus and an exact row and column match with the
        // current index.
        s.focused = list_->hasFocus() && current.row() == Row() && current.column() == Column();
        return s;
    }
    QRect rect() const override {
        if (!isValid()) return {};
        if (Row() < 0) {
            const QHeaderView* header = list_->header();
            // A heading's rectangle comes from its header section: its viewport position and size
            // at the header's full height, mapped to screen coordinates.
            return QRect(header->mapToGlobal(QPoint(header->sectionViewportPosition(Column()), 0)),
                         QSize(header->sectionSize(Column()), header->height()));
        }
        const QRect cell = ViewRect();
        return QRect(list_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name) return {};
        return Row() < 0 ? list_->headerItem()->text(Column())
                         : list_->topLevelItem(Row())->text(Column());
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(list_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    int index() const { return index_; }

private:
    // Indexes 0 to columnCount-1 map to row -1, the heading row. Index 7 in a 3-column list gives
    // 7/3-1 = row 1 and 7%3 = column 1.
    int Row() const { return index_ / list_->columnCount() - 1; }
    int Column() const { return index_ % list_->columnCount(); }
    // The cell in the list's viewport (a heading: its place on the header, above it).
    QRect ViewRect() const {
        // A heading returns the whole viewport, which is used only by state()'s visibility test;
        // rect() takes a heading's place from the header instead.
        if (Row() < 0) return list_->viewport()->rect();
        return list_->visualRect(list_->model()->index(Row(), Column()));
    }

    QPointer<QTreeWidget> list_;
    int index_;
};

// A list: its column headings and cells as children.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(QTreeWidget* list) : QAccessibleWidget(list, QAccessible::Tree) {}
    ~ListAccessible() override {
        for (QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override {
        // One heading row plus one row per top-level item, each with columnCount cells; a list
        // with zero columns has no children.
        return (list()->topLevelItemCount() + 1) * list()->columnCount();
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        // Cached and registered lazily by index, in the same way as the tab row's tabs.
        if (QAccessible::Id id = cells_.value(index)) return QAccessible::accessibleInterface(id);
        auto* cell = new ListCellAccessible(list(), index);
        cells_.insert(index, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Cells have no QObject, so any child that has one is not a cell of this list. With the
        // parent and role checks, the static_cast only meets interfaces made by child().
        if (!child || child->object() || child->parent() != this) return -1;
        const QAccessible::Role role = child->role();
        if (role != QAccessible::Cell && role != QAccessible::ColumnHeader) return -1;
        return static_cast<const ListCellAccessible*>(child)->index();
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = list()->currentIndex();
        if (!list()->hasFocus() || !current.isValid()) return nullptr;
        // Maps the current model index back to a child index by skipping the heading row. For
        // example, row 0, column 2 in a 4-column list is child (0+1)*4+2 = 6.
        return child((current.row() + 1) * list()->columnCount() + current.column());
    }

private:
    QTreeWidget* list() const { return static_cast<QTreeWidget*>(widget()); }
    mutable QMap<int, QAccessible::Id> cells_;
};

QAccessibleInterface* LayerInterface(const QString&, QObject* object) {
    // The class-name argument is ignored; the object's type decides. Combo boxes, tab bars and
    // tree widgets are taken only inside a layer window. Returning null lets Qt fall back to other
    // factories or its own interface.
    if (auto* window = dynamic_cast<WindowWidget*>(object)) return new WindowAccessible(window);
    if (auto* combo = qobject_cast<QComboBox*>(object); combo && InLayerWindow(combo))
        return new DropListAccessible(combo);
    if (auto* bar = qobject_cast<QTabBar*>(object); bar && InLayerWindow(bar))
        return new TabRowAccessible(bar);
    if (auto* list = qobject_cast<QTreeWidget*>(object); list && InLayerWindow(list))
        return new ListAccessible(list);
    return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
    // The static's initializer runs only once, so repeated calls install the factory a single
    // time.
    static const bool installed = [] {
        QAccessible::installFactory(LayerInterface);
        return true;
    }();
    (void)installed;
}

}  // namespace window
