/*
 * Builds the plan editor's statement list, pairing each frmPlan query name with its statement
 * lines. The reading statements come from PlanSatiri; insert, update and delete are generated from
 * the plan table, its key and the saved columns, and only the insert entry carries the key in its
 * last field.
 */
#include "PlanningCatalog.h"

#include "PlanSatiri.h"
#include "Query.h"

namespace dolvera {

QList<CatalogEntry> planningCatalog() {
    // Both constants are narrow C strings, converted once and shared by the three generated
    // statements.
    const QString tablo = QString::fromLatin1(kPlanTablosu);
    const QString anahtar = QString::fromLatin1(kPlanAnahtari);
    return {
        {QStringLiteral("frmPlan.qryHatlar"), planHatGunLines(), {}, {}},
        {QStringLiteral("frmPlan.qryPlan"), planSatirLines(), {}, {}},
        {QStringLiteral("frmPlan.qryPlanInsert"),
         {Query::insertText(tablo, planKayitSutunlari())},
         {},
         anahtar},
        {QStringLiteral("frmPlan.qryPlanUpdate"),
         {Query::updateText(tablo, anahtar, planKayitSutunlari())},
         {},
         {}},
        {QStringLiteral("frmPlan.qryPlanDelete"), {Query::deleteText(tablo, anahtar)}, {}, {}},
    };
}

}  // namespace dolvera
