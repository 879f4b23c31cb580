// The seven shared tables: record layouts, keys and memos, byte for byte as the invoicing
// application stores them.
//
// Each record is a packed struct (no alignment gaps) with its OFFSET / SIZE table above it and
// static_asserts on its size and every offset. Each table's declaration (<TABLE>_DEF) gives the
// drivers its fields, keys and memos; keys are referred to by constants named after them
// (`CUS:Keycusnum` -> CUS_Keycusnum). Every key has one component and compares text without
// regard to letter case; the file name of a keyed table is its label cut to eight characters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables/field_types.h"
#include "tables/table_def.h"

// CUSTOMER (366 bytes), prefix CUS, file "CUSTOMER.TPS". Little-endian numbers.
//
//   OFFSET  SIZE  FIELD             TYPE
//   0       4     CUS:CUSNUM        LONG
//   4       8     CUS:RESEND        REAL
//   12      4     CUS:NETDATE       ULONG
//   16      1     CUS:NOHTML        STRING(1)
//   17      4     CUS:WARNING       LONG
//   21      65    CUS:COMPANY       STRING(65)
//   86      20    CUS:ADDEDBY       STRING(20)
//   106     4     CUS:ADDEDDATE     DATE
//   110     15    CUS:FNAME         STRING(15)
//   125     15    CUS:LNAME         STRING(15)
//   140     3     CUS:ACTIVE        STRING(3)
//   143     30    CUS:ADDRESS       STRING(30)
//   173     30    CUS:ADDRESS2      STRING(30)
//   203     45    CUS:CONTACT       STRING(45)
//   248     30    CUS:CITY          STRING(30)
//   278     2     CUS:STATE         STRING(2)
//   280     3     CUS:ZIP           DECIMAL(3, 0)
//   283     5     CUS:CREDIT        DECIMAL(5, 2)
//   288     14    CUS:PHONE         STRING(14)
//   302     14    CUS:FAX           STRING(14)
//   316     45    CUS:EMAIL         STRING(45)
//   361     5     CUS:STATTYPE      STRING(5)
#pragma pack(push, 1)
struct CUSTOMER_RECORD {
    // Members follow file order exactly. Each member's offset is pinned by an assert below, so
    // inserting or resizing one moves every later field and stops the build.
    int32_t CUSNUM;
    // This RESEND is an 8-byte REAL, while INV:RESEND in the invoice record is a 4-byte DATE.
    double RESEND;
    // NETDATE is an unsigned ULONG, not a DATE like ADDEDDATE.
    uint32_t NETDATE;
    tables::String<1> NOHTML;
    // WARNING starts at byte 17, right after the 1-byte NOHTML. Only pack(1) keeps it there; a
    // compiler aligning int32_t to 4 bytes would place it at 20, and the offset assert would fail.
    int32_t WARNING;
    tables::String<65> COMPANY;
    tables::String<20> ADDEDBY;
    tables::Date ADDEDDATE;
    tables::String<15> FNAME;
    tables::String<15> LNAME;
    // Three bytes, so 'Yes' fills it exactly. The customer manager's id 11 check accepts only
    // 'Yes' or 'No' after trimming trailing blanks.
    tables::String<3> ACTIVE;
    tables::String<30> ADDRESS;
    tables::String<30> ADDRESS2;
    tables::String<45> CONTACT;
    tables::String<30> CITY;
    tables::String<2> STATE;
    // Decimal<3, 0> takes 3 bytes, as the SIZE column shows, so ZIP spans bytes 280 to 282 and
    // CREDIT begins at 283.
    tables::Decimal<3, 0> ZIP;
    // Five bytes with two decimal places, the same shape as INV:PAYMENT, INV:TOTAL, ITE:PRICE and
    // BSE:PRICE.
    tables::Decimal<5, 2> CREDIT;
    tables::String<14> PHONE;
    tables::String<14> FAX;
    tables::String<45> EMAIL;
    // Ends at 361 + 5 = 366, the record size asserted below. The manager's id 23 check accepts
    // 'Paper', 'EMail' or 'Both'.
    tables::String<5> STATTYPE;
};
#pragma pack(pop)
// Must agree with the 366 passed to CUSTOMER_DEF; both restate the layout table above.
static_assert(sizeof(CUSTOMER_RECORD) == 366);
static_assert(offsetof(CUSTOMER_RECORD, CUSNUM) == 0);
static_assert(offsetof(CUSTOMER_RECORD, RESEND) == 4);
static_assert(offsetof(CUSTOMER_RECORD, NETDATE) == 12);
static_assert(offsetof(CUSTOMER_RECORD, NOHTML) == 16);
// The first offset a naturally aligned layout would get wrong: 17 rather than 20.
static_assert(offsetof(CUSTOMER_RECORD, WARNING) == 17);
static_assert(offsetof(CUSTOMER_RECORD, COMPANY) == 21);
static_assert(offsetof(CUSTOMER_RECORD, ADDEDBY) == 86);
static_assert(offsetof(CUSTOMER_RECORD, ADDEDDATE) == 106);
static_assert(offsetof(CUSTOMER_RECORD, FNAME) == 110);
static_assert(offsetof(CUSTOMER_RECORD, LNAME) == 125);
static_assert(offsetof(CUSTOMER_RECORD, ACTIVE) == 140);
static_assert(offsetof(CUSTOMER_RECORD, ADDRESS) == 143);
static_assert(offsetof(CUSTOMER_RECORD, ADDRESS2) == 173);
static_assert(offsetof(CUSTOMER_RECORD, CONTACT) == 203);
static_assert(offsetof(CUSTOMER_RECORD, CITY) == 248);
static_assert(offsetof(CUSTOMER_RECORD, STATE) == 278);
static_assert(offsetof(CUSTOMER_RECORD, ZIP) == 280);
static_assert(offsetof(CUSTOMER_RECORD, CREDIT) == 283);
static_assert(offsetof(CUSTOMER_RECORD, PHONE) == 288);
static_assert(offsetof(CUSTOMER_RECORD, FAX) == 302);
static_assert(offsetof(CUSTOMER_RECORD, EMAIL) == 316);
static_assert(offsetof(CUSTOMER_RECORD, STATTYPE) == 361);

