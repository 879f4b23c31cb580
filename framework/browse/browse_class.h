// BROWSECLASS: a list control filled from a table in the order of one of its keys, one page at a
// time.
//
// The browse never reads the table whole: a page is read by key from where the list stands
// (the row after the page's last, before its first, at a key value), so opening, paging,
// scrolling and locating cost the same whatever the table's size. Each row keeps its record's
// position and bytes, so the page can be read again from where it stood.
//
// Set-up, in the procedure's INIT after the window has opened:
//     BRW1.INIT(LIST, *RELATE_CUSTOMER, THISWINDOW);
//     BRW1.ADDSORTORDER(step, CUS_keycompany); BRW1.ADDLOCATOR(locator); ...
//     BRW1.ADDFIELD(window::Use(CUS.CUSNUM)); ...     columns in the format's order, then the
//                                                     row's other fields
//     BRW1.VIEWCONTROL = ...; BRW1.DELETECONTROL = ...; BRW1.ASKPROCEDURE = 1;
//     THISWINDOW.ADDITEM(BRW1);
// The first page is read when the window's OpenWindow event comes (the list's size is known
// then). The list's keys (alerts), its scroll bar, a typed character (the locator), the buttons
// given as controls and the toolbar (TOOLBARCLASS) move through the table and raise the requests:
//   view    the view control, Shift+Enter
//   change  the change control, Ctrl+Enter, a double-click on a row
//   delete  the delete control, the Delete key
//   insert  the insert control, the Insert key (nothing without an insert control)
// A request reads the highlighted record with its memos into the buffer and runs the update
// procedure through the window manager's RUN; a completed request reads the page again.
// The view, change and delete controls are disabled while the list is empty; the select control
// stays hidden and disabled unless the browse selects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/browse/step_classes.h"
#include "framework/files/relation_manager.h"
#include "framework/window/model/picture.h"
#include "framework/window/thread/window_manager.h"
#include "tables/file.h"

namespace framework {

class BROWSECLASS : public WindowComponent {
public:
    void INIT(int32_t list, RELATIONMANAGER& relate, WINDOWMANAGER& manager);
    // A sort order on `key`; returns its number (from 1). The first one added is active.
    int ADDSORTORDER(STEPCLASS& step, tables::KeyRef key);
    // The locator of the sort order added last.
    void ADDLOCATOR(STEPLOCATORCLASS& locator);
    void ADDFIELD(window::UseBinding field);
    // Makes the order active and reads its first page; false when it was active already.
    bool SETSORT(int order);
    // Makes the order active without reading (before the window has opened).
    void SETSORTONLY(int order) {
        if (order >= 1 && order <= static_cast<int>(orders_.size())) current_ = order;
    }
    int CURRENTSORT() const { return current_; }

    // Moving through the table.
    void TOP();
    void BOTTOM();
    void PAGEUP();
    void PAGEDOWN();
    void UP();
    void DOWN();
    void LOCATE(char typed);
    void DRAGTO(int32_t percent);
    // Reads the page again from where it stood (a record that is gone: from its key value).
    void RESETFROMVIEW();
    // Raises a request on the highlighted row; returns the response (0: none raised).
    uint8_t ASK(uint8_t request);

    int32_t LISTCONTROL() const { return list_; }
    bool EMPTY() const { return rows_.empty(); }
    size_t ROWS() const { return rows_.size(); }

    uint8_t TAKEEVENT(WINDOWMANAGER& manager) override;
    std::vector<int32_t> ALERTKEYS() const override;
    void KILL() override;

    int32_t SELECTCONTROL = 0;
    int32_t VIEWCONTROL = 0;
    int32_t CHANGECONTROL = 0;
    int32_t DELETECONTROL = 0;
    int32_t INSERTCONTROL = 0;
    int32_t ASKPROCEDURE = 0;
    bool SELECTING = false;

private:
    struct Order {
        STEPCLASS* step = nullptr;
        tables::KeyRef key{};
        STEPLOCATORCLASS* locator = nullptr;
    };
    struct Row {
        tables::Position position = 0;
        std::vector<uint8_t> record;
        window::Value key;
        std::vector<std::string> cells;
    };

    const Order& Active() const { return orders_[static_cast<size_t>(current_ - 1)]; }
    int32_t PageSize();
    // Reads up to `count` rows on in the sequence set on the file.
    std::vector<Row> Read(int32_t count, bool forward);
    // Sets the sequence just past a row: the next read in either direction reads the record
    // beside it in the key's order. The row's key value and position place it, so a row another
    // program deleted (or changed) meanwhile leads on to the records after (or before) it.
    bool Past(const Row& row);
    // Fills the page from rows read forward from the sequence set, completing it backward when
    // the table ends first.
    void FillForward(int32_t selected);
    void ReadBounds();
    // Shows the page with its highlighted row, the thumb and the buttons' state.
    void Show();
    // Places the thumb by the highlighted row.
    void ShowThumb();
    window::Value KeyOfBuffer() const;

    int32_t list_ = 0;
    RELATIONMANAGER* relate_ = nullptr;
    tables::File* file_ = nullptr;
    WINDOWMANAGER* manager_ = nullptr;
    std::vector<Order> orders_;
    std::vector<window::UseBinding> fields_;
    std::vector<window::Picture> pictures_;  // of the list's columns, parsed once
    int current_ = 0;
    std::vector<Row> rows_;
    size_t selected_ = 0;  // index into rows_
    window::Value first_, last_;
    bool filled_ = false;
    bool opened_ = false;
};

}  // namespace framework
