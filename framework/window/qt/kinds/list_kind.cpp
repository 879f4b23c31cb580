// The list: one page of rows in a BrowseList (browse_list.h), and what only lists do.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTreeWidget>

#include "framework/window/model/list_format.h"
#include "framework/window/qt/ansi_text.h"
#include "framework/window/qt/browse_list.h"
#include "framework/window/qt/control_kinds.h"
#include "framework/window/qt/kinds/kind_support.h"
#include "framework/window/qt/window_widget.h"

namespace window {

namespace kinds {

// ---- List -------------------------------------------------------------------------------------

void BuildList(WindowWidget& window, WindowControl& control, QWidget* host) {
    // The handlers capture the id and the window, not the control, so they never hold a reference
    // to the control itself.
    const int32_t feq = control.def->feq;
    auto* list = new BrowseList(window, feq, host);
    // A null definition value is parsed as empty; when no columns are parsed, the list keeps Qt's
    // default column and gets no headings.
    if (auto columns = ParseListFormat(control.def->value ? control.def->value : "")) {
        list->setColumnCount(static_cast<int>(columns->size()));
        QStringList headings;
        for (const auto& column : *columns) headings << FromAnsi(column.heading);
        list->setHeaderLabels(headings);
        for (size_t i = 0; i < columns->size(); ++i) {
            const ListColumn& column = (*columns)[i];
            const int c = static_cast<int>(i);
            // Column widths are in dialog units, turned into pixels by the window's units.
            list->setColumnWidth(c, window.units().X(column.width));
            const char align = column.heading_align;
            // Only the heading is aligned: 'R' right, 'C' centred, any other mark left, always
            // vertically centred.
            list->headerItem()->setTextAlignment(c, (align == 'R'   ? Qt::AlignRight
                                                     : align == 'C' ? Qt::AlignHCenter
                                                                    : Qt::AlignLeft) |
                                                        Qt::AlignVCenter);
        }
        // The columns' indent, in dialog units of the first column that has one.
        for (const auto& column : *columns) {
            // One padding serves every column, left and right, taken from the first column with a
            // positive indent; later indents are ignored.
            if (column.indent > 0) {
                list->setStyleSheet(QString("QTreeView::item{padding-left:%1px;padding-right:%1px}")
                                        .arg(window.units().X(column.indent)));
                break;
            }
        }
    }
    // Selection changes made by the program (window.Programmatic) raise nothing; only the user's
    // raise NewSelection.
    QObject::connect(list, &QTreeWidget::currentItemChanged, &window, [&window, feq] {
        if (!window.Programmatic()) window.Raise(EventCode::NewSelection, feq);
    });
    // A double-click is reported as an AlertKey event with KEY_MOUSE_LEFT2.
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, &window,
                     [&window, feq] { window.Raise(EventCode::AlertKey, feq, KEY_MOUSE_LEFT2); });
    control.widget = list;
}
// Typing into a list: each character as a key press on it (what its locator takes).
bool EnterList(WindowWidget&, WindowControl& control, const std::string& text) {
    auto* list = As<BrowseList>(control);
    // A disabled list takes no typing and reports failure.
    if (!list->isEnabled()) return false;
    list->setFocus();
    for (char c : text) {
        // The key code is the upper-case form of the character while the event text keeps its
        // case; a character that converts to nothing is sent with key code 0.
        const QString typed = FromAnsi(std::string(1, c));
        QKeyEvent press(QEvent::KeyPress, typed.isEmpty() ? 0 : typed[0].toUpper().unicode(),
                        Qt::NoModifier, typed);
        QCoreApplication::sendEvent(list, &press);
    }
    return true;
}
std::string ReadList(WindowWidget&, WindowControl& control) {
    // The selected row number, 1-based, or "0" when no row is current.
    return std::to_string(ListSelection(control));
}

}  // namespace kinds

using kinds::As;

void SetListRows(WindowControl& control, const std::vector<std::vector<std::string>>& rows,
                 int32_t selected) {
    As<BrowseList>(control)->SetRows(rows, selected);
}

int32_t ListSelection(const WindowControl& control) {
    auto* list = As<QTreeWidget>(control);
    QTreeWidgetItem* item = list->currentItem();
    // The first row gives 1, so 0 can mean no current row.
    return item ? list->indexOfTopLevelItem(item) + 1 : 0;
}

void SetListThumb(WindowControl& list, int32_t percent) {
    As<BrowseList>(list)->SetThumb(percent);
}

int32_t ListPageRows(const WindowControl& list) {
    return As<BrowseList>(list)->PageRows();
}

}  // namespace window