// One row per member, in struct order. Offsets come from offsetof, so only the type, byte size and
// decimal places are written by hand; the size repeats the member's width, for example 4 for LONG
// and 8 for REAL.
inline constexpr tables::FieldDef CUSTOMER_FIELDS[] = {
    {"CUS:CUSNUM", tables::FieldType::Long, offsetof(CUSTOMER_RECORD, CUSNUM), 4, 0},
    {"CUS:RESEND", tables::FieldType::Real, offsetof(CUSTOMER_RECORD, RESEND), 8, 0},
    {"CUS:NETDATE", tables::FieldType::ULong, offsetof(CUSTOMER_RECORD, NETDATE), 4, 0},
    {"CUS:NOHTML", tables::FieldType::String, offsetof(CUSTOMER_RECORD, NOHTML), 1, 0},
    {"CUS:WARNING", tables::FieldType::Long, offsetof(CUSTOMER_RECORD, WARNING), 4, 0},
    {"CUS:COMPANY", tables::FieldType::String, offsetof(CUSTOMER_RECORD, COMPANY), 65, 0},
    {"CUS:ADDEDBY", tables::FieldType::String, offsetof(CUSTOMER_RECORD, ADDEDBY), 20, 0},
    {"CUS:ADDEDDATE", tables::FieldType::Date, offsetof(CUSTOMER_RECORD, ADDEDDATE), 4, 0},
    {"CUS:FNAME", tables::FieldType::String, offsetof(CUSTOMER_RECORD, FNAME), 15, 0},
    {"CUS:LNAME", tables::FieldType::String, offsetof(CUSTOMER_RECORD, LNAME), 15, 0},
    {"CUS:ACTIVE", tables::FieldType::String, offsetof(CUSTOMER_RECORD, ACTIVE), 3, 0},
    {"CUS:ADDRESS", tables::FieldType::String, offsetof(CUSTOMER_RECORD, ADDRESS), 30, 0},
    {"CUS:ADDRESS2", tables::FieldType::String, offsetof(CUSTOMER_RECORD, ADDRESS2), 30, 0},
    {"CUS:CONTACT", tables::FieldType::String, offsetof(CUSTOMER_RECORD, CONTACT), 45, 0},
    {"CUS:CITY", tables::FieldType::String, offsetof(CUSTOMER_RECORD, CITY), 30, 0},
    {"CUS:STATE", tables::FieldType::String, offsetof(CUSTOMER_RECORD, STATE), 2, 0},
    {"CUS:ZIP", tables::FieldType::Decimal, offsetof(CUSTOMER_RECORD, ZIP), 3, 0},
    {"CUS:CREDIT", tables::FieldType::Decimal, offsetof(CUSTOMER_RECORD, CREDIT), 5, 2},
    {"CUS:PHONE", tables::FieldType::String, offsetof(CUSTOMER_RECORD, PHONE), 14, 0},
    {"CUS:FAX", tables::FieldType::String, offsetof(CUSTOMER_RECORD, FAX), 14, 0},
    {"CUS:EMAIL", tables::FieldType::String, offsetof(CUSTOMER_RECORD, EMAIL), 45, 0},
    {"CUS:STATTYPE", tables::FieldType::String, offsetof(CUSTOMER_RECORD, STATTYPE), 5, 0},
};
// Each row gives a key's name, then the 0-based position in CUSTOMER_FIELDS of its one field: 5 is
// CUS:COMPANY, 16 is CUS:ZIP, 18 is CUS:PHONE and 9 is CUS:LNAME. Reordering CUSTOMER_FIELDS would
// leave these numbers naming other fields. The four flags are read as tables::KeyDef defines them.
inline constexpr tables::KeyDef CUSTOMER_KEYS[] = {
    {"CUS:Keycusnum", 0, false, true, true, true},  {"CUS:keycompany", 5, false, false, true, true},
    {"CUS:KeyZIP", 16, false, false, true, true},   {"CUS:keyphone", 18, false, false, true, true},
    {"CUS:Keylname", 9, false, false, false, true},
};
// 50000 is the size the customer manager passes to BIND for this memo.
inline constexpr tables::MemoDef CUSTOMER_MEMOS[] = {
    {"CUS:CUSNOTES", 50000, true},
};
// The third string is the file name. 'CUSTOMER' is exactly eight characters, so cutting the label
// leaves it whole.
inline constexpr tables::TableDef CUSTOMER_DEF{"CUSTOMER",          "CUS",         "CUSTOMER",
                                               tables::Driver::Tps, 366,           CUSTOMER_FIELDS,
                                               CUSTOMER_KEYS,       CUSTOMER_MEMOS};
// A compile-time check on the field table; a false result from tables::FieldsArePacked stops the
// build.
static_assert(tables::FieldsArePacked(CUSTOMER_DEF));
// Each constant is found by name in CUSTOMER_DEF, so renaming an entry in CUSTOMER_KEYS means
// changing the matching string here too.
inline constexpr tables::KeyRef CUS_Keycusnum = tables::KeyOf(CUSTOMER_DEF, "CUS:Keycusnum");
inline constexpr tables::KeyRef CUS_keycompany = tables::KeyOf(CUSTOMER_DEF, "CUS:keycompany");
inline constexpr tables::KeyRef CUS_KeyZIP = tables::KeyOf(CUSTOMER_DEF, "CUS:KeyZIP");
inline constexpr tables::KeyRef CUS_keyphone = tables::KeyOf(CUSTOMER_DEF, "CUS:keyphone");
inline constexpr tables::KeyRef CUS_Keylname = tables::KeyOf(CUSTOMER_DEF, "CUS:Keylname");

