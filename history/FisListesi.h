#pragma once

#include "FisYazdirma.h"
#include "Query.h"
#include "Settings.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace dolvera {

// The day's ticket list of the history window, ordered by departure. Lines 7 and 8 take the plate
// and the line filter (FisListesi::ListeyiYenile).
QStringList qryTicketsLines();
// The filter lines: the plate and the line name are bound as :Plaka and :HatAdi, never written into
// the text, so a quote in them is a character like any other and cannot change the statement.
QString plakaFiltresi(bool var);
QString hatFiltresi(bool var);
// The plate and line choices, each with a "< Hepsi >" row first (from krv_tamsel_DUAL). Line 4 of the
// plate list is the user slot (userDeviceCondition).
QStringList qryTicketsPlakaLines();
QStringList qryTicketsHatlarLines();

// The day as the list's :Tarih: year-month-day in decimal without leading zeros ("2021-6-8").
QString GunMetni(const QDate& gun);

// The three lists of the history window and what it reads from them. The current rows of the plate
// and line lists are the filters.
class FisListesi {
  public:
    FisListesi(Connection& db, const LocalSettings& settings);

    Query& qryTickets() { return qryTickets_; }
    Query& qryPlaka() { return qryPlaka_; }
    Query& qryHatlar() { return qryHatlar_; }

    // Runs the plate list, then the line list; both stand on their "< Hepsi >" row.
    void secenekleriAc();
    // Re-runs the ticket list for gun with the current plate and line rows; the first row is current.
    void ListeyiYenile(const QDate& gun);
    // After a cancellation: the first row whose departure text is not before anahtar (plain
    // character order), else the last row; an empty key leaves the first row.
    void konumla(const QString& anahtar);

    // The current ticket as its copy prints it: plain line name, departure date, plate, stored issue
    // time, stored stops and times. A stop that cannot be read shows "Hata:" + why and stays blank.
    FisMetinleri kopyaMetinleri() const;
    QString gidis() const;

  private:
    const LocalSettings& settings_;
    Query qryTickets_;
    Query qryPlaka_;
    Query qryHatlar_;
};

}  // namespace dolvera
