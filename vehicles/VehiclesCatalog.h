#pragma once

#include "SqlCatalog.h"

namespace dolvera {

// The statements of the vehicle windows, for the statement tests.
QList<CatalogEntry> vehiclesCatalog();

}  // namespace dolvera
