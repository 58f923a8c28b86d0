/*
 * Gathers the desk's own SQL statements into one list of catalog entries, each pairing the name a
 * statement is given where it runs (qryFisKaydet, qryEskiKayit and the rest) with the text lines
 * built by FisKayit, FisKontrol and the other included headers. Only the two inserts, qryFisKaydet
 * and insGrup, also name the column they read back.
 */
#include "DeskCatalog.h"

#include "FisKayit.h"
#include "FisKontrol.h"
#include "Guncelleme.h"
#include "HatTarifeleri.h"
#include "Listeler.h"

namespace dolvera {

QList<CatalogEntry> deskCatalog() {
    // The FisIptal text takes its record number inside the statement rather than as a parameter,
    // so the entry is built with the number 1.
    return {
        {QStringLiteral("qryPlan"), qryPlanLines(), {}, {}},
        {QStringLiteral("qryZil"), qryZilLines(), {}, {}},
        {QStringLiteral("qryFisler"), qryFislerLines(), {}, {}},
        {QStringLiteral("qryEskiKayit"), qryEskiKayitLines(), {}, {}},
        {QStringLiteral("FisIptal"), {FisIptalMetni(1)}, {}, {}},
        {QStringLiteral("qryTicketLogNull"), qryTicketLogNullLines(), {}, {}},
        {QStringLiteral("qryTicketSil"), qryTicketSilLines(), {}, {}},
        {QStringLiteral("qryYakinKayit"), qryYakinKayitLines(), {}, {}},
        {QStringLiteral("qryFisKayitNo"), qryFisKayitNoLines(), {}, {}},
        {QStringLiteral("qryFisKaydet"), qryFisKaydetLines(), {}, QStringLiteral("KayitNo")},
        {QStringLiteral("qryFisSahibi"), qryFisSahibiLines(), {}, {}},
        {QStringLiteral("insGrup"), insGrupLines(), {}, QStringLiteral("GrupNo")},
        {QStringLiteral("qryMax"), qryMaxLines(), {}, {}},
        {QStringLiteral("qryVersiyon"), qryVersiyonLines(), {}, {}},
    };
}

}  // namespace dolvera
