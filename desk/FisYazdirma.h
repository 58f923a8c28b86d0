#pragma once

#include "Report.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QWidget;

namespace dolvera {

class HatTarifeleri;
struct GrupDurumu;

// The departure ticket template for a line's stop count, which is also the template's number of stop
// rows: 5 or less -> 5, 10 or more -> 10, else the count itself.
int FisSablonu(int durakSayisi);

// Ticket template frxReport<n> (n = 5..10): the built-in one, or the file frxReport<n>.json of klasor.
// An empty template when it cannot be read (preparing it then fails); *hata says why.
ReportTemplate FisSablonuYukle(int n, const QString& klasor = QString(), QString* hata = nullptr);

// What a blank ticket prints in the date box: the day type of the date, "Hafta İçi", "Cumartesi" or
// "Pazar".
QString BosFisGunAdi(const QDate& gun);

// The plate text of a blank ticket.
inline constexpr char kBosFisPlakasi[] = "...........";

// What one ticket prints besides its version line. Stop row i takes durakAdlari[i - 1] and
// durakSaatleri[i - 1]; a row whose name is blank (or missing) prints nothing, not even ":".
struct FisMetinleri {
    QString baslik;
    QString tarih;
    QString plaka;
    QDateTime islemSaati;  // "İşlem Saati : " + short date + long time
    QStringList durakAdlari;
    QStringList durakSaatleri;
};

enum class BosFisSonucu {
    Ilerledi,  // printed, and the line moved on to its next departure
    SonSefer,  // printed the last departure of the day: untick the auto box (cbxOtoBosFis)
    Durdu,     // the printout failed (message shown); end like an uncaught error
};

// The six departure ticket templates, filled and printed. The main window owns one for its lifetime,
// so texts set into a template stay until the next printout sets them again.
class FisYazici {
  public:
    // bildir shows a text in the window's message line; it hears where a ticket went when no printer
    // could take it, or why nothing came out. pdfKlasoru receives those tickets as PDF files (the
    // program's folder + "/Fisler").
    // tarifeler and grup are the window's and must outlive this object.
    FisYazici(HatTarifeleri& tarifeler, const GrupDurumu& grup, QString programVersiyonu, QString pdfKlasoru,
              std::function<void(const QString&)> bildir = {}, QWidget* parent = nullptr);

    // Fills template n (a row count 5..10; other values go through FisSablonu) from the selected line's
    // current departure and the group state, then prints it without a dialog or, with onizleme, shows
    // the modal preview and returns when it is closed. Stop times print as the slot holds them:
    // HH:MM for a line planned in minutes, HH:MM:SS otherwise.
    // A stop row that cannot be filled shows "Hata:" + why and the next row is filled. When preparing
    // fails nothing is printed and nothing is said. Returns false only when a title, date, plate or
    // foot box could not be set (the message is shown): the blank-ticket run stops there, while an
    // issued ticket goes on to its trips, its row being written already.
    bool FisYazdir(int n, const QString& tarih, const QString& plaka, bool onizleme);

    // The blank ticket for the selected line's current departure: the day type as date, eleven dots
    // as plate; then moves the line on to its next departure, or says that this was the last one.
    // The window shows the busy cursor, closes the card reader before and refreshes the departure
    // labels after.
    BosFisSonucu BosFisYazdir(bool onizleme);

    // A copy of a stored ticket on the template for its stop count, always in the modal preview over
    // pencere; printing from the preview goes where every ticket goes. False as for FisYazdir.
    bool KopyaGoster(int durakSayisi, const FisMetinleri& fis, QWidget* pencere);

    // How the last ticket's printout went, in the journal's words: "yazdırıldı", "PDF: <file>",
    // "önizleme", "yazdırılamadı: <why>".
    const QString& sonCikti() const { return sonCikti_; }

    // Lays one ticket out into a PDF in memory and throws it away: the first ticket of a fresh process
    // would otherwise wait for the fonts and the PDF engine to load. Nothing is printed or shown.
    void isit() const;

    // Reads the six templates from frxReport5.json ... frxReport10.json of klasor instead of the
    // built-in ones (an empty folder name: the built-in ones again).
    void sablonlariYukle(const QString& klasor = QString());

    // Tests and pictures: every prepared ticket goes to cikis instead of the printer or the preview.
    void setCikis(std::function<void(const Report&)> cikis) { cikis_ = std::move(cikis); }

    const Report& rapor(int n) const { return raporlar_[std::size_t(FisSablonu(n) - 5)]; }

  private:
    // Fills template n (5..10) with fis and the version, then prints or previews it.
    bool bas(int n, const FisMetinleri& fis, bool onizleme, QWidget* pencere);
    void yazdir(const Report& rapor, bool onizleme, QWidget* pencere);

    HatTarifeleri& tarifeler_;
    const GrupDurumu& grup_;
    QString programVersiyonu_;
    QString pdfKlasoru_;
    std::function<void(const QString&)> bildir_;
    QWidget* parent_;
    std::function<void(const Report&)> cikis_;
    QString sonCikti_;
    std::array<Report, 6> raporlar_;  // frxReport5 .. frxReport10
};

}  // namespace dolvera