// INVOICE (98 bytes), prefix INV, file "INVOICE.TPS". Little-endian numbers.
//
//   OFFSET  SIZE  FIELD             TYPE
//   0       4     INV:CUSNUM        LONG
//   4       1     INV:QUOTE         STRING(1)
//   5       4     INV:INVSERNUM     LONG
//   9       20    INV:ADDEDBY       STRING(20)
//   29      4     INV:ADDDATE       DATE
//   33      9     INV:INV_NUM       DECIMAL(9, 0)
//   42      1     INV:NEW1          STRING(1)
//   43      4     INV:TRANSDATE     DATE
//   47      5     INV:PAYMENT       DECIMAL(5, 2)
//   52      4     INV:INVDATE       DATE
//   56      4     INV:PAYDATE       DATE
//   60      4     INV:DUEDATE       DATE
//   64      4     INV:RESEND        DATE
//   68      20    INV:SENT          STRING(20)
//   88      5     INV:TOTAL         DECIMAL(5, 2)
//   93      5     INV:PAID          STRING(5)
#pragma pack(push, 1)
struct INVOICE_RECORD {
    // The same LONG type as CUS:CUSNUM, and the one field of INV:Keycusnum.
    int32_t CUSNUM;
    tables::String<1> QUOTE;
    // Starts at byte 5, after the 1-byte QUOTE, so it is unaligned in every record; only pack(1)
    // allows that.
    int32_t INVSERNUM;
    tables::String<20> ADDEDBY;
    tables::Date ADDDATE;
    // A 9-byte Decimal<9, 0>, the same shape as ITE:INV_NUMBER.
    tables::Decimal<9, 0> INV_NUM;
    tables::String<1> NEW1;
    tables::Date TRANSDATE;
    tables::Decimal<5, 2> PAYMENT;
    tables::Date INVDATE;
    tables::Date PAYDATE;
    tables::Date DUEDATE;
    // A DATE here, unlike the REAL RESEND fields of CUSTOMER and CONFIG.
    tables::Date RESEND;
    tables::String<20> SENT;
    tables::Decimal<5, 2> TOTAL;
    // Five bytes, filled exactly by 'Quote'. The invoice manager's id 17 check accepts 'No', 'Yes'
    // or 'Quote'.
    tables::String<5> PAID;
};
#pragma pack(pop)
// 93 + 5 = 98, the end of PAID.
static_assert(sizeof(INVOICE_RECORD) == 98);
static_assert(offsetof(INVOICE_RECORD, CUSNUM) == 0);
static_assert(offsetof(INVOICE_RECORD, QUOTE) == 4);
static_assert(offsetof(INVOICE_RECORD, INVSERNUM) == 5);
static_assert(offsetof(INVOICE_RECORD, ADDEDBY) == 9);
static_assert(offsetof(INVOICE_RECORD, ADDDATE) == 29);
static_assert(offsetof(INVOICE_RECORD, INV_NUM) == 33);
static_assert(offsetof(INVOICE_RECORD, NEW1) == 42);
static_assert(offsetof(INVOICE_RECORD, TRANSDATE) == 43);
static_assert(offsetof(INVOICE_RECORD, PAYMENT) == 47);
static_assert(offsetof(INVOICE_RECORD, INVDATE) == 52);
static_assert(offsetof(INVOICE_RECORD, PAYDATE) == 56);
static_assert(offsetof(INVOICE_RECORD, DUEDATE) == 60);
static_assert(offsetof(INVOICE_RECORD, RESEND) == 64);
static_assert(offsetof(INVOICE_RECORD, SENT) == 68);
static_assert(offsetof(INVOICE_RECORD, TOTAL) == 88);
static_assert(offsetof(INVOICE_RECORD, PAID) == 93);

// Five of the sixteen rows are DATE fields, each 4 bytes wide, like the Date members above.
inline constexpr tables::FieldDef INVOICE_FIELDS[] = {
    {"INV:CUSNUM", tables::FieldType::Long, offsetof(INVOICE_RECORD, CUSNUM), 4, 0},
    {"INV:QUOTE", tables::FieldType::String, offsetof(INVOICE_RECORD, QUOTE), 1, 0},
    {"INV:INVSERNUM", tables::FieldType::Long, offsetof(INVOICE_RECORD, INVSERNUM), 4, 0},
    {"INV:ADDEDBY", tables::FieldType::String, offsetof(INVOICE_RECORD, ADDEDBY), 20, 0},
    {"INV:ADDDATE", tables::FieldType::Date, offsetof(INVOICE_RECORD, ADDDATE), 4, 0},
    {"INV:INV_NUM", tables::FieldType::Decimal, offsetof(INVOICE_RECORD, INV_NUM), 9, 0},
    {"INV:NEW1", tables::FieldType::String, offsetof(INVOICE_RECORD, NEW1), 1, 0},
    {"INV:TRANSDATE", tables::FieldType::Date, offsetof(INVOICE_RECORD, TRANSDATE), 4, 0},
    {"INV:PAYMENT", tables::FieldType::Decimal, offsetof(INVOICE_RECORD, PAYMENT), 5, 2},
    {"INV:INVDATE", tables::FieldType::Date, offsetof(INVOICE_RECORD, INVDATE), 4, 0},
    {"INV:PAYDATE", tables::FieldType::Date, offsetof(INVOICE_RECORD, PAYDATE), 4, 0},
    {"INV:DUEDATE", tables::FieldType::Date, offsetof(INVOICE_RECORD, DUEDATE), 4, 0},
    {"INV:RESEND", tables::FieldType::Date, offsetof(INVOICE_RECORD, RESEND), 4, 0},
    {"INV:SENT", tables::FieldType::String, offsetof(INVOICE_RECORD, SENT), 20, 0},
    {"INV:TOTAL", tables::FieldType::Decimal, offsetof(INVOICE_RECORD, TOTAL), 5, 2},
    {"INV:PAID", tables::FieldType::String, offsetof(INVOICE_RECORD, PAID), 5, 0},
};
// Field positions: 0 CUSNUM, 2 INVSERNUM, 5 INV_NUM, 9 INVDATE, 11 DUEDATE, 12 RESEND and 15 PAID.
// The first flag is set on the last five keys only.
inline constexpr tables::KeyDef INVOICE_KEYS[] = {
    {"INV:Keycusnum", 0, false, false, false, true},
    {"INV:keyinvsernum", 2, false, false, true, true},
    {"INV:Keyinv_num", 5, true, false, false, true},
    {"INV:Keyinvdate", 9, true, false, false, true},
    {"INV:Keyduedate", 11, true, false, false, true},
    {"INV:Keyresend", 12, true, false, false, true},
    {"INV:Keypaid", 15, true, false, false, true},
};
// Two memos: INV:INVNOTE with size 1000 and INV:INVNOTES with size 50000, in the order the invoice
// manager binds them.
inline constexpr tables::MemoDef INVOICE_MEMOS[] = {
    {"INV:INVNOTE", 1000, false},
    {"INV:INVNOTES", 50000, true},
};
// 'INVOICE' is seven characters, so the file name needs no cutting.
inline constexpr tables::TableDef INVOICE_DEF{"INVOICE",           "INV",        "INVOICE",
                                              tables::Driver::Tps, 98,           INVOICE_FIELDS,
                                              INVOICE_KEYS,        INVOICE_MEMOS};
