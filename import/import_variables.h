// The Import Tool's program variables: global to Loadmere, so every thread and every open Import
// Tool window shares them, and they keep their values for the whole run. Text variables are
// blank-padded to their length.
//
// The trial import writes the sample fields (COMPANY to EMAIL) on its own thread while Import
// Tool windows show them on theirs: every read or write of them is made while holding
// SampleFieldsLock(), so a window never shows half of one line and half of another.
#pragma once

#include <cstdint>
#include <mutex>

#include "dictionary/records.h"
#include "import/import_line.h"

// Delimiter choice: "C" comma, "P" pipe; blank at program start.
extern tables::String<1> DELIMITED;

// Sample fields, filled by the trial import.
extern tables::String<65> COMPANY;
extern tables::String<15> FNAME;
extern tables::String<15> LNAME;
extern tables::String<30> ADDRESS;
extern tables::String<30> ADDRESS2;
extern tables::String<30> CITY;
extern tables::String<2> STATE;
extern decltype(CUSTOMER_RECORD::ZIP) ZIP;
extern decltype(CUSTOMER_RECORD::CREDIT) CREDIT;
extern tables::String<45> CONTACT;
extern tables::String<14> PHONE;
extern tables::String<14> FAX;
extern tables::String<45> EMAIL;
// Shown as "Type:"; nothing sets it.
extern tables::String<5> STATTYPE;

// The three day entries of the Import Tool (the import itself uses fixed values).
extern double RESEND;
extern uint32_t NETDATE;
extern int32_t WARNING;

namespace loadmere {

std::mutex& SampleFieldsLock();

// Stores the fields of one line into the sample fields (under SampleFieldsLock()).
void SetSampleFields(const ImportFields& fields);
// Blanks the sample fields, ZIP and CREDIT to 0; STATTYPE is left as it is.
void ClearSampleFields();

}  // namespace loadmere
