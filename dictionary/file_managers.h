// The file manager classes of the seven tables (HIDE:ACCESS:<TABLE> -> HIDE_ACCESS_<TABLE>).
//
// They share one shape (DictionaryFileManager): INIT points the manager at the calling thread's
// record buffer and table and publishes it as ACCESS_<TABLE>; the first USEFILE on the thread
// finishes the set-up for the table (create flag, lock-recovery time 10, keys registered in
// order); KILL withdraws ACCESS_<TABLE>. Each class adds its table's checks, defaults and memo
// bindings.
#pragma once

#include <string>
#include <vector>

#include "framework/files/file_manager.h"

class DictionaryFileManager : public FILEMANAGER {
public:
    using FILEMANAGER::INIT;
    void INIT() override;
    void KILL() override;
    uint8_t USEFILE(uint8_t usetype) override;

protected:
    struct KeySetup {
        tables::KeyRef key;
        const char* description;
        bool autoinc;
    };
    DictionaryFileManager(const char* display_name, std::vector<KeySetup> keys)
        : display_name_(display_name), key_setup_(std::move(keys)) {}

    // The calling thread's table and the thread's public reference to this manager.
    virtual tables::File& ThreadFile() = 0;
    virtual FILEMANAGER*& PublicReference() = 0;

    // The value-list check: `value` without trailing blanks must be one of the list
    // "]A[]B[" exactly; message 17 with `message` when it is not and errors are handled.
    static int CheckInList(int result, uint8_t handle_errors, const char* field_name,
                           std::string_view value, std::string_view list, const char* message);

private:
    const char* display_name_;
    std::vector<KeySetup> key_setup_;
};

class HIDE_ACCESS_CUSTOMER : public DictionaryFileManager {
public:
    HIDE_ACCESS_CUSTOMER();
    int VALIDATEFIELDSERVER(uint32_t id, uint8_t handle_errors) override;
    void BINDFIELDS() override;

protected:
    tables::File& ThreadFile() override;
    FILEMANAGER*& PublicReference() override;
};

class HIDE_ACCESS_INVOICE : public DictionaryFileManager {
public:
    HIDE_ACCESS_INVOICE();
    int VALIDATEFIELDSERVER(uint32_t id, uint8_t handle_errors) override;
    void BINDFIELDS() override;

protected:
    tables::File& ThreadFile() override;
    FILEMANAGER*& PublicReference() override;
};

class HIDE_ACCESS_ITEMS : public DictionaryFileManager {
public:
    HIDE_ACCESS_ITEMS();

protected:
    tables::File& ThreadFile() override;
    FILEMANAGER*& PublicReference() override;
};

class HIDE_ACCESS_INVOICEMDL : public DictionaryFileManager {
public:
    HIDE_ACCESS_INVOICEMDL();
    int VALIDATEFIELDSERVER(uint32_t id, uint8_t handle_errors) override;

protected:
    tables::File& ThreadFile() override;
    FILEMANAGER*& PublicReference() override;
};

class HIDE_ACCESS_BILLEDSERVICE : public DictionaryFileManager {
public:
    HIDE_ACCESS_BILLEDSERVICE();
    int VALIDATEFIELDSERVER(uint32_t id, uint8_t handle_errors) override;
    void PRIMEFIELDS() override;

protected:
    tables::File& ThreadFile() override;
    FILEMANAGER*& PublicReference() override;
};

class HIDE_ACCESS_CONFIG : public DictionaryFileManager {
public:
    HIDE_ACCESS_CONFIG();
    void BINDFIELDS() override;

protected:
    tables::File& ThreadFile() override;
    FILEMANAGER*& PublicReference() override;
};

class HIDE_ACCESS_DOS : public DictionaryFileManager {
public:
    HIDE_ACCESS_DOS();

protected:
    tables::File& ThreadFile() override;
    FILEMANAGER*& PublicReference() override;
};