static_assert(tables::FieldsArePacked(INVOICE_DEF));
// Renaming an entry in INVOICE_KEYS means changing the matching string in these lookups too.
inline constexpr tables::KeyRef INV_Keycusnum = tables::KeyOf(INVOICE_DEF, "INV:Keycusnum");
inline constexpr tables::KeyRef INV_keyinvsernum = tables::KeyOf(INVOICE_DEF, "INV:keyinvsernum");
inline constexpr tables::KeyRef INV_Keyinv_num = tables::KeyOf(INVOICE_DEF, "INV:Keyinv_num");
inline constexpr tables::KeyRef INV_Keyinvdate = tables::KeyOf(INVOICE_DEF, "INV:Keyinvdate");
inline constexpr tables::KeyRef INV_Keyduedate = tables::KeyOf(INVOICE_DEF, "INV:Keyduedate");
inline constexpr tables::KeyRef INV_Keyresend = tables::KeyOf(INVOICE_DEF, "INV:Keyresend");
inline constexpr tables::KeyRef INV_Keypaid = tables::KeyOf(INVOICE_DEF, "INV:Keypaid");

// ITEMS (129 bytes), prefix ITE, file "ITEMS.TPS". Little-endian numbers.
//
//   OFFSET  SIZE  FIELD             TYPE
//   0       9     ITE:INV_NUMBER    DECIMAL(9, 0)
//   9       1     ITE:NEW1          STRING(1)
//   10      20    ITE:ADDEDBY       STRING(20)
//   30      4     ITE:ADDDATE       DATE
//   34      2     ITE:QUANITY       DECIMAL(2, 0)
//   36      75    ITE:PRODUCT       STRING(75)
//   111     4     ITE:INVSERNUM     LONG
//   115     4     ITE:TRANSDATE     DATE
//   119     5     ITE:PAYMENT       DECIMAL(5, 2)
//   124     5     ITE:PRICE         DECIMAL(5, 2)
#pragma pack(push, 1)
struct ITEMS_RECORD {
    // The record opens with a 9-byte decimal rather than a LONG, which is why INVSERNUM later
    // lands at the odd offset 111.
    tables::Decimal<9, 0> INV_NUMBER;
    tables::String<1> NEW1;
    tables::String<20> ADDEDBY;
    tables::Date ADDDATE;
    // Decimal<2, 0> takes 2 bytes, so PRODUCT begins at 34 + 2 = 36.
    tables::Decimal<2, 0> QUANITY;
    tables::String<75> PRODUCT;
    // 111 = 36 + 75, an offset no 4-byte alignment would produce.
    int32_t INVSERNUM;
    tables::Date TRANSDATE;
    tables::Decimal<5, 2> PAYMENT;
    tables::Decimal<5, 2> PRICE;
};
#pragma pack(pop)
// 124 + 5 = 129, the end of PRICE.
static_assert(sizeof(ITEMS_RECORD) == 129);
static_assert(offsetof(ITEMS_RECORD, INV_NUMBER) == 0);
static_assert(offsetof(ITEMS_RECORD, NEW1) == 9);
static_assert(offsetof(ITEMS_RECORD, ADDEDBY) == 10);
static_assert(offsetof(ITEMS_RECORD, ADDDATE) == 30);
static_assert(offsetof(ITEMS_RECORD, QUANITY) == 34);
static_assert(offsetof(ITEMS_RECORD, PRODUCT) == 36);
static_assert(offsetof(ITEMS_RECORD, INVSERNUM) == 111);
static_assert(offsetof(ITEMS_RECORD, TRANSDATE) == 115);
static_assert(offsetof(ITEMS_RECORD, PAYMENT) == 119);
static_assert(offsetof(ITEMS_RECORD, PRICE) == 124);

inline constexpr tables::FieldDef ITEMS_FIELDS[] = {
    {"ITE:INV_NUMBER", tables::FieldType::Decimal, offsetof(ITEMS_RECORD, INV_NUMBER), 9, 0},
    {"ITE:NEW1", tables::FieldType::String, offsetof(ITEMS_RECORD, NEW1), 1, 0},
    {"ITE:ADDEDBY", tables::FieldType::String, offsetof(ITEMS_RECORD, ADDEDBY), 20, 0},
    {"ITE:ADDDATE", tables::FieldType::Date, offsetof(ITEMS_RECORD, ADDDATE), 4, 0},
    {"ITE:QUANITY", tables::FieldType::Decimal, offsetof(ITEMS_RECORD, QUANITY), 2, 0},
    {"ITE:PRODUCT", tables::FieldType::String, offsetof(ITEMS_RECORD, PRODUCT), 75, 0},
    {"ITE:INVSERNUM", tables::FieldType::Long, offsetof(ITEMS_RECORD, INVSERNUM), 4, 0},
    {"ITE:TRANSDATE", tables::FieldType::Date, offsetof(ITEMS_RECORD, TRANSDATE), 4, 0},
    {"ITE:PAYMENT", tables::FieldType::Decimal, offsetof(ITEMS_RECORD, PAYMENT), 5, 2},
    {"ITE:PRICE", tables::FieldType::Decimal, offsetof(ITEMS_RECORD, PRICE), 5, 2},
};
// Positions 0 (INV_NUMBER) and 6 (INVSERNUM) in ITEMS_FIELDS. The key names are written with
// 'ite:', while the field names use 'ITE:'.
inline constexpr tables::KeyDef ITEMS_KEYS[] = {
    {"ite:Keyinv_number", 0, false, false, true, true},
    {"ite:keyinvsernum", 6, false, false, true, true},
};
// The empty memo table matches the manager, which binds no memo for ITEMS.
inline constexpr tables::TableDef ITEMS_DEF{"ITEMS", "ITE",        "ITEMS",    tables::Driver::Tps,
                                            129,     ITEMS_FIELDS, ITEMS_KEYS, {}};
