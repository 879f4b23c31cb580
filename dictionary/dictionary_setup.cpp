// The per-thread objects of the dictionary, and DCTINIT / FILESINIT / DCTKILL.
#include <atomic>

#include "dictionary/dictionary.h"

// Each thread has its own record buffers; the file objects below are bound to these buffers.
thread_local CUSTOMER_RECORD CUS;
thread_local INVOICE_RECORD INV;
thread_local ITEMS_RECORD ITE;
thread_local INVOICEMDL_RECORD MDL;
thread_local BILLEDSERVICE_RECORD BSE;
thread_local CONFIG_RECORD CON;
thread_local DOS_RECORD DO2;

// Memo buffers, each handed to its table below.
thread_local tables::Memo CUS_CUSNOTES(50000);
thread_local tables::Memo INV_INVNOTE(1000);
thread_local tables::Memo INV_INVNOTES(50000);
thread_local tables::Memo CON_INVNOTE(1000);

// Each file object binds a table definition to this thread's record buffer and its memos: CUSTOMER
// carries one memo, INVOICE two, CONFIG one.
thread_local tables::TpsFile CUSTOMER(CUSTOMER_DEF, &CUS, {&CUS_CUSNOTES});
thread_local tables::TpsFile INVOICE(INVOICE_DEF, &INV, {&INV_INVNOTE, &INV_INVNOTES});
thread_local tables::TpsFile ITEMS(ITEMS_DEF, &ITE);
thread_local tables::TpsFile INVOICEMDL(INVOICEMDL_DEF, &MDL);
thread_local tables::TpsFile BILLEDSERVICE(BILLEDSERVICE_DEF, &BSE);
thread_local tables::TpsFile CONFIG(CONFIG_DEF, &CON, {&CON_INVNOTE});
thread_local tables::TextFile DOS(DOS_DEF, &DO2);

// Start null; DCTINIT's publish step sets the relation references of declared tables, so the
// references of tables left out stay null.
thread_local FILEMANAGER* ACCESS_CUSTOMER = nullptr;
thread_local FILEMANAGER* ACCESS_INVOICE = nullptr;
thread_local FILEMANAGER* ACCESS_ITEMS = nullptr;
thread_local FILEMANAGER* ACCESS_INVOICEMDL = nullptr;
thread_local FILEMANAGER* ACCESS_BILLEDSERVICE = nullptr;
thread_local FILEMANAGER* ACCESS_CONFIG = nullptr;
thread_local FILEMANAGER* ACCESS_DOS = nullptr;
thread_local RELATIONMANAGER* RELATE_CUSTOMER = nullptr;
thread_local RELATIONMANAGER* RELATE_INVOICE = nullptr;
thread_local RELATIONMANAGER* RELATE_ITEMS = nullptr;
thread_local RELATIONMANAGER* RELATE_INVOICEMDL = nullptr;
thread_local RELATIONMANAGER* RELATE_BILLEDSERVICE = nullptr;
thread_local RELATIONMANAGER* RELATE_CONFIG = nullptr;
thread_local RELATIONMANAGER* RELATE_DOS = nullptr;

// Own the managers that Create makes for this thread.
thread_local std::unique_ptr<HIDE_ACCESS_CUSTOMER> HIDDEN_ACCESS_CUSTOMER;
thread_local std::unique_ptr<HIDE_ACCESS_INVOICE> HIDDEN_ACCESS_INVOICE;
thread_local std::unique_ptr<HIDE_ACCESS_ITEMS> HIDDEN_ACCESS_ITEMS;
thread_local std::unique_ptr<HIDE_ACCESS_INVOICEMDL> HIDDEN_ACCESS_INVOICEMDL;
thread_local std::unique_ptr<HIDE_ACCESS_BILLEDSERVICE> HIDDEN_ACCESS_BILLEDSERVICE;
thread_local std::unique_ptr<HIDE_ACCESS_CONFIG> HIDDEN_ACCESS_CONFIG;
thread_local std::unique_ptr<HIDE_ACCESS_DOS> HIDDEN_ACCESS_DOS;
thread_local std::unique_ptr<HIDE_RELATE_CUSTOMER> HIDDEN_RELATE_CUSTOMER;
thread_local std::unique_ptr<HIDE_RELATE_INVOICE> HIDDEN_RELATE_INVOICE;
thread_local std::unique_ptr<HIDE_RELATE_ITEMS> HIDDEN_RELATE_ITEMS;
thread_local std::unique_ptr<HIDE_RELATE_INVOICEMDL> HIDDEN_RELATE_INVOICEMDL;
thread_local std::unique_ptr<HIDE_RELATE_BILLEDSERVICE> HIDDEN_RELATE_BILLEDSERVICE;
thread_local std::unique_ptr<HIDE_RELATE_CONFIG> HIDDEN_RELATE_CONFIG;
thread_local std::unique_ptr<HIDE_RELATE_DOS> HIDDEN_RELATE_DOS;

