#pragma once

#include "Query.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace dolvera {

class Connection;
struct LocalSettings;

// The statements of the two checks, as the production server gets them.
QStringList qryEskiKayitLines();
QStringList qryTicketLogNullLines();
QStringList qryTicketSilLines();
QStringList qryYakinKayitLines();
// One ticket of the firm by its number, with its vehicle's id while its plate is a vehicle of the firm.
QStringList qryFisKayitNoLines();
// Marks one ticket cancelled; the row itself is never deleted.
QString FisIptalMetni(qint64 kayitNo);

// The two checks against tickets already issued, run before a ticket is written.
class FisKontrol {
  public:
    FisKontrol(Connection& db, Query& qryHatlar, Query& qryPlaka, const LocalSettings& settings,
               QWidget* pencere = nullptr);  // pencere: parent of the warning window

    // Duplicate check / cancellation. qryPlaka's current row is the vehicle at the desk (its plaka is
    // named in the question). sor = false: cancel without asking (used by the history window).
    // True: nothing found, or the first ticket found is now cancelled and its trip removed. False: the
    // dispatcher said no, or something failed ("Hata:" shown); a failed cancellation leaves the trip.
    bool EskiFisSilme(int hatNo, const QString& gidis, const QDateTime& tarih, bool sor);

    // Cancels the ticket kayitNo itself (the history window), without a question: whatever other
    // tickets its departure has and whether or not its plate is still a vehicle of the firm. Its trip
    // is removed when its vehicle is known. True when that row is not valid afterwards, also when it
    // was cancelled elsewhere first or does not exist; false when it could not be cancelled ("Hata:"
    // shown when the database said why).
    // hata given: nothing is shown, the reason goes there instead (a run over many rows says them at
    // its end).
    bool KayitNoIleFisSil(qint64 kayitNo, QString* hata = nullptr);

    // Why the last cancellation's trip could not be removed from the tracking service; empty when
    // its clean-ups ran (or it had none). The cancellation stands either way.
    const QString& temizlikHatasi() const { return temizlikHatasi_; }
    // The message line: the issuing flow's cancellation says there when its trip stayed.
    std::function<void(const QString&)> bildir;

    // Near-ticket check for the vehicle at qryPlaka's current row and the line at qryHatlar's current
    // row: false when that vehicle holds a valid ticket within the line's travel time of gidis today
    // (the warning window has been shown), or when the check failed ("Hata:" shown).
    bool YakinFisKontrol(const QString& gidis);

    // Removes a cancelled ticket's trip (outbound and return leg) from the tracking service: four
    // clean-ups, each on its own. The first failure's reason goes to temizlikHatasi().
    void SeferiKaldir(const QVariant& deviceId, const QDateTime& gidis, const QDateTime& donus);

    // One SQL text through the spare query `qry`; false on any error, no message.
    bool SorguCalistir(const QString& sql);

    // The warning window; by default TdlgFisIkaz modally over pencere. Tests may replace it.
    std::function<void(const QString& labPlaka, const QString& label2, const QString& label3)> ikazGoster;

  private:
    // What a cancellation needs of a ticket row.
    struct IptalEdilecek {
        qint64 kayitNo = 0;
        QString plaka;
        QVariant deviceId;
        QDateTime gidisZamani;
        QDateTime donusZamani;
    };
    // The current row of q; throws DbError when its departure or return time cannot be read.
    static IptalEdilecek iptalEdilecek(const Query& q);
    // Marks the ticket cancelled; false when the database refused ("Hata:" shown, or the reason
    // in *hata when given).
    bool iptalEt(qint64 kayitNo, QString* hata = nullptr);
    // Opens qryFisKayitNo on the ticket; true when it exists and is still valid.
    bool gecerliMi(qint64 kayitNo);

    // Runs sql through qry; on failure *hata holds the database's text.
    bool calistir(const QString& sql, QString* hata);

    Connection& db_;
    QString temizlikHatasi_;

    Query& qryHatlar_;
    Query& qryPlaka_;
    const LocalSettings& settings_;
    QWidget* pencere_;

    Query qry_;
    Query qryEskiKayit_;
    Query qryTicketLogNull_;
    Query qryTicketSil_;
    Query qryYakinKayit_;
    Query qryFisKayitNo_;
};

// What a cancellation's message adds when its trip stayed with the tracking service.
QString SeferKaldirilamadi(const QString& neden);

// The calendar date of tarih with the time of day (to the millisecond) of saat.
QDateTime TarihSaatBirlestir(const QDateTime& tarih, const QDateTime& saat);
// sayi in decimal, with "0" in front until it is at least genislik characters long.
QString SifirDoldur(int sayi, int genislik);

}  // namespace dolvera