static_assert(tables::FieldsArePacked(ITEMS_DEF));
inline constexpr tables::KeyRef ite_Keyinv_number = tables::KeyOf(ITEMS_DEF, "ite:Keyinv_number");
inline constexpr tables::KeyRef ite_keyinvsernum = tables::KeyOf(ITEMS_DEF, "ite:keyinvsernum");

// INVOICEMDL (65 bytes), prefix MDL, file "INVOICEM.TPS". Little-endian numbers.
//
//   OFFSET  SIZE  FIELD             TYPE
//   0       5     MDL:MDLNUM        DECIMAL(5, 0)
//   5       20    MDL:ADDBY         STRING(20)
//   25      4     MDL:CUSNUM        LONG
//   29      1     MDL:ACTIVE        STRING(1)
//   30      4     MDL:DATAADDED     DATE
//   34      4     MDL:NEXTBILLDATE  DATE
//   38      8     MDL:RESTDATE      REAL
//   46      15    MDL:REOCC         STRING(15)
//   61      4     MDL:CUTOFF        DATE
#pragma pack(push, 1)
struct INVOICEMDL_RECORD {
    // A 5-byte Decimal<5, 0> as the first field pushes CUSNUM to offset 25.
    tables::Decimal<5, 0> MDLNUM;
    tables::String<20> ADDBY;
    int32_t CUSNUM;
    tables::String<1> ACTIVE;
    tables::Date DATAADDED;
    tables::Date NEXTBILLDATE;
    // Stored as an 8-byte REAL, not a DATE, at offset 38.
    double RESTDATE;
    // 15 bytes. The manager's id 8 check accepts Weekly, Monthly, Quarterly, Biannual or Annual,
    // the longest being 9 characters.
    tables::String<15> REOCC;
    tables::Date CUTOFF;
};
#pragma pack(pop)
// 61 + 4 = 65, the end of CUTOFF.
static_assert(sizeof(INVOICEMDL_RECORD) == 65);
static_assert(offsetof(INVOICEMDL_RECORD, MDLNUM) == 0);
static_assert(offsetof(INVOICEMDL_RECORD, ADDBY) == 5);
static_assert(offsetof(INVOICEMDL_RECORD, CUSNUM) == 25);
static_assert(offsetof(INVOICEMDL_RECORD, ACTIVE) == 29);
static_assert(offsetof(INVOICEMDL_RECORD, DATAADDED) == 30);
static_assert(offsetof(INVOICEMDL_RECORD, NEXTBILLDATE) == 34);
static_assert(offsetof(INVOICEMDL_RECORD, RESTDATE) == 38);
static_assert(offsetof(INVOICEMDL_RECORD, REOCC) == 46);
static_assert(offsetof(INVOICEMDL_RECORD, CUTOFF) == 61);

inline constexpr tables::FieldDef INVOICEMDL_FIELDS[] = {
    {"MDL:MDLNUM", tables::FieldType::Decimal, offsetof(INVOICEMDL_RECORD, MDLNUM), 5, 0},
    {"MDL:ADDBY", tables::FieldType::String, offsetof(INVOICEMDL_RECORD, ADDBY), 20, 0},
    {"MDL:CUSNUM", tables::FieldType::Long, offsetof(INVOICEMDL_RECORD, CUSNUM), 4, 0},
    {"MDL:ACTIVE", tables::FieldType::String, offsetof(INVOICEMDL_RECORD, ACTIVE), 1, 0},
    {"MDL:DATAADDED", tables::FieldType::Date, offsetof(INVOICEMDL_RECORD, DATAADDED), 4, 0},
    {"MDL:NEXTBILLDATE", tables::FieldType::Date, offsetof(INVOICEMDL_RECORD, NEXTBILLDATE), 4, 0},
    {"MDL:RESTDATE", tables::FieldType::Real, offsetof(INVOICEMDL_RECORD, RESTDATE), 8, 0},
    {"MDL:REOCC", tables::FieldType::String, offsetof(INVOICEMDL_RECORD, REOCC), 15, 0},
    {"MDL:CUTOFF", tables::FieldType::Date, offsetof(INVOICEMDL_RECORD, CUTOFF), 4, 0},
};
// Positions 0 (MDLNUM) and 2 (CUSNUM).
inline constexpr tables::KeyDef INVOICEMDL_KEYS[] = {
    {"mdl:Keymdlnum", 0, false, true, true, true},
    {"mdl:keycusnum", 2, false, false, true, true},
};
// 'INVOICEMDL' has ten characters, cut to the eight of 'INVOICEM' for the file name.
inline constexpr tables::TableDef INVOICEMDL_DEF{"INVOICEMDL",        "MDL", "INVOICEM",
                                                 tables::Driver::Tps, 65,    INVOICEMDL_FIELDS,
                                                 INVOICEMDL_KEYS,     {}};
static_assert(tables::FieldsArePacked(INVOICEMDL_DEF));
inline constexpr tables::KeyRef mdl_Keymdlnum = tables::KeyOf(INVOICEMDL_DEF, "mdl:Keymdlnum");
inline constexpr tables::KeyRef mdl_keycusnum = tables::KeyOf(INVOICEMDL_DEF, "mdl:keycusnum");

