#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

namespace dolvera {

class FisKayit;
class FisKontrol;
class FisYazici;
class HatTarifeleri;
class Query;

// How one attempt to issue a ticket ended.
enum class FisVermeSonucu {
    Verildi,        // ticket row written (printed unless switched off), trips sent, line moved on
    Durduruldu,     // a check refused it, the dispatcher said no, or a check failed: nothing written
    Kaydedilemedi,  // the database did not take the ticket row: nothing written
    SeferYok,       // the selected line has no departure to issue today: nothing written
};

// A departure text of today as a date-time ("07:30" or "07:30:00" on the given day). Throws DbError
// when the text is not a time of day.
QDateTime SeferZamani(const QDate& gun, const QString& saat);

// The issuing sequence: checks, ticket row, printout, trip registration, advance. The vehicle is the
// current row of the vehicle list, the line the selected timetable slot and the line list's current
// row. The pieces are the window's; this object only keeps their order.
class FisVerme {
  public:
    FisVerme(HatTarifeleri& tarifeler, Query& qryHatlar, Query& qryPlaka, FisKontrol& kontrol,
             FisKayit& kayit, FisYazici& yazici);

    // Closes the card reader link; the first thing every attempt does.
    std::function<void()> okuyucuyuKapat;

    // One attempt for the vehicle at the desk. yazdir false: no printout ("Hareket Fişi Yazılmasın");
    // onizleme: the preview instead of the printer, waiting until it is closed. A database error of the
    // ticket row is thrown as DbError and ends the caller's handling; nothing written is undone.
    FisVermeSonucu FisVer(bool yazdir, bool onizleme);

  private:
    HatTarifeleri& tarifeler_;
    Query& qryHatlar_;
    Query& qryPlaka_;
    FisKontrol& kontrol_;
    FisKayit& kayit_;
    FisYazici& yazici_;
};

}  // namespace dolvera
