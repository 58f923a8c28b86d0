/*
 * Builds the history window's three statements and drives them. The ticket list is T-SQL with two
 * empty lines that ListeyiYenile fills with filter lines, and the plate and line lists each add
 * one row from krv_tamsel_DUAL to their table rows. ListeyiYenile takes its filters from the
 * current rows of the plate and line lists, so those lists must be open and positioned first;
 * kopyaMetinleri and gidis read the ticket list's current row.
 */
#include "FisListesi.h"

#include "DeskStatements.h"
#include "GunAdlari.h"
#include "Listeler.h"
#include "Messages.h"

namespace dolvera {

// Nine lines; the seventh and eighth are left empty so the filters stand before ORDER BY. Under
// translateToSqlite, [dbo].[krv_tamsel_hareketfisi] becomes krv_tamsel_hareketfisi, each WITH
// (NOLOCK) is dropped and CONVERT(Date, A.FisGidisTS) becomes date( A.FisGidisTS).
QStringList qryTicketsLines() {
    return {
        QStringLiteral("SELECT A.KayitNo, A.TarihSaat, A.FisGidisTS, A.Plaka, A.HatNo, A.Gidis, A.Donus, "
                       "A.Durumu, A.FirmaNo, B.HatAdi,[drkSayisi], [drkAdi1], [drkAdi2], [drkAdi3], "
                       "[drkAdi4], [drkAdi5], [drkAdi6], [drkAdi7], [drkAdi8], [drkAdi9], [drkAdi10], "
                       "[drkSaat1], [drkSaat2], [drkSaat3], [drkSaat4], [drkSaat5], [drkSaat6], "
                       "[drkSaat7], [drkSaat8], [drkSaat9], [drkSaat10]"),
        QStringLiteral("FROM [dbo].[krv_tamsel_hareketfisi] A WITH (NOLOCK)"),
        QStringLiteral("LEFT JOIN [dbo].[krv_tamsel_hatlar] B WITH (NOLOCK) ON (B.HatNo = A.HatNo)"),
        QStringLiteral("WHERE A.FirmaNo = :FirmaNo"),
        QStringLiteral("  AND CONVERT(Date, A.FisGidisTS)= :Tarih"),
        QStringLiteral("  AND A.Durumu = 0"),
        QString(),
        QString(),
        QStringLiteral("ORDER BY Gidis"),
    };
}

QString plakaFiltresi(bool var) {
    return var ? QStringLiteral("AND A.Plaka = :Plaka") : QString();
}

QString hatFiltresi(bool var) {
    return var ? QStringLiteral("AND B.HatAdi = :HatAdi") : QString();
}

QStringList qryTicketsPlakaLines() {
    return {
        QStringLiteral("SELECT 999999 as SiraNo, Id As deviceid, LicensePlate As plaka, CardID"),
        QStringLiteral("FROM Stock.Device"),
        QStringLiteral("WHERE firmId = :FirmaNo"),
        QString(),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT TOP(1) A.Id as SiraNo, 0, '< Hepsi >', '000' FROM krv_tamsel_DUAL as A"),
        QStringLiteral("ORDER BY SiraNo, LicensePlate"),
    };
}

QStringList qryTicketsHatlarLines() {
    return {
        QStringLiteral("SELECT 999999 as SiraNo, HatNo, HatAdi"),
        QStringLiteral("FROM dbo.krv_tamsel_hatlar"),
        QStringLiteral("WHERE FirmaNo = :FirmaNo"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT TOP(1) A.Id as SiraNo, 0,  '< Hepsi >' FROM krv_tamsel_DUAL as A"),
        QStringLiteral("ORDER BY SiraNo, HatAdi"),
    };
}

QString GunMetni(const QDate& gun) {
    return QStringLiteral("%1-%2-%3").arg(gun.year()).arg(gun.month()).arg(gun.day());
}

// settings_ is a reference, so the settings must outlive this object; the hooks read it when they
// run, not here.
FisListesi::FisListesi(Connection& db, const LocalSettings& settings)
    : settings_(settings),
      qryTickets_(db, QStringLiteral("qryTickets"), qryTicketsLines()),
      qryPlaka_(db, QStringLiteral("qryPlaka"), qryTicketsPlakaLines()),
      qryHatlar_(db, QStringLiteral("qryHatlar"), qryTicketsHatlarLines()) {
    // The user restriction narrows the plate choices only, as in the main window's vehicle list.
    qryPlaka_.beforeOpen = [this](Query& q) { qryPlakaBeforeOpen(q, settings_); };
    qryHatlar_.beforeOpen = [this](Query& q) { q.setParam(QStringLiteral("FirmaNo"), settings_.FirmaNo); };
}

void FisListesi::secenekleriAc() {
    qryPlaka_.open();
    qryHatlar_.open();
}

void FisListesi::ListeyiYenile(const QDate& gun) {
    // The "< Hepsi >" row carries 0 where the table rows carry Id and HatNo. Choosing it, or
    // having no current row, therefore leaves that filter out.
    const bool plakaVar =
        qryPlaka_.recNo() >= 0 && qryPlaka_.value(QStringLiteral("deviceid")).toLongLong() > 0;
    const bool hatVar = qryHatlar_.recNo() >= 0 && qryHatlar_.value(QStringLiteral("HatNo")).toInt() > 0;
    // Closed before its lines and parameters change and opened once all are set. :Plaka and
    // :HatAdi are bound only when their filter line is present, since only that line names them.
    qryTickets_.close();
    qryTickets_.setParam(QStringLiteral("FirmaNo"), settings_.FirmaNo);
    qryTickets_.setParam(QStringLiteral("Tarih"), GunMetni(gun));
    qryTickets_.setLine(7, plakaFiltresi(plakaVar));
    qryTickets_.setLine(8, hatFiltresi(hatVar));
    if (plakaVar)
        qryTickets_.setParam(QStringLiteral("Plaka"),
                             qryPlaka_.value(QStringLiteral("plaka")).toString().trimmed());
    if (hatVar)
        qryTickets_.setParam(QStringLiteral("HatAdi"),
                             qryHatlar_.value(QStringLiteral("HatAdi")).toString().trimmed());
    qryTickets_.open();
}

void FisListesi::konumla(const QString& anahtar) {
    const int c = qryTickets_.columnIndex(QStringLiteral("Gidis"));
    QStringList gidisler;
    for (int r = 0; r < qryTickets_.recordCount(); ++r) gidisler << qryTickets_.value(r, c).toString();
    // The bell list's row rule, with the key in place of the present minute.
    qryTickets_.moveTo(ZilSatiri(gidisler, anahtar));
}

QString FisListesi::gidis() const {
    return qryTickets_.value(QStringLiteral("Gidis")).toString();
}

FisMetinleri FisListesi::kopyaMetinleri() const {
    const auto metin = [this](const char* alan) {
        return qryTickets_.value(QString::fromLatin1(alan)).toString();
    };
    FisMetinleri fis;
    fis.baslik = metin("HatAdi");
    fis.tarih = KisaTarih(qryTickets_.value(QStringLiteral("FisGidisTS")).toDateTime().date());
    fis.plaka = metin("Plaka");
    fis.islemSaati = qryTickets_.value(QStringLiteral("TarihSaat")).toDateTime();
    for (int i = 1; i <= 10; ++i) {
        QString ad;
        QString saat;
        // Each of the ten slots adds exactly one name and one time, so the two lists stay aligned
        // by index. The time is read only for a named stop, and a failed read leaves both texts
        // empty.
        try {
            ad = qryTickets_.value(QStringLiteral("drkAdi%1").arg(i)).toString().trimmed();
            if (!ad.isEmpty())
                saat = qryTickets_.value(QStringLiteral("drkSaat%1").arg(i)).toString().trimmed();
        } catch (const DbError& e) {
            Messages::error(QStringLiteral("Hata:") + e.text());
            ad.clear();
        }
        fis.durakAdlari << ad;
        fis.durakSaatleri << saat;
    }
    return fis;
}

}  // namespace dolvera