// BILLEDSERVICE (114 bytes), prefix BSE, file "BILLEDSE.TPS". Little-endian numbers.
//
//   OFFSET  SIZE  FIELD             TYPE
//   0       4     BSE:CUSNUM        LONG
//   4       4     BSE:ADDED         DATE
//   8       20    BSE:ADDEDBY       STRING(20)
//   28      4     BSE:QUANTITY      LONG
//   32      4     BSE:INVSERNUM     LONG
//   36      65    BSE:DES           STRING(65)
//   101     5     BSE:PRICE         DECIMAL(5, 2)
//   106     4     BSE:TAXS          LONG
//   110     4     BSE:DISCOUNT      LONG
#pragma pack(push, 1)
struct BILLEDSERVICE_RECORD {
    int32_t CUSNUM;
    tables::Date ADDED;
    tables::String<20> ADDEDBY;
    // A LONG that the billed-service manager primes to 1 and rejects below 1 at id 4.
    int32_t QUANTITY;
    int32_t INVSERNUM;
    tables::String<65> DES;
    // DES ends at 36 + 65 = 101, where PRICE begins.
    tables::Decimal<5, 2> PRICE;
    int32_t TAXS;
    int32_t DISCOUNT;
};
#pragma pack(pop)
// 110 + 4 = 114, the end of DISCOUNT.
static_assert(sizeof(BILLEDSERVICE_RECORD) == 114);
static_assert(offsetof(BILLEDSERVICE_RECORD, CUSNUM) == 0);
static_assert(offsetof(BILLEDSERVICE_RECORD, ADDED) == 4);
static_assert(offsetof(BILLEDSERVICE_RECORD, ADDEDBY) == 8);
static_assert(offsetof(BILLEDSERVICE_RECORD, QUANTITY) == 28);
static_assert(offsetof(BILLEDSERVICE_RECORD, INVSERNUM) == 32);
static_assert(offsetof(BILLEDSERVICE_RECORD, DES) == 36);
static_assert(offsetof(BILLEDSERVICE_RECORD, PRICE) == 101);
static_assert(offsetof(BILLEDSERVICE_RECORD, TAXS) == 106);
static_assert(offsetof(BILLEDSERVICE_RECORD, DISCOUNT) == 110);

inline constexpr tables::FieldDef BILLEDSERVICE_FIELDS[] = {
    {"BSE:CUSNUM", tables::FieldType::Long, offsetof(BILLEDSERVICE_RECORD, CUSNUM), 4, 0},
    {"BSE:ADDED", tables::FieldType::Date, offsetof(BILLEDSERVICE_RECORD, ADDED), 4, 0},
    {"BSE:ADDEDBY", tables::FieldType::String, offsetof(BILLEDSERVICE_RECORD, ADDEDBY), 20, 0},
    {"BSE:QUANTITY", tables::FieldType::Long, offsetof(BILLEDSERVICE_RECORD, QUANTITY), 4, 0},
    {"BSE:INVSERNUM", tables::FieldType::Long, offsetof(BILLEDSERVICE_RECORD, INVSERNUM), 4, 0},
    {"BSE:DES", tables::FieldType::String, offsetof(BILLEDSERVICE_RECORD, DES), 65, 0},
    {"BSE:PRICE", tables::FieldType::Decimal, offsetof(BILLEDSERVICE_RECORD, PRICE), 5, 2},
    {"BSE:TAXS", tables::FieldType::Long, offsetof(BILLEDSERVICE_RECORD, TAXS), 4, 0},
    {"BSE:DISCOUNT", tables::FieldType::Long, offsetof(BILLEDSERVICE_RECORD, DISCOUNT), 4, 0},
};
// Positions 0 (CUSNUM) and 4 (INVSERNUM).
inline constexpr tables::KeyDef BILLEDSERVICE_KEYS[] = {
    {"bse:Keycusnum", 0, false, false, false, true},
    {"bse:keyinvsernum", 4, false, false, true, true},
};
// 'BILLEDSERVICE' cut to eight characters gives 'BILLEDSE'.
inline constexpr tables::TableDef BILLEDSERVICE_DEF{
    "BILLEDSERVICE",    "BSE", "BILLEDSE", tables::Driver::Tps, 114, BILLEDSERVICE_FIELDS,
    BILLEDSERVICE_KEYS, {}};
static_assert(tables::FieldsArePacked(BILLEDSERVICE_DEF));
inline constexpr tables::KeyRef bse_Keycusnum = tables::KeyOf(BILLEDSERVICE_DEF, "bse:Keycusnum");
inline constexpr tables::KeyRef bse_keyinvsernum =
    tables::KeyOf(BILLEDSERVICE_DEF, "bse:keyinvsernum");