namespace {

// One bit per table by its enum position: CUSTOMER is bit 0 and DOS bit 6, e.g. CONFIG (3) gives
// 8.
constexpr uint32_t Bit(DictionaryTable t) {
    return 1u << static_cast<unsigned>(t);
}
// All seven bits set (127), so every table is declared until DICTIONARYTABLES says otherwise.
constexpr uint32_t kAllTables = (1u << 7) - 1;

// Shared by all threads rather than thread_local, so a mask set once at start-up holds for the
// DCTINIT of each thread.
std::atomic<uint32_t> g_declared{kAllTables};

bool Declared(DictionaryTable t) {
    return (g_declared.load() & Bit(t)) != 0;
}

// One table's steps, so that every step runs over the tables in the set-up order.
struct TableSteps {
    DictionaryTable table;
    void (*create)();
    void (*publish)();
    // Returns the owning manager, null when it was not created, so FILESINIT and DCTKILL skip
    // undeclared tables without reading the mask.
    DictionaryRelationManager* (*relation)();
    void (*release)();
};

template <typename Access, typename Relate>
void Create(std::unique_ptr<Access>& access, std::unique_ptr<Relate>& relate) {
    access = std::make_unique<Access>();
    relate = std::make_unique<Relate>();
}

// The entries follow the enum order, so every step runs over the tables in the set-up order.
const TableSteps kSteps[] = {
    {DictionaryTable::CUSTOMER, [] { Create(HIDDEN_ACCESS_CUSTOMER, HIDDEN_RELATE_CUSTOMER); },
     [] { RELATE_CUSTOMER = HIDDEN_RELATE_CUSTOMER.get(); },
     []() -> DictionaryRelationManager* { return HIDDEN_RELATE_CUSTOMER.get(); },
     [] { HIDDEN_RELATE_CUSTOMER.reset(); }},
    {DictionaryTable::INVOICE, [] { Create(HIDDEN_ACCESS_INVOICE, HIDDEN_RELATE_INVOICE); },
     [] { RELATE_INVOICE = HIDDEN_RELATE_INVOICE.get(); },
     []() -> DictionaryRelationManager* { return HIDDEN_RELATE_INVOICE.get(); },
     [] { HIDDEN_RELATE_INVOICE.reset(); }},
    {DictionaryTable::ITEMS, [] { Create(HIDDEN_ACCESS_ITEMS, HIDDEN_RELATE_ITEMS); },
     [] { RELATE_ITEMS = HIDDEN_RELATE_ITEMS.get(); },
     []() -> DictionaryRelationManager* { return HIDDEN_RELATE_ITEMS.get(); },
     [] { HIDDEN_RELATE_ITEMS.reset(); }},
    {DictionaryTable::CONFIG, [] { Create(HIDDEN_ACCESS_CONFIG, HIDDEN_RELATE_CONFIG); },
     [] { RELATE_CONFIG = HIDDEN_RELATE_CONFIG.get(); },
     []() -> DictionaryRelationManager* { return HIDDEN_RELATE_CONFIG.get(); },
     [] { HIDDEN_RELATE_CONFIG.reset(); }},
    {DictionaryTable::BILLEDSERVICE,
     [] { Create(HIDDEN_ACCESS_BILLEDSERVICE, HIDDEN_RELATE_BILLEDSERVICE); },
     [] { RELATE_BILLEDSERVICE = HIDDEN_RELATE_BILLEDSERVICE.get(); },
     []() -> DictionaryRelationManager* { return HIDDEN_RELATE_BILLEDSERVICE.get(); },
     [] { HIDDEN_RELATE_BILLEDSERVICE.reset(); }},
    {DictionaryTable::INVOICEMDL,
     [] { Create(HIDDEN_ACCESS_INVOICEMDL, HIDDEN_RELATE_INVOICEMDL); },
     [] { RELATE_INVOICEMDL = HIDDEN_RELATE_INVOICEMDL.get(); },
     []() -> DictionaryRelationManager* { return HIDDEN_RELATE_INVOICEMDL.get(); },
     [] { HIDDEN_RELATE_INVOICEMDL.reset(); }},
    {DictionaryTable::DOS, [] { Create(HIDDEN_ACCESS_DOS, HIDDEN_RELATE_DOS); },
     [] { RELATE_DOS = HIDDEN_RELATE_DOS.get(); },
     []() -> DictionaryRelationManager* { return HIDDEN_RELATE_DOS.get(); },
     [] { HIDDEN_RELATE_DOS.reset(); }},
};

// Per-thread guard: a second DCTINIT does nothing, and so does a DCTKILL before any DCTINIT.
thread_local bool t_built = false;

}  // namespace

// Replaces the mask; e.g. {CUSTOMER, CONFIG} gives 1 | 8 = 9, and an empty list gives 0, so no
// table is built. Only DCTINIT calls made after it see the change.
void DICTIONARYTABLES(std::initializer_list<DictionaryTable> tables) {
    uint32_t mask = 0;
    for (DictionaryTable t : tables) mask |= Bit(t);
    g_declared = mask;
}

void DCTINIT() {
    if (t_built) return;
    t_built = true;
    // Every declared manager is created before any reference is published, and all are published
    // before FILESINIT, so when a relation manager's INIT runs, each declared table's manager
    // exists and its reference is set.
    for (const TableSteps& s : kSteps) {
        if (Declared(s.table)) s.create();
    }
    for (const TableSteps& s : kSteps) {
        if (Declared(s.table)) s.publish();
    }
    FILESINIT();
}

void FILESINIT() {
    for (const TableSteps& s : kSteps) {
        if (DictionaryRelationManager* rm = s.relation()) rm->INIT();
    }
}

void DCTKILL() {
    if (!t_built) return;
    // Each built relation manager is killed and then released, in the set-up order.
    for (const TableSteps& s : kSteps) {
        if (DictionaryRelationManager* rm = s.relation()) {
            rm->KILL();
            s.release();
        }
    }
    // Cleared so that a later DCTINIT in this thread builds the dictionary again.
    t_built = false;
}
