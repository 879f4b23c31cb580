// The list control's widget: one page of rows that its owner fills, and a scroll bar of its own
// whose thumb the owner places (a browse places it by key value, not by the rows on the page).
// GUI side only.
//
// What the user does on it goes to the owner as events of the list: the scroll bar's arrows and
// page areas and the mouse wheel as the keys Up, Down, Page Up and Page Down (AlertKey, when the
// owner made those keys alerts), a dragged thumb as ScrollDrag with where it was let go (0-100),
// a typed character as AlertKey KEY_CHARACTER | the character. Without alerts the list scrolls
// its page itself.
#pragma once

#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <vector>

class QScrollBar;

namespace window {

class WindowWidget;

class BrowseList : public QTreeWidget {
public:
    BrowseList(WindowWidget& window, int32_t feq, QWidget* parent);

    // The page: each row's texts by column; `selected` counts from 1 (0: none).
    void SetRows(const std::vector<std::vector<std::string>>& rows, int32_t selected);
    std::vector<std::vector<std::string>> Rows() const;
    // The thumb at 0-100 (-1: hidden, the list fits on its page).
    void SetThumb(int32_t percent);
    int32_t Thumb() const;
    // How many whole rows fit in the list as it is now (at least 1).
    int32_t PageRows() const;
    // The user drags the thumb to `percent` and lets it go.
    void DragThumb(int32_t percent);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyboardSearch(const QString& search) override;

private:
    void PlaceThumb();
    int RowHeight() const;
    // Raises `key` as an alert of the list when the owner made it one; false when it did not.
    bool RaiseKey(int32_t key);

    WindowWidget& window_;
    int32_t feq_;
    QScrollBar* thumb_;
    mutable int row_height_ = 0;
};

}  // namespace window
