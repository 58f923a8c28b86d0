#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace dolvera {

class Connection;
class Query;
class HatTarifeleri;
struct GrupDurumu;
struct LocalSettings;

// The ticket insert; the database refuses a second valid ticket of one departure (see docs/database.md).
QStringList qryFisKaydetLines();
// The group insert; its number is read back from the insert itself.
QStringList insGrupLines();
// The number of the trip row a leg has just written: the newest row of that vehicle and departure
// time, found with the conversion to UTC the procedure and the cancellation use. Other desks' trips
// are other vehicles or other times, so this is never their row.
QStringList qryMaxLines();
// The tracking service's procedure that registers one trip leg.
inline constexpr char kSeferKayitProseduru[] = "dbo.SPInsertRouteTicketWithFisNoByKIOSK";
// The valid ticket that holds a departure, by the refusal's own key: no vehicle join, so a ticket whose
// plate has left the firm is found too. Parameters FirmaNo, HatNo, Gidis, FisGidisTS.
QStringList qryFisSahibiLines();
// The index behind the refusal; the server names it in its error.
inline constexpr char kCiftFisIndeksi[] = "UX_krv_tamsel_hareketfisi_ValidDeparture";

// True when text is the database refusing a ticket row as a second valid ticket of a departure.
bool CiftFisReddi(const QString& hataMetni);

// Writes departure tickets, registers their trips with the tracking service and opens ticket groups.
// Everything it is given belongs to the main window and must outlive it.
class FisKayit {
  public:
    FisKayit(Connection& db, Query& qryHatlar, Query& qryPlaka, HatTarifeleri& tarifeler, GrupDurumu& grup,
             const LocalSettings& settings, QString programVersiyonu);

    // The ticket row of the selected slot's current departure; sets FisNo to this row's own KayitNo
    // (-1 until a row is written). Database errors (and a hatNo that is not a number) are thrown as
    // DbError. Returns false, with nothing written, only when the database refuses the row as a second
    // valid ticket of the same departure; reddetmeMetni() then says which departure, which plate holds
    // it since when, that no ticket was issued and where that ticket can be cancelled (empty after a
    // success).
    bool FisKaydet(const QString& plaka, const QString& hatNo, const QString& gidis, const QString& donus,
                   int gidisRotaId, int donusRotaId, const QDateTime& gidisTS, const QDateTime& donusTS);
    const QString& reddetmeMetni() const { return reddetmeMetni_; }
    int FisNo = -1;

    // Both legs, dated today; false when the line is not in qryHatlar (silent) or on any other error
    // outside the legs ("DİKKAT! Sefer kayıt hatası:" + text).
    bool SeferKaydet(const QString& hatNo, const QString& gidis, const QString& donus);
    // One leg: -1 when rotaId <= 0 (not sent) or on failure ("HATA:" + text). Otherwise the number of
    // the trip row this leg wrote (qryMaxLines), or -1 when that row cannot be found.
    int RotaSeferKaydet(int rotaId, const QString& saat, const QDateTime& gun);

    // A new krv_FisGrup row of the firm and the current GrupType; its own number. On any failure 0, with
    // no message: the "no group" value trips carry before the first group is opened, so the tracking
    // service never sees a group number that does not exist.
    int GrupAc();
    static constexpr int kGrupYok = 0;
    // The group buttons: GrupType := n, GrupSiraNo := 1, GrupNo := GrupAc(). (The window shows the
    // counter and the line selection page.)
    void GrupSec(int n);

  private:
    // The refusal's text; names the holder when it can still be read.
    QString reddetmeMetniYaz(int hatNumarasi, const QString& hatAdi, const QString& gidis,
                             const QDateTime& gidisTS);

    Connection& db_;
    Query& qryHatlar_;
    Query& qryPlaka_;
    HatTarifeleri& tarifeler_;
    GrupDurumu& grup_;
    const LocalSettings& settings_;
    QString programVersiyonu_;
    QString reddetmeMetni_;
};

// The group counter text: "%d / %d" of GrupType and GrupSiraNo ("2 / 1").
QString GrupSayaci(const GrupDurumu& grup);

}  // namespace dolvera
