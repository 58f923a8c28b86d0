#pragma once

#include "SqlCatalog.h"

namespace dolvera {

// The statements of the plan editor, for the statement tests.
QList<CatalogEntry> planningCatalog();

}  // namespace dolvera
