// RELATIONMANAGER: a table's file manager together with the table's relations to others.
//
// Relations are registered once, at the first need (OPEN, CLOSE, DELETE, UPDATE, SETQUICKSCAN),
// through DEFEREDADDRELATIONS, which derived classes override to add theirs. A relation made on
// the parent's side names the child's manager, the child's key, the link fields and the update
// and delete modes; one made on the child's side only names the parent.
//
//   OPEN / CLOSE   open and close the table; after SETOPENRELATED also every table reachable
//                  through the relations (each once).
//   DELETE         deletes the current record and, for each parent-side relation with delete
//                  mode cascade, in registration order, every child record whose key matches the
//                  link (their own children first). With the transaction flag all the tables
//                  this reaches are framed in one transaction (2 seconds to get their locks,
//                  message 24 when that fails, nothing deleted); any failure rolls everything
//                  back and offers to try again (message 36). Tables of the cascade that are
//                  closed are opened for the delete and closed after it. With query, the user
//                  confirms first (message 11).
//   UPDATE         writes the record (update modes other than none are not supported: no
//                  relation of this system has one).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/files/file_manager.h"
#include "tables/table_def.h"

inline constexpr uint8_t RI_NONE = 0;
inline constexpr uint8_t RI_CLEAR = 1;
inline constexpr uint8_t RI_RESTRICT = 2;
inline constexpr uint8_t RI_CASCADE = 3;

class RELATIONMANAGER {
public:
    struct Relation {
        RELATIONMANAGER* other = nullptr;
        bool parent_side = false;  // true: this manager is the parent, `other` the child
        uint8_t update_mode = RI_NONE;
        uint8_t delete_mode = RI_NONE;
        tables::KeyRef child_key{};
        std::vector<std::pair<tables::FieldRef, tables::FieldRef>> links;  // parent, child
    };

    RELATIONMANAGER() = default;
    virtual ~RELATIONMANAGER() = default;
    RELATIONMANAGER(const RELATIONMANAGER&) = delete;
    RELATIONMANAGER& operator=(const RELATIONMANAGER&) = delete;

    virtual int CANCELAUTOINC();
    virtual int CLOSE();
    virtual int DELETE(bool query = true);
    virtual void KILL();
    virtual int OPEN();
    virtual void SETQUICKSCAN(bool on, bool propagate = false);
    virtual int UPDATE();
    virtual void DEFEREDADDRELATIONS();

    void INIT(FILEMANAGER* file_manager, uint8_t use_transactions);
    void SETOPENRELATED(bool on = true) { open_related_ = on; }
    void ADDRELATION(RELATIONMANAGER* child, uint8_t update_mode, uint8_t delete_mode,
                     tables::KeyRef child_key);
    void ADDRELATION(RELATIONMANAGER* parent);
    void ADDRELATIONLINK(tables::FieldRef parent_field, tables::FieldRef child_field);

    FILEMANAGER* ME = nullptr;
    const std::vector<Relation>& Relations() const { return relations_; }
    bool RelationsAdded() const { return relations_added_; }

private:
    void NeedRelations();
    std::vector<RELATIONMANAGER*> Reachable(bool cascade_only);
    bool DeleteChildren();

    std::vector<Relation> relations_;
    bool relations_added_ = false;
    bool open_related_ = false;
    uint8_t use_transactions_ = 0;
    // For each OPEN still open: the related managers it opened.
    std::vector<std::vector<RELATIONMANAGER*>> opened_related_;
};