// CONFIG (1493 bytes), prefix CON, file "CONFIG.TPS". Little-endian numbers.
//
//   OFFSET  SIZE  FIELD             TYPE
//   0       55    CON:NAME          STRING(55)
//   55      120   CON:LOGO          STRING(120)
//   175     20    CON:SENDZERO      STRING(20)
//   195     128   CON:GSERVER       CSTRING(128)
//   323     4     CON:GPORT         LONG
//   327     128   CON:GACCOUNTNAME  CSTRING(128)
//   455     128   CON:GPASSWORD     CSTRING(128)
//   583     4     CON:GTYPE         LONG
//   587     4     CON:GSSL          LONG
//   591     128   CON:GPROXYSERVER  CSTRING(128)
//   719     4     CON:GPROXYPORT    LONG
//   723     128   CON:GFROM         CSTRING(128)
//   851     128   CON:GREPLYTO      CSTRING(128)
//   979     128   CON:GLOGFILE      CSTRING(128)
//   1107    128   CON:GSAVEEMAILS   CSTRING(128)
//   1235    1     CON:REMDELETE     STRING(1)
//   1236    1     CON:SSL           STRING(1)
//   1237    4     CON:INV_TEMP      LONG
//   1241    4     CON:WARNING       LONG
//   1245    1     CON:AUTOPRINT     STRING(1)
//   1246    1     CON:TASKPRINT     STRING(1)
//   1247    1     CON:FILEREG       STRING(1)
//   1248    4     CON:DEFAULTNETTERMS LONG
//   1252    55    CON:ADDRESS       STRING(55)
//   1307    55    CON:CITY          STRING(55)
//   1362    2     CON:STATE         STRING(2)
//   1364    5     CON:ZIP           STRING(5)
//   1369    55    CON:EMAIL         STRING(55)
//   1424    6     CON:PHONE         DECIMAL(6, 0)
//   1430    8     CON:RESEND        REAL
//   1438    20    CON:ACTNUM        STRING(20)
//   1458    35    CON:OPNUM         STRING(35)
#pragma pack(push, 1)
struct CONFIG_RECORD {
    // The largest record at 1493 bytes, 1024 of them in the eight 128-byte CString fields.
    tables::String<55> NAME;
    tables::String<120> LOGO;
    tables::String<20> SENDZERO;
    // CString<128> takes all 128 bytes in the record. Its row in CONFIG_FIELDS uses
    // FieldType::CString rather than String.
    tables::CString<128> GSERVER;
    // 195 + 128 = 323, so GPORT is unaligned.
    int32_t GPORT;
    tables::CString<128> GACCOUNTNAME;
    tables::CString<128> GPASSWORD;
    int32_t GTYPE;
    int32_t GSSL;
    tables::CString<128> GPROXYSERVER;
    int32_t GPROXYPORT;
    tables::CString<128> GFROM;
    tables::CString<128> GREPLYTO;
    tables::CString<128> GLOGFILE;
    tables::CString<128> GSAVEEMAILS;
    tables::String<1> REMDELETE;
    // A 1-byte STRING, separate from the LONG GSSL at 587.
    tables::String<1> SSL;
    // 1237 is unaligned again after the two 1-byte strings at 1235 and 1236.
    int32_t INV_TEMP;
    int32_t WARNING;
    tables::String<1> AUTOPRINT;
    tables::String<1> TASKPRINT;
    tables::String<1> FILEREG;
    int32_t DEFAULTNETTERMS;
    tables::String<55> ADDRESS;
    tables::String<55> CITY;
    tables::String<2> STATE;
    // A 5-byte STRING, while CUS:ZIP is a 3-byte DECIMAL, so copying between the two is not a byte
    // copy.
    tables::String<5> ZIP;
    tables::String<55> EMAIL;
    // Decimal<6, 0> takes 6 bytes, so RESEND starts at 1424 + 6 = 1430.
    tables::Decimal<6, 0> PHONE;
    double RESEND;
    tables::String<20> ACTNUM;
    // 1458 + 35 = 1493, the record size asserted below.
    tables::String<35> OPNUM;
};
#pragma pack(pop)
// Must agree with the 1493 in CONFIG_DEF.
static_assert(sizeof(CONFIG_RECORD) == 1493);
static_assert(offsetof(CONFIG_RECORD, NAME) == 0);
static_assert(offsetof(CONFIG_RECORD, LOGO) == 55);
static_assert(offsetof(CONFIG_RECORD, SENDZERO) == 175);
static_assert(offsetof(CONFIG_RECORD, GSERVER) == 195);
static_assert(offsetof(CONFIG_RECORD, GPORT) == 323);
static_assert(offsetof(CONFIG_RECORD, GACCOUNTNAME) == 327);
static_assert(offsetof(CONFIG_RECORD, GPASSWORD) == 455);
static_assert(offsetof(CONFIG_RECORD, GTYPE) == 583);
static_assert(offsetof(CONFIG_RECORD, GSSL) == 587);
static_assert(offsetof(CONFIG_RECORD, GPROXYSERVER) == 591);
static_assert(offsetof(CONFIG_RECORD, GPROXYPORT) == 719);
static_assert(offsetof(CONFIG_RECORD, GFROM) == 723);
static_assert(offsetof(CONFIG_RECORD, GREPLYTO) == 851);
static_assert(offsetof(CONFIG_RECORD, GLOGFILE) == 979);
static_assert(offsetof(CONFIG_RECORD, GSAVEEMAILS) == 1107);
static_assert(offsetof(CONFIG_RECORD, REMDELETE) == 1235);
static_assert(offsetof(CONFIG_RECORD, SSL) == 1236);
static_assert(offsetof(CONFIG_RECORD, INV_TEMP) == 1237);
static_assert(offsetof(CONFIG_RECORD, WARNING) == 1241);
static_assert(offsetof(CONFIG_RECORD, AUTOPRINT) == 1245);
static_assert(offsetof(CONFIG_RECORD, TASKPRINT) == 1246);
static_assert(offsetof(CONFIG_RECORD, FILEREG) == 1247);
static_assert(offsetof(CONFIG_RECORD, DEFAULTNETTERMS) == 1248);
static_assert(offsetof(CONFIG_RECORD, ADDRESS) == 1252);
static_assert(offsetof(CONFIG_RECORD, CITY) == 1307);
static_assert(offsetof(CONFIG_RECORD, STATE) == 1362);
static_assert(offsetof(CONFIG_RECORD, ZIP) == 1364);
static_assert(offsetof(CONFIG_RECORD, EMAIL) == 1369);
static_assert(offsetof(CONFIG_RECORD, PHONE) == 1424);
static_assert(offsetof(CONFIG_RECORD, RESEND) == 1430);
static_assert(offsetof(CONFIG_RECORD, ACTNUM) == 1438);
static_assert(offsetof(CONFIG_RECORD, OPNUM) == 1458);

