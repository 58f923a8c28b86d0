/*
 * Builds the vehicle windows' statement list, naming each query with its lines; the plate picker's
 * entry also pairs its fourth line with userDeviceCondition(15).
 */
#include "VehiclesCatalog.h"

#include "DeskStatements.h"
#include "KartTanitim.h"
#include "PlakaSec.h"

namespace dolvera {

QList<CatalogEntry> vehiclesCatalog() {
    return {
        {QStringLiteral("qryPlakaSec"), plakaSecLines(), {{}, {{4, userDeviceCondition(15)}}}, {}},
        {QStringLiteral("frmKartTanitma.qryPlaka"), kartTanitmaLines(), {}, {}},
        {QStringLiteral("frmKartTanitma.qryKartKaydet"), kartKaydetLines(), {}, {}},
    };
}

}  // namespace dolvera
