/*
 * Builds the SQL and parameters of two ticket lists, the bell list and the queue list, and
 * positions each one. The bell list's window is reckoned by the server's own clock, so
 * ZilListesiniYenile reruns the query and then picks the row for the desk's time through
 * ZilSatiri. The queue list is bound to one working day and searched by departure text.
 */
#include "Listeler.h"

#include "GunAdlari.h"

namespace dolvera {

QStringList qryZilLines() {
    return {
        QStringLiteral("SELECT A.KayitNo, A.TarihSaat, A.Plaka, A.HatNo, A.Gidis, A.Donus, A.Durumu, "
                       "A.FirmaNo, B.HatAdi"),
        QStringLiteral("FROM [dbo].[krv_tamsel_hareketfisi] A WITH (NOLOCK)"),
        QStringLiteral("LEFT JOIN [dbo].[krv_tamsel_hatlar] B WITH (NOLOCK) ON (B.HatNo = A.HatNo)"),
        QStringLiteral("WHERE A.FirmaNo=:FirmaNo"),
        QStringLiteral("  AND A.TarihSaat BETWEEN DATEADD(MINUTE, -60, GETDATE()) AND DATEADD(MINUTE, 60, "
                       "GETDATE())"),
        QStringLiteral("  AND A.Durumu = 0"),
        QStringLiteral("ORDER BY A.TarihSaat"),
    };
}

void qryZilBeforeOpen(Query& q, int firmaNo) {
    q.setParam(QStringLiteral("FirmaNo"), firmaNo);
}

int ZilSatiri(const QStringList& gidisler, const QString& saat) {
    if (gidisler.isEmpty()) return -1;
    for (int r = 0; r < gidisler.size(); ++r)
        if (QString::compare(gidisler[r], saat, Qt::CaseSensitive) >= 0) return r;
    return int(gidisler.size()) - 1;
}

void ZilListesiniYenile(Query& qryZil, const QDateTime& simdi) {
    try {
        // The first five characters give the "HH:MM" text that ZilSatiri compares against.
        const QString saat = UzunSaat(simdi).left(5);
        // Closing before opening forces the query to run again, so the hour either side of
        // GETDATE() is measured from now rather than from the last open.
        qryZil.close();
        qryZil.open();
        const int c = qryZil.columnIndex(QStringLiteral("Gidis"));
        // Without a Gidis column no row is chosen, and the list stays wherever open() left it.
        if (c < 0) return;
        QStringList gidisler;
        // The rows arrive in TarihSaat order, which is the order ZilSatiri scans.
        for (int r = 0; r < qryZil.recordCount(); ++r) gidisler << qryZil.value(r, c).toString();
        qryZil.moveTo(ZilSatiri(gidisler, saat));
    } catch (...) {
        // The bell list is only a help; a failed refresh must not interrupt the dispatcher.
    }
}

QStringList qryFislerLines() {
    return {
        QStringLiteral("SELECT * FROM krv_tamsel_hareketfisi WITH (NOLOCK)"),
        QStringLiteral("WHERE TarihSaat BETWEEN :T1 AND :T2"),
        QStringLiteral("  AND FirmaNo = :FirmaNo"),
        QStringLiteral("  AND Durumu=0"),
        QStringLiteral("ORDER BY KayitNo DESC"),
    };
}

void qryFislerBeforeOpen(Query& q, int firmaNo, const QDate& gun) {
    q.setParam(QStringLiteral("FirmaNo"), firmaNo);
    // The working day runs past midnight: from 03:00 on the day to 01:00 on the next.
    q.setParam(QStringLiteral("T1"), QDateTime(gun, QTime(3, 0)));
    // The two windows do not meet: a ticket stamped at 02:00 lies after one day's T2 and before
    // the next day's T1, so it shows in no day's list.
    q.setParam(QStringLiteral("T2"), QDateTime(gun.addDays(1), QTime(1, 0)));
}

bool SiraListesindeAra(Query& qryFisler, const QString& metin) {
    if (!qryFisler.isOpen()) return false;
    return qryFisler.locate(QStringLiteral("Gidis"), metin, Query::PartialKey);
}

}  // namespace dolvera
