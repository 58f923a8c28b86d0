#pragma once

#include "FtpClient.h"
#include "Query.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;

namespace dolvera {

// The updater, the same name on the server and in the program's folder.
inline constexpr const char* kGuncellemeDosyasi = "KRV_Update21.exe";

// The maker's update server, compiled in. Tests and a maker's own server point the desk elsewhere
// with DOLVERA_UPDATE_HOST (host or host:port), DOLVERA_UPDATE_USER and DOLVERA_UPDATE_PASSWORD.
inline constexpr const char* kDefaultUpdateHost = "localhost";
inline constexpr int kDefaultUpdatePort = 21;
inline constexpr const char* kDefaultUpdateUser = "anonymous";
inline constexpr const char* kDefaultUpdatePassword = "";
FtpEndpoint guncellemeSunucusu();

// True when the latest version is newer than the own one. Versions that are both dotted numbers
// compare part by part as numbers (a missing part counts as 0), so 2.1.10.0 is newer than 2.1.9.0;
// anything else compares as text, character by character, where a text that begins the other is
// the smaller one (2.1.1.8a is newer than 2.1.1.8). An empty latest version is never newer.
bool YeniVersiyonVar(const QString& mevcut, const QString& guncel);

// The question that offers the update.
QString GuncellemeSorusu(const QString& mevcut, const QString& guncel);

QStringList qryVersiyonLines();

// pnlUpdate on the line selection page: Label1 and ProgressBar1, hidden unless an update runs.
class GuncellemePaneli : public QFrame {
  public:
    static constexpr int kAralik = 3000;  // the bar's range, whatever the file's size

    explicit GuncellemePaneli(QWidget* parent = nullptr);

    void IdFTP1WorkBegin(qint64 beklenen);
    void IdFTP1Work(qint64 alinan);

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
};

// The version check at the end of the start-up and the update it offers: download the updater,
// start it, close the desk.
class Guncelleme {
  public:
    Guncelleme(Connection& db, QString programDir, GuncellemePaneli& pnlUpdate,
               FtpEndpoint sunucu = guncellemeSunucusu());

    // Asks when the database names a newer version; on Yes runs the update. Throws DbError when the
    // version cannot be read.
    void YeniVersiyonKontrol(const QString& mevcut);
    void YeniVersiyonYukle();
    // Fetches one file into the program's folder; a failure is shown, never thrown.
    void DosyaIndir(const QString& dosyaAdi);

    // Closes the main window, which ends the program.
    std::function<void()> kapat;

    Query& qryVersiyon() { return qryVersiyon_; }
    const FtpEndpoint& sunucu() const { return sunucu_; }

  private:
    QString programDir_;
    GuncellemePaneli& pnlUpdate_;
    FtpEndpoint sunucu_;
    Query qryVersiyon_;
};

}  // namespace dolvera
