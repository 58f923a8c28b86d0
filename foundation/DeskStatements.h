#pragma once

#include "Query.h"
#include "Settings.h"
#include "SqlCatalog.h"

namespace dolvera {

// The main window's line list and vehicle list; their placeholder line follows the settings.
QStringList qryHatlarLines();
QStringList qryPlakaLines();

// " AND Id IN (SELECT DeviceId FROM [Tracking].[UserDevice] WHERE UserId=n)" when n > 0, else "".
QString userDeviceCondition(int kullaniciNo);

void qryHatlarBeforeOpen(Query& q, const LocalSettings& s);
void qryPlakaBeforeOpen(Query& q, const LocalSettings& s);

QList<CatalogEntry> foundationCatalog();

}  // namespace dolvera
