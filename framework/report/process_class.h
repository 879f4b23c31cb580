// PROCESSCLASS: a pass over a view, one record after the other, that the report manager drives
// on its window's timer.
//
// The view here is a table read in file order (no sort order), as every pass of these programs
// is. The pass counts what it has read against the view's RECORDS (or the estimate given) and
// keeps the percentage in the thermometer variable, which the window's progress bar shows.
// TAKERECORD is the step for each record read; the framework's does nothing, so a pass without
// one reads every record and changes nothing.
#pragma once

#include <cstdint>

#include "tables/file.h"

class RELATIONMANAGER;

namespace framework {

class PROCESSCLASS {
public:
    virtual ~PROCESSCLASS() = default;

    void INIT(tables::File& view, RELATIONMANAGER* relation, int32_t percent_text_control,
              uint8_t& thermometer, int64_t estimate = 0);
    void KILL() {}

    // Starts the pass from the view's first record; RECORDSTOPROCESS becomes the view's count.
    void RESET();
    // Reads the next record and runs TAKERECORD. False at the end of the view (or when the view
    // cannot be read further).
    bool NEXT();
    virtual void TAKERECORD() {}

    // The percentage done, 0 to 100, also put into the thermometer variable.
    uint8_t PERCENT() const;
    int32_t PERCENTTEXTCONTROL() const { return percent_text_control_; }

    int64_t RECORDSPROCESSED = 0;
    int64_t RECORDSTOPROCESS = 0;

private:
    tables::File* view_ = nullptr;
    RELATIONMANAGER* relation_ = nullptr;
    int32_t percent_text_control_ = 0;
    uint8_t* thermometer_ = nullptr;
    int64_t estimate_ = 0;
};

}  // namespace framework
