#pragma once

#include "FtpClient.h"
#include "Query.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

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

// True when the latest version is newer than the own one. Both are taken without surrounding blanks.
// When both begin with dotted numbers, those compare part by part as numbers first (a missing part
// counts as 0), so 2.1.10.0 is newer than 2.1.9.0 and than 2.1.9.0b; only when they are equal does
// the rest compare as text, character by character, where a text that begins the other is the
// smaller one (2.1.1.8a is newer than 2.1.1.8). Anything else compares as text. An empty latest
// version is never newer.
bool YeniVersiyonVar(const QString& mevcut, const QString& guncel);

// The question that offers the update.
QString GuncellemeSorusu(const QString& mevcut, const QString& guncel);

QStringList qryVersiyonLines();

// The checksum of fileName in a checksum file beside it ("<sha256 hex>  name" or "<hex> *name" per
// line, as sha256sum writes it; a line of the bare checksum also counts): lower-case hex, or empty
// when the file names none for it.
QByteArray SaglamaToplami(const QByteArray& metin, const QString& dosyaAdi);

// pnlUpdate on the line selection page: Label1, ProgressBar1 and btnVazgec, which ends the download;
// hidden unless an update runs.
class GuncellemePaneli : public QFrame {
  public:
    static constexpr int kAralik = 3000;  // the bar's range, whatever the file's size

    explicit GuncellemePaneli(QWidget* parent = nullptr);

    void IdFTP1WorkBegin(qint64 beklenen);
    void IdFTP1Work(qint64 alinan);

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnVazgec = nullptr;
};

// The version check at the end of the start-up and the update it offers: download the updater,
// start it, close the desk.
class Guncelleme {
  public:
    Guncelleme(Connection& db, QString programDir, GuncellemePaneli& pnlUpdate,
               FtpEndpoint sunucu = guncellemeSunucusu(), FtpLimits sinirlar = {});
    ~Guncelleme();
    Guncelleme(const Guncelleme&) = delete;
    Guncelleme& operator=(const Guncelleme&) = delete;

    // Asks when the database names a newer version; on Yes runs the update. Throws DbError when the
    // version cannot be read.
    void YeniVersiyonKontrol(const QString& mevcut);
    // Downloads and starts the updater and closes the desk; when the dispatcher cancels the
    // download, says so and lets the desk go on instead.
    void YeniVersiyonYukle();

    enum class Indirme { Tamam, Hata, Vazgecildi };
    // Fetches one file into the program's folder, held to the checksum file beside it on the
    // server when there is one; a failure is shown, never thrown. Meanwhile the only input the
    // window takes is btnVazgec.
    Indirme DosyaIndir(const QString& dosyaAdi);
    void btnVazgecClick();

    // Closes the main window, which ends the program.
    std::function<void()> kapat;

    Query& qryVersiyon() { return qryVersiyon_; }
    const FtpEndpoint& sunucu() const { return sunucu_; }

  private:
    QString programDir_;
    GuncellemePaneli& pnlUpdate_;
    FtpEndpoint sunucu_;
    FtpLimits sinirlar_;
    Query qryVersiyon_;
    FtpClient* indiren_ = nullptr;  // the download running now
    QMetaObject::Connection vazgec_;
};

}  // namespace dolvera
