/*
 * Defines the Import Tool's global variables and the two writers of the sample fields. Each writer
 * holds SampleFieldsLock() for its whole body, so a reader holding the same lock sees all of one
 * line's values or all blanks.
 */
#include "import/import_variables.h"

tables::String<1> DELIMITED;
tables::String<65> COMPANY;
tables::String<15> FNAME;
tables::String<15> LNAME;
tables::String<30> ADDRESS;
tables::String<30> ADDRESS2;
tables::String<30> CITY;
tables::String<2> STATE;
decltype(CUSTOMER_RECORD::ZIP) ZIP;
decltype(CUSTOMER_RECORD::CREDIT) CREDIT;
tables::String<45> CONTACT;
tables::String<14> PHONE;
tables::String<14> FAX;
tables::String<45> EMAIL;
tables::String<5> STATTYPE;
double RESEND = 0;
uint32_t NETDATE = 0;
int32_t WARNING = 0;

namespace loadmere {

// A function-local static, so the mutex is constructed on its first use from any thread, whatever
// the order of static initialisation.
std::mutex& SampleFieldsLock() {
    static std::mutex lock;
    return lock;
}

void SetSampleFields(const ImportFields& fields) {
    std::lock_guard hold(SampleFieldsLock());
    COMPANY = fields[FieldCompany];
    FNAME = fields[FieldFirstName];
    LNAME = fields[FieldLastName];
    ADDRESS = fields[FieldAddress];
    ADDRESS2 = fields[FieldAddress2];
    CITY = fields[FieldCity];
    STATE = fields[FieldState];
    // ZIP and CREDIT take the scaled integer at their own number of places, so text that is not a
    // number stores 0.
    ZIP.SetScaled(ImportScaled(fields[FieldZip], ZIP.kPlaces));
    CREDIT.SetScaled(ImportScaled(fields[FieldCredit], CREDIT.kPlaces));
    CONTACT = fields[FieldContact];
    PHONE = fields[FieldPhone];
    FAX = fields[FieldFax];
    EMAIL = fields[FieldEmail];
}

void ClearSampleFields() {
    std::lock_guard hold(SampleFieldsLock());
    // Every sample field is cleared under the same lock, so a reader never sees a mix of old and
    // blank values.
    for (auto* text : {&FNAME, &LNAME}) text->Clear();
    COMPANY.Clear();
    ADDRESS.Clear();
    ADDRESS2.Clear();
    CITY.Clear();
    STATE.Clear();
    CONTACT.Clear();
    PHONE.Clear();
    FAX.Clear();
    EMAIL.Clear();
    ZIP.Clear();
    CREDIT.Clear();
}

}  // namespace loadmere
