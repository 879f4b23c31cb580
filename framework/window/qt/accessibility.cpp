#include "framework/window/qt/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QMap>
#include <QPointer>
#include <QTabBar>

#include "framework/window/qt/window_widget.h"

namespace window {

namespace {

// Whether the widget is part of one of the layer's windows (not a message box or a file dialog).
bool InLayerWindow(const QWidget* widget) {
    return dynamic_cast<const WindowWidget*>(widget->window()) != nullptr;
}

// A window: a frame when it has a menu bar or can be resized, a dialog when it is a fixed box.
class WindowAccessible : public QAccessibleWidget {
public:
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

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value ||
            (t == QAccessible::Name && widget()->accessibleName().isEmpty()))
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        return s;
    }
    // The list of choices that drops down.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == combo()->view() ? 0 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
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
    TabAccessible(QTabBar* bar, int index) : bar_(bar), index_(index) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    QObject* object() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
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
        for (QAccessible::Id id : std::as_const(tabs_)) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= bar()->count()) return nullptr;
        if (QAccessible::Id id = tabs_.value(index)) return QAccessible::accessibleInterface(id);
        auto* tab = new TabAccessible(bar(), index);
        tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || child->role() != QAccessible::PageTab || child->parent() != this) return -1;
        return static_cast<const TabAccessible*>(child)->index();
    }
    QAccessibleInterface* focusChild() const override {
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

QAccessibleInterface* LayerInterface(const QString&, QObject* object) {
    if (auto* window = dynamic_cast<WindowWidget*>(object)) return new WindowAccessible(window);
    if (auto* combo = qobject_cast<QComboBox*>(object); combo && InLayerWindow(combo))
        return new DropListAccessible(combo);
    if (auto* bar = qobject_cast<QTabBar*>(object); bar && InLayerWindow(bar))
        return new TabRowAccessible(bar);
    return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(LayerInterface);
        return true;
    }();
    (void)installed;
}

}  // namespace window
