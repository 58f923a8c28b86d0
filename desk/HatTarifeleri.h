#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace dolvera {

class Connection;
class Query;

// Today's departures of up to ten lines, built from the departure plans. Fixed capacities: the whole
// table is allocated once, cleared in one pass per build, and a build allocates nothing per departure.
//
// Time texts are held as seconds of the day (-1: empty) and written on demand with the line's width:
// "HH:MM" (5) for a line in minutes, "HH:MM:SS" (8) otherwise. Every reader gets them through the
// text accessors below, so all of them see the same texts.
inline constexpr int kHatKapasitesi = 10;
inline constexpr int kSeferKapasitesi = 20000;
inline constexpr int kDurakKapasitesi = 10;
inline constexpr int kSaatKapasitesi = 20;  // capacity of every time text

struct Sefer {
    qint32 kalkis = -1;
    qint32 donus = -1;
    std::array<qint32, kDurakKapasitesi> durak{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // stop k at k-1
};

// A text of fixed capacity in characters; a longer value is cut to it.
template <int N>
class SabitMetin {
  public:
    void set(const QString& s) {
        qsizetype n = std::min<qsizetype>(s.size(), N);
        // Never keep half of a character that needs two UTF-16 units.
        if (n < s.size() && n > 0 && s.at(n - 1).isHighSurrogate()) --n;
        std::copy_n(s.utf16(), n, data_.begin());
        len_ = qint32(n);
    }
    QString toString() const { return QString(reinterpret_cast<const QChar*>(data_.data()), len_); }
    void clear() { len_ = 0; }

  private:
    std::array<char16_t, N> data_{};
    qint32 len_ = 0;
};

// "HH:MM:SS" of a second of the day, cut to width (5 or 8); empty for -1.
QString saatMetni(qint32 saniye, int genislik);

struct HatTarifesi {
    int HatNo = 0;
    SabitMetin<50> HatAdi;
    int DurakSayisi = 0;
    int SeferSayisi = 0;
    int AktifSefer = 0;
    int SureTuru = 0;
    std::array<SabitMetin<20>, kDurakKapasitesi> DurakAdi;  // stop k at k-1
    std::array<Sefer, kSeferKapasitesi> Seferler;           // departure i at i-1; 1..SeferSayisi valid

    int SaatGenisligi() const { return SureTuru == 1 ? 5 : 8; }
    int SureBirimi() const { return SureTuru == 1 ? 60 : 1; }  // seconds per unit of the plan

    // The texts as every reader sees them, 1-based like the desk's numbering. A number outside the
    // capacities gives an empty text.
    QString KalkisSaati(int i) const;
    QString DonusSaati(int i) const;
    QString DurakSaati(int i, int k) const;
    QString durakAdi(int k) const;

    void temizle();
};

// The plan of one line for one day code, in start-time order (parameters HatNo, GunKodu, FirmaNo).
QStringList qryPlanLines();

class HatTarifeleri {
  public:
    HatTarifeleri();
    ~HatTarifeleri();
    HatTarifeleri(const HatTarifeleri&) = delete;
    HatTarifeleri& operator=(const HatTarifeleri&) = delete;

    int HatSayisi = 0;  // slots filled by the last build, from slot 1
    int SeciliHat = 0;  // 0 until a line has been selected; a build leaves it alone
    int GunKodu = 1;    // day code the plans are read with; the window sets it before a build

    // Slots 1..10. Any other number (SeciliHat 0 among them) gives a spare slot that every build
    // clears and no build fills, so hat(SeciliHat) is always safe to use.
    HatTarifesi& hat(int n) { return hatlar_[n >= 1 && n <= kHatKapasitesi ? n : 0]; }
    const HatTarifesi& hat(int n) const { return hatlar_[n >= 1 && n <= kHatKapasitesi ? n : 0]; }

    // The build after the window has set the date label and GunKodu and closed the queue list:
    // clears every slot (HatSayisi 0), opens qryHatlar if it is closed (an open list is not re-read),
    // fills one slot per row from its first row (at most ten) with the departures of the line's plan
    // for GunKodu and firmaNo, puts qryHatlar back on its first row and opens qryPlaka if it is closed.
    // now (the moment the window took for the date label and GunKodu) decides every line's current
    // departure: the last one whose text is below the time text of now.
    //
    // Any error (a database error, a column that does not exist such as Drk0 for a DonusDurakNo
    // outside 1..10 or DurakAdi11 for more than ten stops) ends the build at once and silently: the
    // slots filled so far stay, the broken one included with the departures made so far, HatSayisi
    // counts it, and the line list and the vehicle list are left as they are. Returns false then.
    //
    // processEvents (may be empty) lets the window handle its events; it is called at most every few
    // milliseconds. When it starts another build (the plan editor again), that call returns false at
    // once and this build starts over with that call's now, so the table always ends as one whole
    // build.
    bool HatTarifeleriniYukle(Query& qryHatlar, Query& qryPlaka, Connection& db, int firmaNo,
                              const QDateTime& now, const std::function<void()>& processEvents = {});

    // Minimum milliseconds between two calls of processEvents during a build (5 by default).
    void setOlayAraligi(int ms) { olayAraligiMs_ = ms; }

  private:
    void yukle(Query& qryHatlar, Query& qryPlaka, Connection& db, int firmaNo,
               const std::function<void()>& olaylariIsle);

    // One allocation for the whole table: slot 0 is the spare, 1..10 the lines.
    std::unique_ptr<HatTarifesi[]> hatlar_;
    int olayAraligiMs_ = 5;
    bool yukleniyor_ = false;
    bool yenidenIstendi_ = false;
    QDateTime simdi_;
};

}  // namespace dolvera
