#pragma once

#include "SqlCatalog.h"

namespace dolvera {

// The statements of the desk's own logic, for the statement tests.
QList<CatalogEntry> deskCatalog();

}  // namespace dolvera
