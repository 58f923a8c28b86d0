#pragma once

#include "Connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace dolvera {

// The draw's statements: the firm's vehicles, the draw list, the order of one draw, the server's
// clock, and the two inserts.
QStringList qryAraclarLines();
QStringList qryTombalaLines();
QStringList qryTDetayLines();
QStringList qryServerLines();
QStringList insTombalaLines();
QStringList insTDetayLines();

// One vehicle of the tombala window's vehicle table (memAracSec): the plate (at most 20 characters)
// and whether it takes part in the next draw (Sec 1) or not (0).
struct TombalaArac {
    QString Plaka;
    int Sec = 0;
};
using AracTablosu = QList<TombalaArac>;

// The firm's vehicles in plate order, none ticked. Throws DbError.
AracTablosu AracTablosunuDoldur(Connection& db, int firmaNo);

// How many vehicles of the table are ticked.
int SeciliAracSayisi(const AracTablosu& araclar);

// The draw's 32-bit linear congruential generator: state := state * 134775813 + 1 (mod 2^32), and a
// number below m is the upper 32 bits of state * m, so every value 0 .. m - 1 is as likely.
class RastgeleSayi {
  public:
    static constexpr std::uint32_t kCarpan = 134775813;

    explicit RastgeleSayi(std::uint32_t tohum) : durum_(tohum) {}
    // Seeds from the high-resolution counter (its low 32 bits).
    static RastgeleSayi saattenTohumla();

    // A whole number in 0 .. m - 1 (m >= 1).
    std::uint32_t sayi(std::uint32_t m);
    std::uint32_t durum() const { return durum_; }

  private:
    std::uint32_t durum_;
};

// The bag (Torba): the plates that go into one draw, at most 100, kept in the order they went in.
class Torba {
  public:
    static constexpr int kKapasite = 100;

    // Puts the plate in; false, and nothing changes, when the bag is full.
    bool ekle(const QString& plaka);
    // Takes out entry r (1 .. sayi()); the entries after it move down one place, keeping their order.
    QString cek(int r);
    int sayi() const { return n_; }
    const QString& giris(int r) const { return girisler_[std::size_t(r - 1)]; }

  private:
    std::array<QString, kKapasite> girisler_;
    int n_ = 0;
};

// Fills a bag from the ticked vehicles, in the table's order; ticked vehicles after the hundredth
// stay out. sayac hears the bag's count after every vehicle, ticked or not.
Torba TorbayiDoldur(const AracTablosu& araclar, const std::function<void(int)>& sayac = {});

// Writes one draw: the header (the firm, the day, the server's clock) and one order row per plate in
// the bag, drawn uniformly. Header and rows go in one transaction, so a failure leaves no part of the
// draw in the tables.
class TombalaCekimi {
  public:
    struct Sonuc {
        enum class Durum {
            Kaydedildi,        // the draw and its whole order are in the tables
            BaslikYazilamadi,  // the clock or the header failed; nothing was written
            CekimKesildi,      // a row or the commit failed; nothing of the draw was kept
        };
        Durum durum = Durum::BaslikYazilamadi;
        qint64 id = -1;    // Kaydedildi: the new draw's Id
        QString hata;      // otherwise: the failure's text
        QStringList sira;  // the plates in drawn order, as far as the draw came
    };

    TombalaCekimi(Connection& db, int firmaNo) : db_(db), firmaNo_(firmaNo) {}

    // After the header is written (id is not committed yet; the same connection reads it).
    std::function<void(qint64 id)> baslikYazildi;
    // After each order row; kalan is what is left in the bag.
    std::function<void(qint64 id, int siraNo, int kalan)> siraYazildi;

    Sonuc cek(const QDate& tarih, Torba torba, RastgeleSayi& uretec);

  private:
    Connection& db_;
    int firmaNo_;
};

}  // namespace dolvera
