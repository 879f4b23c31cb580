// The texts of the boxes that tell the user how a customer import or trial import went ("|"
// breaks the line), beside the runs that show them (import_runs.cpp).
#pragma once

#include <string>

#include "import/customer_import.h"

namespace loadmere {

// Why a run stopped before it added anything.
std::string StopMessage(ImportStop stop, const std::string& reason, bool trial);

// How many lines of a run that went through were not added; empty when every line was.
std::string NotAddedMessage(const ImportResult& result);

}  // namespace loadmere
