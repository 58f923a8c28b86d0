#pragma once

#include "SqlCatalog.h"

namespace dolvera {

// The statements of the ticket history window, for the statement tests.
QList<CatalogEntry> historyCatalog();

}  // namespace dolvera
