/*
 * Ties each of the seven tables to a FILEMANAGER subclass through the shared base
 * DictionaryFileManager. INIT copies the calling thread's table and record bytes, found through
 * ThreadFile(), into the base manager's fields. It then writes this object into the global that
 * PublicReference() returns, and KILL sets that global back to nullptr. Every USEFILE call first
 * takes the USE_INITIALIZE path, which on a manager not yet initialized registers the
 * constructor's keys in their given order before the base USEFILE runs. The subclasses add
 * per-table checks on top of FILEMANAGER::VALIDATEFIELDSERVER, plus a primed quantity and memo
 * bindings.
 */
#include "dictionary/file_managers.h"

#include "dictionary/dictionary.h"
#include "framework/files/bindings.h"

// ---- the shared shape ----------------------------------------------------------------------

void DictionaryFileManager::INIT() {
    // Set back to 0 on every INIT, so the next USEFILE repeats the flag and key set-up for this
    // manager even if an earlier one already did it.
    INITIALIZED = 0;
    tables::File& file = ThreadFile();
    // BUFFER points straight at the thread's own record bytes, so reads and writes through the
    // manager act on that record in place. BUFFERSIZE is that record's size narrowed to 32 bits.
    BUFFER = file.Record().data();
    BUFFERSIZE = static_cast<uint32_t>(file.Record().size());
    FILENAMEVALUE = display_name_;
    SETERRORS(GLOBALERRORS);
    FILE = &file;
    // The base INIT runs only after every field above is set, and the global is written only after
    // it returns.
    FILEMANAGER::INIT();
    PublicReference() = this;
}

void DictionaryFileManager::KILL() {
    // The base teardown comes first; the global is then set to nullptr, so readers of
    // ACCESS_<table> find no manager rather than a killed one.
    FILEMANAGER::KILL();
    PublicReference() = nullptr;
}

uint8_t DictionaryFileManager::USEFILE(uint8_t usetype) {
    // Any other use type first re-enters this method with USE_INITIALIZE through a virtual call.
    // USEFILE(x), with x not USE_INITIALIZE, therefore reaches FILEMANAGER::USEFILE twice: first
    // with USE_INITIALIZE, then with x.
    if (usetype != USE_INITIALIZE) USEFILE(USE_INITIALIZE);
    // The block runs only while INITIALIZED is 0. INUSEFILE stays 1 for its whole length and
    // returns to 0 before the base call.
    if (usetype == USE_INITIALIZE && !INITIALIZED) {
        INUSEFILE = 1;
        // This calls the two-argument FILEMANAGER::INIT that the using-declaration brings in, not
        // this class's INIT().
        INIT(ThreadFile(), GLOBALERRORS);
        CREATE = 1;
        LOCKRECOVER = 10;
        // Keys are added in constructor order. For DOS the list is empty, so no key is added.
        for (const KeySetup& k : key_setup_) ADDKEY(k.key, k.description, k.autoinc);
        INUSEFILE = 0;
    }
    return FILEMANAGER::USEFILE(usetype);
}

int DictionaryFileManager::CheckInList(int result, uint8_t handle_errors, const char* field_name,
                                       std::string_view value, std::string_view list,
                                       const char* message) {
    GLOBALERRORS.SETFIELD(field_name);
    // The brackets on both sides make the match whole-entry and case-sensitive. 'No  ' trims to
    // 'No', and ']No[' is found in ']Yes[]No['. 'N' gives ']N[', which is not found, and neither
    // is ']no['.
    const std::string needle = "]" + std::string(tables::TrimRight(value)) + "[";
    // A value outside the list replaces whatever the base check returned with Notify.
    if (list.find(needle) == std::string_view::npos) result = Level::Notify;
    // Any non-benign result, including one the base check raised for a listed value, is reported
    // with the list message when handle_errors is set. Otherwise it is returned unchanged.
    if (result != Level::Benign && handle_errors) {
        result = GLOBALERRORS.THROWMESSAGE(Msg::FieldNotInList, message);
    }
    return result;
}

// ---- CUSTOMER ------------------------------------------------------------------------------

