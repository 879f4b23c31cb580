// The table dictionary: the seven shared tables, their per-thread record and memo buffers, and
// their per-thread file and relation managers.
//
// Names: `CUS:CUSNUM` is CUS.CUSNUM (CUS is the thread's CUSTOMER record buffer), memo
// `CUS:CUSNOTES` is CUS_CUSNOTES, the table CUSTOMER is the thread's File object, key
// `CUS:Keycusnum` is CUS_Keycusnum, `ACCESS:CUSTOMER` / `RELATE:CUSTOMER` are ACCESS_CUSTOMER /
// RELATE_CUSTOMER, and the hidden owning references `_HIDE:ACCESS:CUSTOMER` /
// `_HIDE:RELATE:CUSTOMER` are HIDDEN_ACCESS_CUSTOMER / HIDDEN_RELATE_CUSTOMER.
//
// A thread sets up its dictionary with DCTINIT and tears it down with DCTKILL:
//
//     DCTINIT();                         // managers created, published, nothing open
//     RELATE_CUSTOMER->SETOPENRELATED();
//     RELATE_CUSTOMER->OPEN();           // first use registers keys and relations
//     CUS_Keycusnum ... ACCESS_CUSTOMER->PRIMERECORD(); ... ACCESS_CUSTOMER->INSERT();
//     RELATE_CUSTOMER->CLOSE();
//     DCTKILL();
//
// Everything here exists once per thread; nothing is shared between threads but the files.
// A program whose dictionary holds fewer tables names them with DICTIONARYTABLES before its
// first DCTINIT; the references of tables it leaves out stay null.
#pragma once

#include <initializer_list>
#include <memory>

#include "dictionary/file_managers.h"
#include "dictionary/records.h"
#include "dictionary/relation_managers.h"
#include "framework/errors/error_class.h"
#include "tables/text_file.h"
#include "tables/tps_file.h"

// Record buffers.
extern thread_local CUSTOMER_RECORD CUS;
extern thread_local INVOICE_RECORD INV;
extern thread_local ITEMS_RECORD ITE;
extern thread_local INVOICEMDL_RECORD MDL;
extern thread_local BILLEDSERVICE_RECORD BSE;
extern thread_local CONFIG_RECORD CON;
extern thread_local DOS_RECORD DO2;

// Memo buffers.
extern thread_local tables::Memo CUS_CUSNOTES;
extern thread_local tables::Memo INV_INVNOTE;
extern thread_local tables::Memo INV_INVNOTES;
extern thread_local tables::Memo CON_INVNOTE;

// Tables, for plain table statements.
extern thread_local tables::TpsFile CUSTOMER;
extern thread_local tables::TpsFile INVOICE;
extern thread_local tables::TpsFile ITEMS;
extern thread_local tables::TpsFile INVOICEMDL;
extern thread_local tables::TpsFile BILLEDSERVICE;
extern thread_local tables::TpsFile CONFIG;
extern thread_local tables::TextFile DOS;

// Public references to the managers.
extern thread_local FILEMANAGER* ACCESS_CUSTOMER;
extern thread_local FILEMANAGER* ACCESS_INVOICE;
extern thread_local FILEMANAGER* ACCESS_ITEMS;
extern thread_local FILEMANAGER* ACCESS_INVOICEMDL;
extern thread_local FILEMANAGER* ACCESS_BILLEDSERVICE;
extern thread_local FILEMANAGER* ACCESS_CONFIG;
extern thread_local FILEMANAGER* ACCESS_DOS;
extern thread_local RELATIONMANAGER* RELATE_CUSTOMER;
extern thread_local RELATIONMANAGER* RELATE_INVOICE;
extern thread_local RELATIONMANAGER* RELATE_ITEMS;
extern thread_local RELATIONMANAGER* RELATE_INVOICEMDL;
extern thread_local RELATIONMANAGER* RELATE_BILLEDSERVICE;
extern thread_local RELATIONMANAGER* RELATE_CONFIG;
extern thread_local RELATIONMANAGER* RELATE_DOS;

// Owning references.
extern thread_local std::unique_ptr<HIDE_ACCESS_CUSTOMER> HIDDEN_ACCESS_CUSTOMER;
extern thread_local std::unique_ptr<HIDE_ACCESS_INVOICE> HIDDEN_ACCESS_INVOICE;
extern thread_local std::unique_ptr<HIDE_ACCESS_ITEMS> HIDDEN_ACCESS_ITEMS;
extern thread_local std::unique_ptr<HIDE_ACCESS_INVOICEMDL> HIDDEN_ACCESS_INVOICEMDL;
extern thread_local std::unique_ptr<HIDE_ACCESS_BILLEDSERVICE> HIDDEN_ACCESS_BILLEDSERVICE;
extern thread_local std::unique_ptr<HIDE_ACCESS_CONFIG> HIDDEN_ACCESS_CONFIG;
extern thread_local std::unique_ptr<HIDE_ACCESS_DOS> HIDDEN_ACCESS_DOS;
extern thread_local std::unique_ptr<HIDE_RELATE_CUSTOMER> HIDDEN_RELATE_CUSTOMER;
extern thread_local std::unique_ptr<HIDE_RELATE_INVOICE> HIDDEN_RELATE_INVOICE;
extern thread_local std::unique_ptr<HIDE_RELATE_ITEMS> HIDDEN_RELATE_ITEMS;
extern thread_local std::unique_ptr<HIDE_RELATE_INVOICEMDL> HIDDEN_RELATE_INVOICEMDL;
extern thread_local std::unique_ptr<HIDE_RELATE_BILLEDSERVICE> HIDDEN_RELATE_BILLEDSERVICE;
extern thread_local std::unique_ptr<HIDE_RELATE_CONFIG> HIDDEN_RELATE_CONFIG;
extern thread_local std::unique_ptr<HIDE_RELATE_DOS> HIDDEN_RELATE_DOS;

// The tables, in the order of the set-up.
enum class DictionaryTable { CUSTOMER, INVOICE, ITEMS, CONFIG, BILLEDSERVICE, INVOICEMDL, DOS };

// The tables this program's dictionary holds (all seven unless set); set it once at start-up.
void DICTIONARYTABLES(std::initializer_list<DictionaryTable> tables);

// Builds the calling thread's dictionary (nothing happens when it has one).
void DCTINIT();
// Initialises every relation manager of the thread's dictionary; called by DCTINIT.
void FILESINIT();
// Tears the calling thread's dictionary down.
void DCTKILL();
