// Transactions of the calling thread over its keyed table files.
//
// Logout frames one transaction on the thread's connection and takes the write lock of every
// listed file, in the order of their paths so that two threads framing overlapping sets cannot
// hold each other up, waiting at most `seconds` for locks held elsewhere. Until Commit or
// Rollback every change the thread makes to any of its open keyed tables belongs to the
// transaction; Commit makes them durable together (atomically across the files), Rollback
// undoes them all. A failed Logout leaves no transaction behind.
// Rollback leaves the thread's error as it found it (the failure that led to it, as a rule), so
// the caller reports that; only a rollback that fails itself sets its own error and returns
// false.
#pragma once

#include <span>

#include "tables/file.h"

namespace tables {

bool Logout(int seconds, std::span<File* const> files);
bool Commit();
bool Rollback();
bool InTransaction();

}  // namespace tables
