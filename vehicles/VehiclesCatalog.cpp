#include "VehiclesCatalog.h"

#include "DeskStatements.h"
#include "PlakaSec.h"

namespace dolvera {

QList<CatalogEntry> vehiclesCatalog() {
    return {
        {QStringLiteral("qryPlakaSec"), plakaSecLines(), {{}, {{4, userDeviceCondition(15)}}}, {}},
    };
}

}  // namespace dolvera
