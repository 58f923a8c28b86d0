#include "DeskCatalog.h"

#include "HatTarifeleri.h"

namespace dolvera {

QList<CatalogEntry> deskCatalog() {
    return {
        {QStringLiteral("qryPlan"), qryPlanLines(), {}, {}},
    };
}

}  // namespace dolvera
