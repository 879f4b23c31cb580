// The relation manager classes of the seven tables (HIDE:RELATE:<TABLE> -> HIDE_RELATE_<TABLE>).
//
// INIT (not virtual) initialises the table's file manager, then the framework's part with the
// transaction flag on. KILL kills the file manager, the framework's part, clears RELATE_<TABLE>
// and disposes of the file manager. DEFEREDADDRELATIONS registers the table's relations
// (ADDRELATIONS_1) the first time the manager needs them.
#pragma once

#include <memory>

#include "framework/files/relation_manager.h"

class DictionaryRelationManager : public RELATIONMANAGER {
public:
    void INIT();
    void KILL() override;
    void DEFEREDADDRELATIONS() override;

protected:
    virtual void ADDRELATIONS_1() {}
    // The thread's owning reference to the table's file manager and public reference to this.
    virtual FILEMANAGER* HiddenAccess() = 0;
    virtual FILEMANAGER* PublicAccess() = 0;
    virtual void DisposeAccess() = 0;
    virtual RELATIONMANAGER*& PublicReference() = 0;
};

class HIDE_RELATE_CUSTOMER : public DictionaryRelationManager {
protected:
    void ADDRELATIONS_1() override;
    FILEMANAGER* HiddenAccess() override;
    FILEMANAGER* PublicAccess() override;
    void DisposeAccess() override;
    RELATIONMANAGER*& PublicReference() override;
};

class HIDE_RELATE_INVOICE : public DictionaryRelationManager {
protected:
    void ADDRELATIONS_1() override;
    FILEMANAGER* HiddenAccess() override;
    FILEMANAGER* PublicAccess() override;
    void DisposeAccess() override;
    RELATIONMANAGER*& PublicReference() override;
};

class HIDE_RELATE_ITEMS : public DictionaryRelationManager {
protected:
    void ADDRELATIONS_1() override;
    FILEMANAGER* HiddenAccess() override;
    FILEMANAGER* PublicAccess() override;
    void DisposeAccess() override;
    RELATIONMANAGER*& PublicReference() override;
};

class HIDE_RELATE_INVOICEMDL : public DictionaryRelationManager {
protected:
    void ADDRELATIONS_1() override;
    FILEMANAGER* HiddenAccess() override;
    FILEMANAGER* PublicAccess() override;
    void DisposeAccess() override;
    RELATIONMANAGER*& PublicReference() override;
};

class HIDE_RELATE_BILLEDSERVICE : public DictionaryRelationManager {
protected:
    void ADDRELATIONS_1() override;
    FILEMANAGER* HiddenAccess() override;
    FILEMANAGER* PublicAccess() override;
    void DisposeAccess() override;
    RELATIONMANAGER*& PublicReference() override;
};

class HIDE_RELATE_CONFIG : public DictionaryRelationManager {
protected:
    FILEMANAGER* HiddenAccess() override;
    FILEMANAGER* PublicAccess() override;
    void DisposeAccess() override;
    RELATIONMANAGER*& PublicReference() override;
};

class HIDE_RELATE_DOS : public DictionaryRelationManager {
protected:
    FILEMANAGER* HiddenAccess() override;
    FILEMANAGER* PublicAccess() override;
    void DisposeAccess() override;
    RELATIONMANAGER*& PublicReference() override;
};
