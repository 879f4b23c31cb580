/*
 * Implements the life cycle that all the dictionary's relation managers share, and the relations
 * each related table registers. A macro then ties each of the seven classes to its own globals
 * HIDDEN_ACCESS_<TABLE>, ACCESS_<TABLE> and RELATE_<TABLE>. The base methods reach a table only
 * through the four accessors, so one INIT, KILL and DEFEREDADDRELATIONS serves every table.
 */
#include "dictionary/relation_managers.h"

#include "dictionary/dictionary.h"

// Steps through HiddenAccess run before the framework's part, which is handed the ACCESS_<TABLE>
// pointer instead.
void DictionaryRelationManager::INIT() {
    HiddenAccess()->INIT();
    RELATIONMANAGER::INIT(PublicAccess(), 1);
}

// Once DisposeAccess has reset the owning pointer, HiddenAccess returns null, so KILL pairs with
// one earlier INIT.
void DictionaryRelationManager::KILL() {
    HiddenAccess()->KILL();
    RELATIONMANAGER::KILL();
    PublicReference() = nullptr;
    DisposeAccess();
}

// The table's own relations are added before the framework's deferred step runs; CONFIG and DOS
// keep the empty default ADDRELATIONS_1.
void DictionaryRelationManager::DEFEREDADDRELATIONS() {
    ADDRELATIONS_1();
    RELATIONMANAGER::DEFEREDADDRELATIONS();
}

// ---- relations -----------------------------------------------------------------------------

void HIDE_RELATE_CUSTOMER::ADDRELATIONS_1() {
    // Each keyed ADDRELATION is followed by the ADDRELATIONLINK that pairs the parent field with
    // the child field, so a link belongs to the relation added just before it.
    ADDRELATION(RELATE_INVOICEMDL, RI_NONE, RI_CASCADE, mdl_keycusnum);
    ADDRELATIONLINK(tables::FieldOf(CUSTOMER_DEF, "CUS:CUSNUM"),
                    tables::FieldOf(INVOICEMDL_DEF, "MDL:CUSNUM"));
    ADDRELATION(RELATE_INVOICE, RI_NONE, RI_CASCADE, INV_Keycusnum);
    ADDRELATIONLINK(tables::FieldOf(CUSTOMER_DEF, "CUS:CUSNUM"),
                    tables::FieldOf(INVOICE_DEF, "INV:CUSNUM"));
}

void HIDE_RELATE_INVOICE::ADDRELATIONS_1() {
    // The child side names its parent with no key or link; the link comes from the parent's own
    // registration.
    ADDRELATION(RELATE_CUSTOMER);
    ADDRELATION(RELATE_ITEMS, RI_NONE, RI_CASCADE, ite_Keyinv_number);
    ADDRELATIONLINK(tables::FieldOf(INVOICE_DEF, "INV:INV_NUM"),
                    tables::FieldOf(ITEMS_DEF, "ITE:INV_NUMBER"));
}

void HIDE_RELATE_ITEMS::ADDRELATIONS_1() {
    ADDRELATION(RELATE_INVOICE);
}

void HIDE_RELATE_INVOICEMDL::ADDRELATIONS_1() {
    ADDRELATION(RELATE_CUSTOMER);
    ADDRELATION(RELATE_BILLEDSERVICE, RI_NONE, RI_CASCADE, bse_keyinvsernum);
    ADDRELATIONLINK(tables::FieldOf(INVOICEMDL_DEF, "MDL:MDLNUM"),
                    tables::FieldOf(BILLEDSERVICE_DEF, "BSE:INVSERNUM"));
}

void HIDE_RELATE_BILLEDSERVICE::ADDRELATIONS_1() {
    ADDRELATION(RELATE_INVOICEMDL);
}

// ---- references ----------------------------------------------------------------------------

#define DICTIONARY_RELATION_REFERENCES(TABLE)                  \
    FILEMANAGER* HIDE_RELATE_##TABLE::HiddenAccess() {         \
        return HIDDEN_ACCESS_##TABLE.get();                    \
    }                                                          \
    FILEMANAGER* HIDE_RELATE_##TABLE::PublicAccess() {         \
        return ACCESS_##TABLE;                                 \
    }                                                          \
    void HIDE_RELATE_##TABLE::DisposeAccess() {                \
        HIDDEN_ACCESS_##TABLE.reset();                         \
    }                                                          \
    RELATIONMANAGER*& HIDE_RELATE_##TABLE::PublicReference() { \
        return RELATE_##TABLE;                                 \
    }

// One expansion per table, including CONFIG and DOS, which register no relations but still need
// the four accessors.
DICTIONARY_RELATION_REFERENCES(CUSTOMER)
DICTIONARY_RELATION_REFERENCES(INVOICE)
DICTIONARY_RELATION_REFERENCES(ITEMS)
DICTIONARY_RELATION_REFERENCES(INVOICEMDL)
DICTIONARY_RELATION_REFERENCES(BILLEDSERVICE)
DICTIONARY_RELATION_REFERENCES(CONFIG)
DICTIONARY_RELATION_REFERENCES(DOS)

#undef DICTIONARY_RELATION_REFERENCES
