/*
 * Implements the browse list: a QTreeWidget showing one page of rows filled by its owner, plus a
 * separate vertical scroll bar, thumb_, whose position only the owner sets. Scroll-bar arrow and
 * page clicks, wheel notches and typed characters are turned into alert keys by RaiseKey. RaiseKey
 * raises a key on the window only when the window marks it as an alert; otherwise the tree widget
 * handles the gesture itself. Releasing a dragged thumb raises ScrollDrag with its percentage.
 * PageRows, with the cached RowHeight, lets the owner size a page to the widget.
 */
#include "framework/window/qt/browse_list.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "framework/window/model/list_format.h"
#include "framework/window/qt/ansi_text.h"
#include "framework/window/qt/window_widget.h"

namespace window {

namespace {

// A column's alignment letter from the list format: R and D align right, C centers, anything else
// aligns left, and every case centers vertically.
Qt::Alignment AlignmentOf(char align) {
    switch (align) {
    case 'R':
    case 'D':
        return Qt::AlignRight | Qt::AlignVCenter;
    case 'C':
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

BrowseList::BrowseList(WindowWidget& window, int32_t feq, QWidget* parent)
    : QTreeWidget(parent), window_(window), feq_(feq), thumb_(new QScrollBar(Qt::Vertical, this)) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    // The page never scrolls by itself: the owner fills it, the thumb is the owner's.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The thumb works in percent, 0 to 100 in page steps of 10, and stays hidden until SetThumb
    // receives a value of 0 or more.
    thumb_->setRange(0, 100);
    thumb_->setPageStep(10);
    thumb_->hide();
    // Arrow and page clicks become the matching keys. Other slider actions raise nothing here; a
    // drag is reported only when the slider is released.
    QObject::connect(thumb_, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            RaiseKey(KEY_DOWN);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            RaiseKey(KEY_UP);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            RaiseKey(KEY_PAGE_DOWN);
            break;
        case QAbstractSlider::SliderPageStepSub:
            RaiseKey(KEY_PAGE_UP);
            break;
        default:
            break;
        }
    });
    QObject::connect(thumb_, &QScrollBar::sliderReleased, this,
                     [this] { DragThumb(thumb_->sliderPosition()); });
}

void BrowseList::SetRows(const std::vector<std::vector<std::string>>& rows, int32_t selected) {
    clear();
    // The column format is parsed from the definition on every call. Cells beyond the parsed
    // columns, or all cells when it does not parse, keep the default alignment.
    const auto columns = ParseListFormat(window_.FindControl(feq_)->def->value);
    for (const auto& row : rows) {
        auto* item = new QTreeWidgetItem(this);
        for (size_t c = 0; c < row.size(); ++c) {
            item->setText(static_cast<int>(c), FromAnsi(row[c]));
            if (columns && c < columns->size())
                item->setTextAlignment(static_cast<int>(c), AlignmentOf((*columns)[c].align));
        }
    }
    // selected is 1-based, and 0 or anything past the page leaves no current item after clear().
    // For example, selected 3 with 5 rows makes topLevelItem(2) current.
    if (selected >= 1 && selected <= static_cast<int32_t>(rows.size()))
        setCurrentItem(topLevelItem(selected - 1));
}

std::vector<std::vector<std::string>> BrowseList::Rows() const {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < topLevelItemCount(); ++r) {
        std::vector<std::string> row;
        // Reads exactly columnCount() texts per row: texts beyond it are not read back, and
        // columns a row never set come back as empty strings.
        for (int c = 0; c < columnCount(); ++c) row.push_back(ToAnsi(topLevelItem(r)->text(c)));
        rows.push_back(std::move(row));
    }
    return rows;
}

void BrowseList::SetThumb(int32_t percent) {
    // A negative percent hides the thumb and gives back the viewport width it had reserved.
    if (percent < 0) {
        thumb_->hide();
        setViewportMargins(0, 0, 0, 0);
        return;
    }
    // Signals are blocked so that the owner's positioning is not reported back as if the user had
    // moved the thumb.
    const QSignalBlocker quiet(thumb_);
    thumb_->setValue(std::clamp(percent, 0, 100));
    // The first show reserves the thumb's width as a right viewport margin, so rows do not run
    // under it, then lays the thumb over that margin.
    if (thumb_->isHidden()) {
        setViewportMargins(0, 0, thumb_->sizeHint().width(), 0);
        thumb_->show();
        PlaceThumb();
    }
}

