/*
 * Lists the history statements with the line fillings the statement tests try.
 */
#include "HistoryCatalog.h"

#include "DeskStatements.h"
#include "FisListesi.h"

namespace dolvera {

// Ticket list: none, plate, plate and line; plate list: none, then the user condition; line list:
// none.
QList<CatalogEntry> historyCatalog() {
    return {
        {QStringLiteral("qryTickets"),
         qryTicketsLines(),
         {{}, {{7, plakaFiltresi(true)}}, {{7, plakaFiltresi(true)}, {8, hatFiltresi(true)}}},
         {}},
        {QStringLiteral("Tickets.qryPlaka"), qryTicketsPlakaLines(), {{}, {{4, userDeviceCondition(7)}}}, {}},
        {QStringLiteral("Tickets.qryHatlar"), qryTicketsHatlarLines(), {}, {}},
    };
}

}  // namespace dolvera
