#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Folders a desk can start in: the two INI files and a small SQLite database, written through the
// program's own connection so the schema is the real one.
namespace fixture {

struct Line {
    int hatNo;
    QString hatAdi;
};

// Vesmodolvera.ini; KullaniciNo 0, reader at 9600 on COM1, or on readerPort when given.
bool writeLocalSettings(const QString& dir, int firmaNo, const QString& hatnolari = QString(),
                        const QString& readerPort = QString());

// tamsel.INI with [DB] Database = connectionString, and User/Password when given.
bool writeDatabaseSettings(const QString& dir, const QString& connectionString,
                           const QString& user = QString(), const QString& password = QString());

// A new SQLite file in dir holding the lines and vehicles of one firm. An error text, empty on success.
QString writeSqliteDatabase(const QString& dir, const QString& file, int firmaNo, const QList<Line>& lines,
                            const QStringList& plates);

// A desk of firm 7 with the lines 12 "Merkez - Sanayi" and 14 "Çarşı - İstasyon" and three vehicles
// in desk.sqlite. An error text, empty on success.
inline constexpr int kFirmaNo = 7;
QString writeStartingDesk(const QString& dir);

// A ticket already issued at the starting desk, departing on the day it was issued at `departure`
// (hh:mm); the departure's date-time goes to FisGidisTS and FisDonusTS.
struct Ticket {
    QDateTime issued;
    QString departure;
    QString plate;
    int hatNo = 12;
    int durumu = 0;
};

// Adds the tickets to the starting desk's database in dir. An error text, empty on success.
QString writeTickets(const QString& dir, const QList<Ticket>& tickets);

// A TCP port on 127.0.0.1 that nothing listens on.
quint16 closedPort();

}  // namespace fixture