HIDE_ACCESS_CUSTOMER::HIDE_ACCESS_CUSTOMER()
    : DictionaryFileManager("customer", {{CUS_Keycusnum, "CUS:Keycusnum", true},
                                         {CUS_keycompany, "CUS:keycompany", false},
                                         {CUS_KeyZIP, "CUS:KeyZIP", false},
                                         {CUS_keyphone, "CUS:keyphone", false},
                                         {CUS_Keylname, "CUS:Keylname", false}}) {}

tables::File& HIDE_ACCESS_CUSTOMER::ThreadFile() {
    return CUSTOMER;
}
// Returns a reference to the global itself, which is what lets INIT and KILL assign through
// PublicReference().
FILEMANAGER*& HIDE_ACCESS_CUSTOMER::PublicReference() {
    return ACCESS_CUSTOMER;
}

int HIDE_ACCESS_CUSTOMER::VALIDATEFIELDSERVER(uint32_t id, uint8_t handle_errors) {
    // The base check always runs first. Ids without a check here pass its result on untouched.
    const int result = FILEMANAGER::VALIDATEFIELDSERVER(id, handle_errors);
    switch (id) {
    case 11:
        // 'Yes' fills all three bytes of CUS.ACTIVE.
        return CheckInList(result, handle_errors, "CUS:active", CUS.ACTIVE.Raw(), "]Yes[]No[",
                           "'Yes','No'");
    case 23:
        // 'Paper' and 'EMail' each fill all five bytes of CUS.STATTYPE.
        return CheckInList(result, handle_errors, "CUS:stattype", CUS.STATTYPE.Raw(),
                           "]Paper[]EMail[]Both[", "'Paper','EMail','Both'");
    default:
        return result;
    }
}

void HIDE_ACCESS_CUSTOMER::BINDFIELDS() {
    FILEMANAGER::BINDFIELDS();
    // 50000 is the size CUSTOMER_MEMOS gives CUS:CUSNOTES.
    BIND("CUS:cusnotes", CUS_CUSNOTES, 50000);
}

// ---- INVOICE -------------------------------------------------------------------------------

HIDE_ACCESS_INVOICE::HIDE_ACCESS_INVOICE()
    : DictionaryFileManager("invoice", {{INV_Keycusnum, "INV:Keycusnum", false},
                                        {INV_keyinvsernum, "INV:keyinvsernum", false},
                                        {INV_Keyinv_num, "INV:Keyinv_num", false},
                                        {INV_Keyinvdate, "INV:Keyinvdate", false},
                                        {INV_Keyduedate, "INV:Keyduedate", false},
                                        {INV_Keyresend, "INV:Keyresend", false},
                                        {INV_Keypaid, "INV:Keypaid", false}}) {}

tables::File& HIDE_ACCESS_INVOICE::ThreadFile() {
    return INVOICE;
}
FILEMANAGER*& HIDE_ACCESS_INVOICE::PublicReference() {
    return ACCESS_INVOICE;
}

int HIDE_ACCESS_INVOICE::VALIDATEFIELDSERVER(uint32_t id, uint8_t handle_errors) {
    const int result = FILEMANAGER::VALIDATEFIELDSERVER(id, handle_errors);
    if (id != 17) return result;
    // Only id 17 is list-checked. 'Quote' uses all five bytes of INV.PAID.
    return CheckInList(result, handle_errors, "INV:paid", INV.PAID.Raw(), "]No[]Yes[]Quote[",
                       "'No','Yes','Quote'");
}

void HIDE_ACCESS_INVOICE::BINDFIELDS() {
    FILEMANAGER::BINDFIELDS();
    // The sizes match INVOICE_MEMOS: 1000 for INV:INVNOTE and 50000 for INV:INVNOTES.
    BIND("INV:invnote", INV_INVNOTE, 1000);
    BIND("INV:invnotes", INV_INVNOTES, 50000);
}

// ---- ITEMS ---------------------------------------------------------------------------------

HIDE_ACCESS_ITEMS::HIDE_ACCESS_ITEMS()
    : DictionaryFileManager("items", {{ite_Keyinv_number, "ite:Keyinv_number", false},
                                      {ite_keyinvsernum, "ite:keyinvsernum", false}}) {}

tables::File& HIDE_ACCESS_ITEMS::ThreadFile() {
    return ITEMS;
}
FILEMANAGER*& HIDE_ACCESS_ITEMS::PublicReference() {
    return ACCESS_ITEMS;
}

