/*
 * Keeps the counters of a record pass. INIT stores the view, the thermometer and the estimate;
 * RESET rewinds the view and sets the total. NEXT then reads one record at a time, counts it,
 * updates the thermometer and calls TAKERECORD.
 */
#include "framework/report/process_class.h"

#include <algorithm>

namespace framework {

void PROCESSCLASS::INIT(tables::File& view, RELATIONMANAGER* relation, int32_t percent_text_control,
                        uint8_t& thermometer, int64_t estimate) {
    view_ = &view;
    relation_ = relation;
    percent_text_control_ = percent_text_control;
    thermometer_ = &thermometer;
    estimate_ = estimate;
    *thermometer_ = 0;
}

void PROCESSCLASS::RESET() {
    RECORDSPROCESSED = 0;
    RECORDSTOPROCESS = estimate_;
    if (!view_) return;
    view_->Set();
    // An estimate of zero or less uses the view's record count; a negative count becomes 0.
    if (estimate_ <= 0) RECORDSTOPROCESS = std::max<int64_t>(0, view_->Records());
    if (thermometer_) *thermometer_ = 0;
}

bool PROCESSCLASS::NEXT() {
    // RECORDSPROCESSED stays unchanged on the read that fails at the end.
    if (!view_ || !view_->Next()) return false;
    ++RECORDSPROCESSED;
    // A view that grew during the pass never shows more than 100%.
    if (RECORDSPROCESSED > RECORDSTOPROCESS) RECORDSTOPROCESS = RECORDSPROCESSED;
    if (thermometer_) *thermometer_ = PERCENT();
    TAKERECORD();
    return true;
}

uint8_t PROCESSCLASS::PERCENT() const {
    if (RECORDSTOPROCESS <= 0) return 0;
    // The integer division truncates: 37 of 150 records gives 3700 / 150 = 24.
    return static_cast<uint8_t>(std::min<int64_t>(100, RECORDSPROCESSED * 100 / RECORDSTOPROCESS));
}

}  // namespace framework