// The only field table here with CString rows; their size column is 128, the same as the member
// width.
inline constexpr tables::FieldDef CONFIG_FIELDS[] = {
    {"CON:NAME", tables::FieldType::String, offsetof(CONFIG_RECORD, NAME), 55, 0},
    {"CON:LOGO", tables::FieldType::String, offsetof(CONFIG_RECORD, LOGO), 120, 0},
    {"CON:SENDZERO", tables::FieldType::String, offsetof(CONFIG_RECORD, SENDZERO), 20, 0},
    {"CON:GSERVER", tables::FieldType::CString, offsetof(CONFIG_RECORD, GSERVER), 128, 0},
    {"CON:GPORT", tables::FieldType::Long, offsetof(CONFIG_RECORD, GPORT), 4, 0},
    {"CON:GACCOUNTNAME", tables::FieldType::CString, offsetof(CONFIG_RECORD, GACCOUNTNAME), 128, 0},
    {"CON:GPASSWORD", tables::FieldType::CString, offsetof(CONFIG_RECORD, GPASSWORD), 128, 0},
    {"CON:GTYPE", tables::FieldType::Long, offsetof(CONFIG_RECORD, GTYPE), 4, 0},
    {"CON:GSSL", tables::FieldType::Long, offsetof(CONFIG_RECORD, GSSL), 4, 0},
    {"CON:GPROXYSERVER", tables::FieldType::CString, offsetof(CONFIG_RECORD, GPROXYSERVER), 128, 0},
    {"CON:GPROXYPORT", tables::FieldType::Long, offsetof(CONFIG_RECORD, GPROXYPORT), 4, 0},
    {"CON:GFROM", tables::FieldType::CString, offsetof(CONFIG_RECORD, GFROM), 128, 0},
    {"CON:GREPLYTO", tables::FieldType::CString, offsetof(CONFIG_RECORD, GREPLYTO), 128, 0},
    {"CON:GLOGFILE", tables::FieldType::CString, offsetof(CONFIG_RECORD, GLOGFILE), 128, 0},
    {"CON:GSAVEEMAILS", tables::FieldType::CString, offsetof(CONFIG_RECORD, GSAVEEMAILS), 128, 0},
    {"CON:REMDELETE", tables::FieldType::String, offsetof(CONFIG_RECORD, REMDELETE), 1, 0},
    {"CON:SSL", tables::FieldType::String, offsetof(CONFIG_RECORD, SSL), 1, 0},
    {"CON:INV_TEMP", tables::FieldType::Long, offsetof(CONFIG_RECORD, INV_TEMP), 4, 0},
    {"CON:WARNING", tables::FieldType::Long, offsetof(CONFIG_RECORD, WARNING), 4, 0},
    {"CON:AUTOPRINT", tables::FieldType::String, offsetof(CONFIG_RECORD, AUTOPRINT), 1, 0},
    {"CON:TASKPRINT", tables::FieldType::String, offsetof(CONFIG_RECORD, TASKPRINT), 1, 0},
    {"CON:FILEREG", tables::FieldType::String, offsetof(CONFIG_RECORD, FILEREG), 1, 0},
    {"CON:DEFAULTNETTERMS", tables::FieldType::Long, offsetof(CONFIG_RECORD, DEFAULTNETTERMS), 4,
     0},
    {"CON:ADDRESS", tables::FieldType::String, offsetof(CONFIG_RECORD, ADDRESS), 55, 0},
    {"CON:CITY", tables::FieldType::String, offsetof(CONFIG_RECORD, CITY), 55, 0},
    {"CON:STATE", tables::FieldType::String, offsetof(CONFIG_RECORD, STATE), 2, 0},
    {"CON:ZIP", tables::FieldType::String, offsetof(CONFIG_RECORD, ZIP), 5, 0},
    {"CON:EMAIL", tables::FieldType::String, offsetof(CONFIG_RECORD, EMAIL), 55, 0},
    {"CON:PHONE", tables::FieldType::Decimal, offsetof(CONFIG_RECORD, PHONE), 6, 0},
    {"CON:RESEND", tables::FieldType::Real, offsetof(CONFIG_RECORD, RESEND), 8, 0},
    {"CON:ACTNUM", tables::FieldType::String, offsetof(CONFIG_RECORD, ACTNUM), 20, 0},
    {"CON:OPNUM", tables::FieldType::String, offsetof(CONFIG_RECORD, OPNUM), 35, 0},
};
// One key, on field 0, CON:NAME.
inline constexpr tables::KeyDef CONFIG_KEYS[] = {
    {"CON:Keyname", 0, false, true, true, true},
};
// 1000 matches the size the CONFIG manager passes to BIND for CON:invnote.
inline constexpr tables::MemoDef CONFIG_MEMOS[] = {
    {"CON:INVNOTE", 1000, false},
};
// The file name 'CONFIG' fits in eight characters unchanged.
inline constexpr tables::TableDef CONFIG_DEF{
    "CONFIG", "CON", "CONFIG", tables::Driver::Tps, 1493, CONFIG_FIELDS, CONFIG_KEYS, CONFIG_MEMOS};
static_assert(tables::FieldsArePacked(CONFIG_DEF));
inline constexpr tables::KeyRef CON_Keyname = tables::KeyOf(CONFIG_DEF, "CON:Keyname");

// DOS (1000 bytes), prefix DO2, file "dostext.txt". Little-endian numbers.
//
//   OFFSET  SIZE  FIELD             TYPE
//   0       1000  DO2:STRING1       STRING(1000)
#pragma pack(push, 1)
struct DOS_RECORD {
    // A single 1000-byte string covering the whole record.
    tables::String<1000> STRING1;
};
#pragma pack(pop)
static_assert(sizeof(DOS_RECORD) == 1000);
static_assert(offsetof(DOS_RECORD, STRING1) == 0);

inline constexpr tables::FieldDef DOS_FIELDS[] = {
    {"DO2:STRING1", tables::FieldType::String, offsetof(DOS_RECORD, STRING1), 1000, 0},
};
// The one Text-driver table, with prefix DO2. Its file name 'dostext.txt' is given in full rather
// than cut from the label, and both key and memo tables are empty, matching the empty key list its
// manager passes.
inline constexpr tables::TableDef DOS_DEF{
    "DOS", "DO2", "dostext.txt", tables::Driver::Text, 1000, DOS_FIELDS, {}, {}};
// The same compile-time check as for the other tables, run here over a single field.
static_assert(tables::FieldsArePacked(DOS_DEF));
