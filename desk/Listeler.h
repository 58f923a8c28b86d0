#pragma once

#include "Query.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace dolvera {

// The bell list: valid tickets of the firm issued within an hour either side of the server's clock.
QStringList qryZilLines();
void qryZilBeforeOpen(Query& q, int firmaNo);

// The bell row to select at the time text saat ("HH:MM"): the first whose departure is not smaller
// when compared character by character, else the last; -1 for an empty list. A departure
// "HH:MM:SS" in the present minute is not smaller, so it is the one selected.
int ZilSatiri(const QStringList& gidisler, const QString& saat);

// Reopens the bell list and selects its row for the time simdi. Any error is swallowed: the list
// then shows whatever it holds.
void ZilListesiniYenile(Query& qryZil, const QDateTime& simdi);

// The queue list: one day's valid tickets, newest first, from 03:00 on the day to 01:00 on the next.
QStringList qryFislerLines();
void qryFislerBeforeOpen(Query& q, int firmaNo, const QDate& gun);

// Moves an open queue list to the first row whose departure begins with metin (capitals distinct).
// False, and nothing moves, when the list is closed or no row matches.
bool SiraListesindeAra(Query& qryFisler, const QString& metin);

}  // namespace dolvera