// ---- INVOICEMDL ----------------------------------------------------------------------------

HIDE_ACCESS_INVOICEMDL::HIDE_ACCESS_INVOICEMDL()
    : DictionaryFileManager("invoicemdl", {{mdl_Keymdlnum, "mdl:Keymdlnum", true},
                                           {mdl_keycusnum, "mdl:keycusnum", false}}) {}

tables::File& HIDE_ACCESS_INVOICEMDL::ThreadFile() {
    return INVOICEMDL;
}
FILEMANAGER*& HIDE_ACCESS_INVOICEMDL::PublicReference() {
    return ACCESS_INVOICEMDL;
}

int HIDE_ACCESS_INVOICEMDL::VALIDATEFIELDSERVER(uint32_t id, uint8_t handle_errors) {
    const int result = FILEMANAGER::VALIDATEFIELDSERVER(id, handle_errors);
    if (id != 8) return result;
    // The longest entry, 'Quarterly', takes 9 of REOCC's 15 bytes.
    return CheckInList(result, handle_errors, "mdl:reocc", MDL.REOCC.Raw(),
                       "]Weekly[]Monthly[]Quarterly[]Biannual[]Annual[",
                       "'Weekly','Monthly','Quarterly','Biannual','Annual'");
}

// ---- BILLEDSERVICE -------------------------------------------------------------------------

HIDE_ACCESS_BILLEDSERVICE::HIDE_ACCESS_BILLEDSERVICE()
    : DictionaryFileManager("billedservice", {{bse_Keycusnum, "bse:Keycusnum", false},
                                              {bse_keyinvsernum, "bse:keyinvsernum", false}}) {}

tables::File& HIDE_ACCESS_BILLEDSERVICE::ThreadFile() {
    return BILLEDSERVICE;
}
FILEMANAGER*& HIDE_ACCESS_BILLEDSERVICE::PublicReference() {
    return ACCESS_BILLEDSERVICE;
}

int HIDE_ACCESS_BILLEDSERVICE::VALIDATEFIELDSERVER(uint32_t id, uint8_t handle_errors) {
    int result = FILEMANAGER::VALIDATEFIELDSERVER(id, handle_errors);
    if (id != 4) return result;
    GLOBALERRORS.SETFIELD("bse:quantity");
    // Any QUANTITY below 1 fails: 0 and -3 give Notify, while 1 passes. A base failure on this id
    // is also reported with the range message.
    if (BSE.QUANTITY < 1) result = Level::Notify;
    if (result != Level::Benign && handle_errors) {
        // "1" is the bound sent with the out-of-range message.
        result = GLOBALERRORS.THROWMESSAGE(Msg::FieldOutOfRange, "1");
    }
    return result;
}

void HIDE_ACCESS_BILLEDSERVICE::PRIMEFIELDS() {
    // New records start at 1, the lowest quantity id 4 accepts. The value is set before the base
    // PRIMEFIELDS runs.
    BSE.QUANTITY = 1;
    FILEMANAGER::PRIMEFIELDS();
}

// ---- CONFIG --------------------------------------------------------------------------------

HIDE_ACCESS_CONFIG::HIDE_ACCESS_CONFIG()
    : DictionaryFileManager("config", {{CON_Keyname, "CON:Keyname", false}}) {}

tables::File& HIDE_ACCESS_CONFIG::ThreadFile() {
    return CONFIG;
}
FILEMANAGER*& HIDE_ACCESS_CONFIG::PublicReference() {
    return ACCESS_CONFIG;
}

void HIDE_ACCESS_CONFIG::BINDFIELDS() {
    FILEMANAGER::BINDFIELDS();
    // 1000 matches the CON:INVNOTE size in CONFIG_MEMOS.
    BIND("CON:invnote", CON_INVNOTE, 1000);
}

// ---- DOS -----------------------------------------------------------------------------------

HIDE_ACCESS_DOS::HIDE_ACCESS_DOS() : DictionaryFileManager("dos", {}) {}

tables::File& HIDE_ACCESS_DOS::ThreadFile() {
    return DOS;
}
FILEMANAGER*& HIDE_ACCESS_DOS::PublicReference() {
    return ACCESS_DOS;
}
