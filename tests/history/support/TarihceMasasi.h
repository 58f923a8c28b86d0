#pragma once

#include "DeskStatements.h"
#include "FisKontrol.h"
#include "FisYazdirma.h"
#include "GrupDurumu.h"
#include "HatTarifeleri.h"
#include "Settings.h"
#include "TestDb.h"

#include <QDateTime>
#include <QStringList>

// A desk's database and the main window's pieces the history works with: firm 1, the checks and the
// ticket printer (tickets that no printer takes land in fisKlasoru()).
struct TarihceMasasi {
    TestDb t;
    dolvera::LocalSettings ayar;
    dolvera::Query qryHatlar{*t.db, QStringLiteral("qryHatlar"), dolvera::qryHatlarLines()};
    dolvera::Query qryPlaka{*t.db, QStringLiteral("qryPlaka"), dolvera::qryPlakaLines()};
    dolvera::FisKontrol kontrol{*t.db, qryHatlar, qryPlaka, ayar};
    dolvera::HatTarifeleri tarifeler;
    dolvera::GrupDurumu grup;
    dolvera::FisYazici yazici{tarifeler, grup, QStringLiteral("2.1.4.0"), fisKlasoru()};

    TarihceMasasi() { ayar.FirmaNo = 1; }

    QString fisKlasoru() const { return t.dir.filePath(QStringLiteral("Fisler")); }

    // A vehicle; its Stock.Device Id.
    qint64 arac(const QString& plaka, int firma = 1);
    void kullaniciAraci(int kullanici, qint64 deviceId);
    void hat(int hatNo, const QString& hatAdi, int firma = 1);

    struct Fis {
        QString plaka;
        int hatNo = 12;
        QString gidis;                 // "HH:mm" or "HH:mm:ss"
        QDate gun;                     // the departure's day
        QDateTime verildi;             // issue time; empty: the day at 06:00
        QStringList duraklar = {"A"};  // stop names; their times follow the departure a minute apart
        int firma = 1;
    };
    // A valid ticket as the desk writes it (return 30 minutes after the departure); its KayitNo.
    qint64 fis(const Fis& f);
    int durumu(qint64 kayitNo);
    // Lets a departure hold two valid tickets, as a server without the guard (or an older file) may.
    void korumayiKaldir();
    // A trip leg registered through the tracking procedure; the local time as the desk sends it.
    void sefer(qint64 deviceId, const QDateTime& yerel, qint64 kayitNo);
    int seferSayisi(qint64 deviceId);  // RouteTicket rows of the vehicle
};
