/*
 * Fills a list control one page at a time from a table in the order of the active sort key, and
 * keeps that page in step with the window. INIT, ADDSORTORDER, ADDLOCATOR and ADDFIELD set up the
 * orders and fields. Read fetches rows through the file manager's NEXT or PREVIOUS from a sequence
 * placed by Set, SetAt or Past; each row keeps its record's position, its bytes, its key value and
 * its formatted cells. Show hands rows_ and selected_ to the window, and ShowThumb places the
 * thumb between first_ and last_, which ReadBounds sets. TAKEEVENT turns window events into moves
 * and requests.
 */
#include "framework/browse/browse_class.h"

#include <algorithm>
#include <cmath>

#include "framework/window/model/list_format.h"
#include "framework/window/model/picture.h"

namespace framework {

using window::Value;

// Builds one picture per column of the list's format. A column whose picture does not parse gets a
// default Picture, so pictures_[c] still matches fields_[c]. With no window or no format,
// pictures_ stays empty and rows carry no cells.
void BROWSECLASS::INIT(int32_t list, RELATIONMANAGER& relate, WINDOWMANAGER& manager) {
    list_ = list;
    relate_ = &relate;
    file_ = relate.ME->FILE;
    manager_ = &manager;
    pictures_.clear();
    if (window::Window* w = manager.WINDOW()) {
        if (const window::ControlDef* def = w->Control(list); def && def->value) {
            if (auto columns = window::ParseListFormat(def->value)) {
                for (const auto& column : *columns) {
                    const auto picture = window::ParsePicture(column.picture);
                    pictures_.push_back(picture ? *picture : window::Picture{});
                }
            }
        }
    }
}

// Only the first order added makes itself active (current_ 0 becomes 1); the number returned
// counts from 1.
int BROWSECLASS::ADDSORTORDER(STEPCLASS& step, tables::KeyRef key) {
    orders_.push_back(Order{&step, key, nullptr});
    if (current_ == 0) current_ = 1;
    return static_cast<int>(orders_.size());
}

// Does nothing until an order exists, so a locator must come after its ADDSORTORDER.
void BROWSECLASS::ADDLOCATOR(STEPLOCATORCLASS& locator) {
    if (!orders_.empty()) orders_.back().locator = &locator;
}

void BROWSECLASS::ADDFIELD(window::UseBinding field) {
    fields_.push_back(std::move(field));
}

// Re-choosing the active order still reads when no page has been shown yet (filled_ false).
bool BROWSECLASS::SETSORT(int order) {
    if (order < 1 || order > static_cast<int>(orders_.size())) return false;
    if (order == current_ && filled_) return false;
    current_ = order;
    // Before the window has opened (a sheet choosing its first tab as it is built) the order is
    // only noted: the first page is read once, when the window opens.
    if (!opened_) return true;
    ReadBounds();
    TOP();
    return true;
}

// Never less than 1, so with no window (0 rows) paging still reads and keeps one row.
int32_t BROWSECLASS::PageSize() {
    window::Window* w = manager_ ? manager_->WINDOW() : nullptr;
    const int32_t rows = w ? w->ListPageRows(list_) : 0;
    return std::max(1, rows);
}

// Takes the locator's field when it is bound, otherwise the first field added, otherwise an empty
// Value. Rows' keys and the bounds come from here, so the thumb and DRAGTO work in the locator's
// values.
Value BROWSECLASS::KeyOfBuffer() const {
    const Order& order = Active();
    if (order.locator && order.locator->FIELD.Bound()) return order.locator->FIELD.Get();
    return fields_.empty() ? Value{} : fields_.front().Get();
}

// Stops at the first read that is not Benign (the table's end or an error), so it may return fewer
// than `count` rows.
std::vector<BROWSECLASS::Row> BROWSECLASS::Read(int32_t count, bool forward) {
    std::vector<Row> rows;
    FILEMANAGER& access = *relate_->ME;
    for (int32_t i = 0; i < count; ++i) {
        if ((forward ? access.NEXT() : access.PREVIOUS()) != Level::Benign) break;
        Row row;
        row.position = file_->Pointer();
        const auto record = file_->Record();
        row.record.assign(record.begin(), record.end());
        row.key = KeyOfBuffer();
        for (size_t c = 0; c < pictures_.size() && c < fields_.size(); ++c) {
            row.cells.push_back(window::FormatValue(pictures_[c], fields_[c].Get()));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

bool BROWSECLASS::Past(const Row& row) {
    return file_->ResetPast(Active().key, row.position, row.record);
}

// The file is Set again before TRYPREVIOUS because TRYNEXT has moved the sequence. For an empty
// table both bounds stay empty Values.
void BROWSECLASS::ReadBounds() {
    first_ = last_ = Value{};
    if (current_ == 0) return;
    file_->Set(Active().key);
    if (relate_->ME->TRYNEXT() == Level::Benign) first_ = KeyOfBuffer();
    file_->Set(Active().key);
    if (relate_->ME->TRYPREVIOUS() == Level::Benign) last_ = KeyOfBuffer();
}

// Example: with a page of 10, only 4 rows are left after the key. Past(front) places the sequence
// beside the first of them, 6 rows are read backward and reversed in front, and selected grows by
// 6, so the same record stays highlighted. If nothing at all is read forward, the last page is
// shown instead.
void BROWSECLASS::FillForward(int32_t selected) {
    const int32_t size = PageSize();
    std::vector<Row> rows = Read(size, true);
    if (rows.empty()) {
        BOTTOM();
        return;
    }
    if (static_cast<int32_t>(rows.size()) < size && Past(rows.front())) {
        // The table ended first: the rows before make the page full.
        std::vector<Row> before = Read(size - static_cast<int32_t>(rows.size()), false);
        std::reverse(before.begin(), before.end());
        selected += static_cast<int32_t>(before.size());
        before.insert(before.end(), std::make_move_iterator(rows.begin()),
                      std::make_move_iterator(rows.end()));
        rows = std::move(before);
    }
    rows_ = std::move(rows);
    // rows_ is not empty here, so the upper bound is at least 0.
    selected_ =
        static_cast<size_t>(std::clamp(selected, 0, static_cast<int32_t>(rows_.size()) - 1));
    Show();
}

// Set places the sequence at the key's start; an empty table leaves rows_ empty, and Show then
// disables the view, change and delete buttons.
void BROWSECLASS::TOP() {
    if (current_ == 0) return;
    file_->Set(Active().key);
    rows_ = Read(PageSize(), true);
    selected_ = 0;
    Show();
}

// Rows read backward from the key's end are reversed into key order, with the last one
// highlighted.
void BROWSECLASS::BOTTOM() {
    if (current_ == 0) return;
    file_->Set(Active().key);
    rows_ = Read(PageSize(), false);
    std::reverse(rows_.begin(), rows_.end());
    selected_ = rows_.empty() ? 0 : rows_.size() - 1;
    Show();
}

// A full page read on replaces the page and keeps the highlight's index. Example: page 10 and only
// 3 more rows: 13 rows, the first 3 are dropped, and the last row is highlighted. If Past fails,
// nothing is read and the page stays, with its last row highlighted.
void BROWSECLASS::PAGEDOWN() {
    if (rows_.empty()) return;
    const int32_t size = PageSize();
    std::vector<Row> more;
    if (Past(rows_.back())) more = Read(size, true);
    if (static_cast<int32_t>(more.size()) == size) {
        rows_ = std::move(more);
    } else {
        // The end of the table: the page ends with its last row, which is highlighted.
        for (Row& row : more) rows_.push_back(std::move(row));
        if (static_cast<int32_t>(rows_.size()) > size)
            rows_.erase(rows_.begin(), rows_.end() - size);
        selected_ = rows_.size() - 1;
    }
    Show();
}

// Mirrors PAGEDOWN: rows read backward are reversed; a short read is put in front of the page, the
// page is cut back to its size and its first row is highlighted.
void BROWSECLASS::PAGEUP() {
    if (rows_.empty()) return;
    const int32_t size = PageSize();
    std::vector<Row> more;
    if (Past(rows_.front())) more = Read(size, false);
    std::reverse(more.begin(), more.end());
    if (static_cast<int32_t>(more.size()) == size) {
        rows_ = std::move(more);
    } else {
        for (Row& row : rows_) more.push_back(std::move(row));
        if (static_cast<int32_t>(more.size()) > size) more.resize(static_cast<size_t>(size));
        rows_ = std::move(more);
        selected_ = 0;
    }
    Show();
}

// Moves the highlight inside the page; at its last row it reads the one record after it and
// scrolls by one, dropping the top row when the page is full. At the table's end nothing changes.
void BROWSECLASS::DOWN() {
    if (rows_.empty()) return;
    if (selected_ + 1 < rows_.size()) {
        ++selected_;
    } else if (Past(rows_.back())) {
        std::vector<Row> next = Read(1, true);
        if (!next.empty()) {
            if (static_cast<int32_t>(rows_.size()) >= PageSize()) rows_.erase(rows_.begin());
            rows_.push_back(std::move(next.front()));
            selected_ = rows_.size() - 1;
        }
    }
    Show();
}

// Mirrors DOWN: the record before the first row is put on top, and the bottom row is dropped when
// the page is full.
void BROWSECLASS::UP() {
    if (rows_.empty()) return;
    if (selected_ > 0) {
        --selected_;
    } else if (Past(rows_.front())) {
        std::vector<Row> before = Read(1, false);
        if (!before.empty()) {
            if (static_cast<int32_t>(rows_.size()) >= PageSize()) rows_.pop_back();
            rows_.insert(rows_.begin(), std::move(before.front()));
            selected_ = 0;
        }
    }
    Show();
}

// Only works for an order whose locator has a bound field. The buffer is cleared first so the
// key's other fields hold no leftover values; SetAt then places the sequence at the located value.
void BROWSECLASS::LOCATE(char typed) {
    if (current_ == 0) return;
    const Order& order = Active();
    if (!order.locator || !order.locator->FIELD.Bound()) return;
    relate_->ME->FILE->Clear();
    order.locator->SET(typed);
    file_->SetAt(order.key);
    FillForward(0);
}

// Example: 25 asks the step for the key value a quarter of the way from first_ to last_; that
// value is put in the locator's field and read from. 0 or below goes to TOP, 100 or above to
// BOTTOM.
void BROWSECLASS::DRAGTO(int32_t percent) {
    if (current_ == 0) return;
    const Order& order = Active();
    if (!order.locator || !order.locator->FIELD.Bound()) return;
    if (percent <= 0) return TOP();
    if (percent >= 100) return BOTTOM();
    file_->Clear();
    order.locator->FIELD.Set(order.step->VALUEAT(percent / 100.0, first_, last_));
    file_->SetAt(order.key);
    FillForward(0);
}

// The bounds are read again because records may have been added or removed. The first row is
// copied because FillForward replaces rows_.
void BROWSECLASS::RESETFROMVIEW() {
    if (current_ == 0) return;
    ReadBounds();
    if (rows_.empty()) return TOP();
    const Row first = rows_.front();
    const auto selected = static_cast<int32_t>(selected_);
    if (file_->Reset(Active().key, first.position)) {
        FillForward(selected);
        return;
    }
    // The page's first record is gone: read on from the record after its place.
    if (!Past(first)) return TOP();
    FillForward(selected);
}

// filled_ is set even without a window, so SETSORT and Sized treat the page as read. The highlight
// goes to the window counted from 1, or as 0 for an empty list. Buttons left at 0 are skipped.
void BROWSECLASS::Show() {
    filled_ = true;
    window::Window* w = manager_->WINDOW();
    if (!w) return;
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows_.size());
    for (const Row& row : rows_) cells.push_back(row.cells);
    w->SetListRows(list_, cells, rows_.empty() ? 0 : static_cast<int32_t>(selected_) + 1);
    ShowThumb();
    const bool empty = rows_.empty();
    for (int32_t control : {VIEWCONTROL, CHANGECONTROL, DELETECONTROL}) {
        if (control) w->SetDisable(control, empty);
    }
    if (SELECTCONTROL) {
        w->SetDisable(SELECTCONTROL, empty || !SELECTING);
        w->SetHide(SELECTCONTROL, !SELECTING);
    }
}

void BROWSECLASS::ShowThumb() {
    window::Window* w = manager_->WINDOW();
    if (!w) return;
    // The thumb by the highlighted row's key value; none while the table fits on the page.
    int32_t thumb = -1;
    // Example: FRACTION 0.374 gives 37. A page shorter than the page size hides the thumb (-1).
    if (!rows_.empty() && static_cast<int32_t>(rows_.size()) >= PageSize()) {
        thumb = static_cast<int32_t>(
            std::lround(100 * Active().step->FRACTION(rows_[selected_].key, first_, last_)));
    }
    w->SetListThumb(list_, thumb);
}

// For view, change and delete, the highlighted record is read again by its position; if it is
// gone, the page is re-read and 0 is returned without running the procedure. An insert starts from
// a cleared buffer instead.
uint8_t BROWSECLASS::ASK(uint8_t request) {
    if (request != INSERTRECORD) {
        if (rows_.empty()) return 0;
        // The highlighted record, with its memos, is the one the update procedure gets.
        if (!file_->Get(rows_[selected_].position)) {
            RESETFROMVIEW();
            return 0;
        }
    } else {
        file_->Clear();
    }
    const uint8_t response = manager_->RUN(ASKPROCEDURE, request);
    if (response == REQUESTCOMPLETED) RESETFROMVIEW();
    // The list gets the focus back whatever the response was.
    if (window::Window* w = manager_->WINDOW()) w->Select(list_);
    return response;
}

// Handled events return Notify and the rest Benign; for buttons, ASK's response is dropped by the
// comma.
uint8_t BROWSECLASS::TAKEEVENT(WINDOWMANAGER&) {
    const int32_t field = FIELD();
    switch (EVENT()) {
    case EventCode::OpenWindow:
        opened_ = true;
        ReadBounds();
        TOP();
        break;
    // The page size may have changed; this only happens once a page has been shown.
    case EventCode::Sized:
        if (filled_) RESETFROMVIEW();
        break;
    case EventCode::Accepted:
        // The button numbers default to 0, so without this an event with no field would match
        // every unset button.
        if (field == 0) break;
        if (field == VIEWCONTROL) return ASK(VIEWRECORD), Level::Notify;
        if (field == CHANGECONTROL) return ASK(CHANGERECORD), Level::Notify;
        if (field == DELETECONTROL) return ASK(DELETERECORD), Level::Notify;
        if (field == INSERTCONTROL) return ASK(INSERTRECORD), Level::Notify;
        break;
    case EventCode::NewSelection:
        if (field == list_) {
            const int32_t row = manager_->WINDOW()->ListSelection(list_);
            if (row >= 1 && row <= static_cast<int32_t>(rows_.size())) {
                // The list shows the row the user chose already; filling it again would put new
                // rows under the pointer between the two clicks of a double-click, and the
                // second click would not make one.
                selected_ = static_cast<size_t>(row - 1);
                ShowThumb();
            }
            return Level::Notify;
        }
        break;
    case EventCode::ScrollDrag:
        if (field == list_) {
            DRAGTO(KEYCODE());
            return Level::Notify;
        }
        break;
    case EventCode::AlertKey: {
        if (field != list_) break;
        const int32_t key = KEYCODE();
        // With the KEY_CHARACTER bit set, the low byte is the typed character and goes to the
        // locator.
        if (key & window::KEY_CHARACTER) {
            LOCATE(static_cast<char>(key & 0xFF));
            return Level::Notify;
        }
        switch (key) {
        case window::KEY_UP:
            UP();
            break;
        case window::KEY_DOWN:
            DOWN();
            break;
        case window::KEY_PAGE_UP:
            PAGEUP();
            break;
        case window::KEY_PAGE_DOWN:
            PAGEDOWN();
            break;
        case window::KEY_HOME:
            TOP();
            break;
        case window::KEY_END:
            BOTTOM();
            break;
        case window::KEY_SHIFT_ENTER:
            if (VIEWCONTROL) ASK(VIEWRECORD);
            break;
        case window::KEY_CTRL_ENTER:
        case window::KEY_MOUSE_LEFT2:
            if (CHANGECONTROL) ASK(CHANGERECORD);
            break;
        case window::KEY_DELETE:
            if (DELETECONTROL) ASK(DELETERECORD);
            break;
        case window::KEY_INSERT:
            if (INSERTCONTROL) ASK(INSERTRECORD);
            break;
        // Keys not listed go back to the window as Benign; a request key with no button set is
        // still taken.
        default:
            return Level::Benign;
        }
        return Level::Notify;
    }
    default:
        break;
    }
    return Level::Benign;
}

// KEY_CHARACTER is included so that typed characters reach LOCATE.
std::vector<int32_t> BROWSECLASS::ALERTKEYS() const {
    return {window::KEY_UP,     window::KEY_DOWN,   window::KEY_PAGE_UP,     window::KEY_PAGE_DOWN,
            window::KEY_HOME,   window::KEY_END,    window::KEY_SHIFT_ENTER, window::KEY_CTRL_ENTER,
            window::KEY_DELETE, window::KEY_INSERT, window::KEY_CHARACTER};
}

// The orders and fields are kept. Clearing opened_ and filled_ makes the next OpenWindow read the
// first page again.
void BROWSECLASS::KILL() {
    rows_.clear();
    filled_ = false;
    opened_ = false;
}

}  // namespace framework