int32_t BrowseList::Thumb() const {
    return thumb_->isHidden() ? -1 : thumb_->value();
}

int32_t BrowseList::PageRows() const {
    // From the widget's own size, not from its viewport, which Qt lays out later: the rows fit
    // under the heading, above the horizontal scroll bar when the columns are wider than the list.
    const QRect inner = contentsRect();
    int columns = 0;
    for (int c = 0; c < columnCount(); ++c) columns += columnWidth(c);
    // The thumb's width is subtracted whether or not it is shown, so the horizontal-scroll-bar
    // test always allows for it.
    const int width = inner.width() - thumb_->sizeHint().width();
    int height = inner.height() - header()->sizeHint().height();
    if (columns > width) height -= horizontalScrollBar()->sizeHint().height();
    // For example, 200 pixels of rows at 18 pixels per row gives 11 whole rows; a list too short
    // for even one row still reports 1.
    return std::max(1, height / RowHeight());
}

int BrowseList::RowHeight() const {
    // A zero height means not yet measured; once measured, the value is kept from then on.
    if (row_height_ == 0) {
        // One row measured once, as the list lays its rows out.
        auto* self = const_cast<BrowseList*>(this);
        // Signals are blocked so the probe row's insertion reaches no connected code; deleting the
        // item also takes it out of the tree.
        const QSignalBlocker quiet(self);
        auto* probe = new QTreeWidgetItem();
        probe->setText(0, "Xg");
        self->insertTopLevelItem(topLevelItemCount(), probe);
        row_height_ = self->rowHeight(indexFromItem(probe));
        delete probe;
        // When Qt reports no usable height, the font's line height plus 4 pixels is used.
        if (row_height_ <= 0) row_height_ = fontMetrics().height() + 4;
    }
    return row_height_;
}

void BrowseList::DragThumb(int32_t percent) {
    // The percentage is clamped to 0 to 100 before it reaches the window.
    window_.Raise(EventCode::ScrollDrag, feq_, std::clamp(percent, 0, 100));
}

void BrowseList::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    // The thumb is not laid out by Qt, so it is moved back to the right edge after every resize.
    PlaceThumb();
}

void BrowseList::PlaceThumb() {
    const QRect inner = contentsRect();
    const int width = thumb_->sizeHint().width();
    // Placed at the right edge of the contents rectangle, at its full height, over the margin that
    // SetThumb reserved.
    thumb_->setGeometry(inner.right() - width + 1, inner.top(), width, inner.height());
}

void BrowseList::wheelEvent(QWheelEvent* event) {
    // angleDelta counts eighths of a degree, 120 per wheel notch. For example, -240 raises Down
    // twice, while a delta under 120 gives zero steps and falls through to the tree widget.
    const int steps = event->angleDelta().y() / 120;
    bool taken = false;
    // Every step raises the same key, so the last result stands for all of them.
    for (int i = 0; i < std::abs(steps); ++i) taken = RaiseKey(steps > 0 ? KEY_UP : KEY_DOWN);
    if (taken) {
        event->accept();
        return;
    }
    QTreeWidget::wheelEvent(event);
}

void BrowseList::keyboardSearch(const QString& search) {
    const std::string typed = ToAnsi(search);
    bool taken = false;
    for (unsigned char c : typed) {
        // Each typed byte from 32 up is raised as KEY_CHARACTER combined with its code-page byte;
        // RaiseKey runs before the OR, so each byte is raised even after one was taken.
        if (c >= 32) taken = RaiseKey(KEY_CHARACTER | c) || taken;
    }
    // Only when no character was taken does the tree widget run its own incremental search.
    if (!taken) QTreeWidget::keyboardSearch(search);
}

bool BrowseList::RaiseKey(int32_t key) {
    // Returns false without raising anything when the window does not list the key among its
    // alerts.
    if (!window_.IsAlertKey(key)) return false;
    window_.Raise(EventCode::AlertKey, feq_, key);
    return true;
}

}  // namespace window
