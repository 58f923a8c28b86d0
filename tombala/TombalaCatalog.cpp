/*
 * Names each tombala statement with its text for the statement tests; only insTombala names a
 * column, Id, the one cek reads back through execInsert.
 */
#include "TombalaCatalog.h"

#include "TombalaCekimi.h"

namespace dolvera {

QList<CatalogEntry> tombalaCatalog() {
    return {
        {QStringLiteral("qryAraclar"), qryAraclarLines(), {}, {}},
        {QStringLiteral("qryTombala"), qryTombalaLines(), {}, {}},
        {QStringLiteral("qryTDetay"), qryTDetayLines(), {}, {}},
        {QStringLiteral("qryServer"), qryServerLines(), {}, {}},
        {QStringLiteral("insTombala"), insTombalaLines(), {}, QStringLiteral("Id")},
        {QStringLiteral("insTDetay"), insTDetayLines(), {}, {}},
    };
}

}  // namespace dolvera
