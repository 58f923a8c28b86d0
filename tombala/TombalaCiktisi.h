#pragma once

#include "Report.h"

#include <QDate>
#include <QList>
#include <QString>

namespace dolvera {

class Query;

// The tombala printout frxReport1, built in: an 80 mm roll, the line name and the day at the top of
// every page, then one line "place - plate" per vehicle with a rule below.
ReportTemplate TombalaSablonu(QString* hata = nullptr);

// One line of the printout.
struct TombalaSirasi {
    int SiraNo = 0;
    QString Plaka;
};

// The rows of an order list (SiraNo, Plaka), in its order.
QList<TombalaSirasi> TombalaSiralari(const Query& qryTDetay);

// Fills the printout with the title, the day written out in Turkish ("28 Haziran 2021 Pazartesi") and
// the rows, and lays it out. Empty when the report is ready to print; otherwise why not.
QString TombalaRaporuHazirla(Report& rapor, const QString& hatAdi, const QDate& tarih,
                             const QList<TombalaSirasi>& siralar);

}  // namespace dolvera
