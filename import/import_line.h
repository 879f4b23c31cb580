// Splitting one line of "import.txt" into the thirteen fields of a customer, and reading the two
// number fields. Pure functions over bytes: the customer import and the trial import share them,
// and the fuzz target feeds them directly.
//
// A line holds 13 fields in this order, each ended by the delimiter ("," or "|"):
//
//   #   FIELD            GOES TO        #   FIELD        GOES TO
//   1   company          CUS:COMPANY    8   ZIP code     CUS:ZIP      (number)
//   2   first name       CUS:FNAME      9   credit       CUS:CREDIT   (number)
//   3   last name        CUS:LNAME      10  contact      CUS:CONTACT
//   4   address          CUS:ADDRESS    11  phone        CUS:PHONE
//   5   address line 2   CUS:ADDRESS2   12  fax          CUS:FAX
//   6   city             CUS:CITY       13  e-mail       CUS:EMAIL
//   7   state            CUS:STATE
//
// There is no quoting and no escape: a delimiter always ends a field; blanks are kept; text after
// the thirteenth delimiter is ignored. A field whose closing delimiter is missing (the last
// fields of a short line) takes the rest of the line, and every field after it is empty: the
// common short form "a,b,...,mail" without the final delimiter reads as the user meant it. The
// fields are pieces of `line`; nothing outside it is read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace loadmere {

inline constexpr std::size_t kImportFieldCount = 13;

enum ImportField : std::size_t {
    FieldCompany,
    FieldFirstName,
    FieldLastName,
    FieldAddress,
    FieldAddress2,
    FieldCity,
    FieldState,
    FieldZip,
    FieldCredit,
    FieldContact,
    FieldPhone,
    FieldFax,
    FieldEmail,
};

using ImportFields = std::array<std::string_view, kImportFieldCount>;

// The delimiter of a DELIMITED choice: "," for "C", "|" for "P" (and for anything else, which
// the Import Tool never stores, a comma).
[[nodiscard]] char ImportDelimiter(char delimited);

[[nodiscard]] ImportFields SplitImportLine(std::string_view line, char delimiter);

// The value of a number field as a decimal with `places` decimal places, scaled (12.34 with two
// places is 1234): blanks around it are dropped; an optional sign, digits and at most one
// decimal point ("501", "-3", "100.50", ".5") make a number; any other text, or no digit at all,
// is 0. More places than `places` are rounded half away from zero on the decimal digits
// themselves, so that the text's value is what is stored ("1.005" with two places is 101,
// "-12.345" is -1235); no binary fraction comes in between. A value beyond the range of the
// result gives the largest of its sign; the caller's field decides how a value too large for it
// is stored.
[[nodiscard]] int64_t ImportScaled(std::string_view text, int places);

}  // namespace loadmere
