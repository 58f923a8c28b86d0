#pragma once

#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace dolvera {

class Query;

// Today's departures of up to ten lines, built from the departure plans. Fixed capacities: the whole
// table is allocated once and cleared in one pass per build; no allocation per departure.
//
// Time texts are held as seconds of the day (-1: empty) and written on demand with the line's width:
// "HH:MM" (5) for a line in minutes, "HH:MM:SS" (8) otherwise.
inline constexpr int kHatKapasitesi = 10;
inline constexpr int kSeferKapasitesi = 20000;
inline constexpr int kDurakKapasitesi = 10;

struct Sefer {
    qint32 kalkis = -1;
    qint32 donus = -1;
    std::array<qint32, kDurakKapasitesi> durak{};  // 1..10 stored at 0..9; -1 empty
};

// A text of fixed capacity (characters beyond it are cut).
template <int N>
class SabitMetin {
public:
    void set(const QString& s);
    QString toString() const { return QString(reinterpret_cast<const QChar*>(data_.data()), len_); }
    void clear() { len_ = 0; }

private:
    std::array<char16_t, N> data_{};
    qint32 len_ = 0;
};

struct HatTarifesi {
    int HatNo = 0;
    SabitMetin<50> HatAdi;
    int DurakSayisi = 0;
    int SeferSayisi = 0;
    int AktifSefer = 0;
    int SureTuru = 0;
    std::array<SabitMetin<20>, kDurakKapasitesi> DurakAdi;  // 1..10 at 0..9
    std::array<Sefer, kSeferKapasitesi> Seferler;          // 1..SeferSayisi at 0..SeferSayisi-1

    int SaatGenisligi() const { return SureTuru == 1 ? 5 : 8; }
    // The texts as every reader sees them; i and k are 1-based like the desk's numbering.
    QString KalkisSaati(int i) const;
    QString DonusSaati(int i) const;
    QString DurakSaati(int i, int k) const;
    QString durakAdi(int k) const { return DurakAdi[k - 1].toString(); }
};

// "HH:MM:SS" of a second of the day, cut to width; empty for -1.
QString saatMetni(qint32 saniye, int genislik);

class HatTarifeleri {
public:
    HatTarifeleri();
    ~HatTarifeleri();

    int HatSayisi = 0;
    int SeciliHat = 0;  // 0 until a line has been selected
    int GunKodu = 1;

    HatTarifesi& hat(int n) { return *hatlar_[n - 1]; }  // 1..10
    const HatTarifesi& hat(int n) const { return *hatlar_[n - 1]; }

    // Steps 4 to 7 of the build: clear, then one slot per row of the line list (at most ten),
    // departures from each line's plan for today's day code. An error ends the build silently with the
    // slots filled so far. processEvents is called between steps, at most every few milliseconds.
    // ... (the builder's exact interface is the timetable's developer's to settle)

private:
    std::array<std::unique_ptr<HatTarifesi>, kHatKapasitesi> hatlar_;
};

}  // namespace dolvera
