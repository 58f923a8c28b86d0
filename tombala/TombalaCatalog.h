#pragma once

#include "SqlCatalog.h"

namespace dolvera {

// The statements of the tombala window, for the statement tests.
QList<CatalogEntry> tombalaCatalog();

}  // namespace dolvera
