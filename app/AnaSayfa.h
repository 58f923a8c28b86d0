#pragma once

#include "Comm.h"
#include "Connection.h"
#include "FisYazdirma.h"
#include "GrupDurumu.h"
#include "HatTarifeleri.h"
#include "Provisioning.h"
#include "Query.h"
#include "Settings.h"

#include <QDate>
#include <QMainWindow>
#include <QStringList>

#include <memory>

namespace dolvera {
class FisKayit;
class FisKontrol;
class FisVerme;
class Guncelleme;
class GuncellemePaneli;
class OtomatikTekrar;
class QueryModel;
}  // namespace dolvera

class HatPanelleri;
class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class QWidget;

// The desk's main window. It stays open the whole working day; every other window opens from it.
// Lifecycle: created (settings read, page 0 shown) -> shown (caption, start-up timer) -> started
// (connected, lines loaded, clock running) or closing (no lines or no connection).
class TFrm_main : public QMainWindow {
    Q_OBJECT
  public:
    explicit TFrm_main(QString programDir, QStringList args, QWidget* parent = nullptr);
    ~TFrm_main() override;

    dolvera::Connection& mySQLdb() { return mySQLdb_; }
    dolvera::Query& qryHatlar() { return qryHatlar_; }
    dolvera::Query& qryPlaka() { return qryPlaka_; }
    dolvera::Query& qryZil() { return *qryZil_; }
    dolvera::Query& qryFisler() { return *qryFisler_; }
    const dolvera::LocalSettings& settings() const { return settings_; }
    bool testMode() const { return testMode_; }
    QString programVersion() const { return programVersion_; }
    const QString& programDir() const { return programDir_; }
    dolvera::HatTarifeleri& tarifeler() { return *tarifeler_; }
    dolvera::Comm& comm() { return *Comm_; }
    dolvera::FisYazici& fisYazici() { return *fisYazici_; }
    dolvera::GrupDurumu& grup() { return grup_; }
    dolvera::FisKayit& fisKayit() { return *fisKayit_; }
    dolvera::FisKontrol& fisKontrol() { return *fisKontrol_; }
    // The day the queue list shows (its date picker dtpT1); set to today by the start-up.
    QDate dtpT1Date() const;
    void setDtpT1Date(const QDate& gun);

    // The program version: four decimal numbers joined by ".", "0.0.0.0" when the build carries none.
    static QString DosyaVersiyonu();

    // The layout routine: header widths and the centred bands of the card page.
    void EkraniDuzenle();
    // Rebuilds the lines and today's timetables.
    void HatTarifeleriniYukle();
    // Refreshes the bell list in the header.
    void ZilListesiniYenile();
    // Offers a newer program version named by the database; on Yes the updater is fetched and
    // started and the window closes. Throws DbError when the version cannot be read.
    void YeniVersiyonKontrol();

    // Line selection and the card page.
    void HatSec();
    void SeferEtiketleriniGuncelle();
    void HatSecimineDon();
    void CommReceiveData(const QByteArray& chunk);
    // A blank ticket for the selected line's current departure; false when the printout failed.
    bool BosFisYazdir();

    // Issuing: the vehicle at the vehicle list's current row gets the selected line's current departure.
    void FisVer();
    // The group buttons (1 "TEK", 2 "İKİLİ", 3 "ÜÇLÜ") and the two group counters.
    void GrupSec(int n);
    void GrupSayaciGoster();

  signals:
    // End of the start-up sequence: started is false when the window is closing (no lines, no
    // connection).
    void startupFinished(bool started);

  public slots:
    void tmrShowTimer();
    void tmrSaatTimer();
    void Panel8Click();
    void pnlPlanlamaClick();
    void Panel11Click();
    void btnKapatClick();
    void btnIleriAClick();
    void btnGeriAClick();
    void BitBtn2Click();
    void Panel9Click();
    void cbxFisleriGosterClick();
    void Edit1Change(const QString& metin);
    // The bell list double-clicked: the day's ticket window, then the bell list again.
    void DBGrid5DblClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void kontrolleriOlustur();  // the widgets, AnaSayfaKontroller.cpp
    QWidget* basBandiOlustur();
    QWidget* hatSecSayfasiOlustur();
    QWidget* kartSayfasiOlustur();
    QWidget* grupSayfasiOlustur();  // AnaSayfaFisVerme.cpp
    void hatSecBagla();             // AnaSayfaHatSecimi.cpp
    // The bell list, the queue list and the line table, AnaSayfaListeler.cpp.
    void listeleriOlustur();
    // A vehicle found by card or plate: the ticket, the bell list, and back to line selection when
    // "Hat Seçimine Dön" is ticked.
    void AracaFisVer();
    void FormCreate();
    void FormShow();
    bool baslangiciCalistir();  // steps 3 to 7 of the start-up sequence
    // Opens the card reader link; a reader that does not open is said on the message line.
    void OkuyucuyuAc();
    // The message line at the bottom of the window, on one line.
    void MesajSatirinaYaz(const QString& mesaj);
    void beklemeyiMesajSatirindaGoster();

    QString programDir_;
    QStringList args_;
    bool testMode_ = false;
    bool shown_ = false;
    QString programVersion_;
    QString beklemedenOnce_;  // the message line before a wait for a lock took it
    dolvera::LocalSettings settings_;

    dolvera::ConnectionSetup connectionSetup_;
    dolvera::Connection mySQLdb_;
    dolvera::Query qryHatlar_;
    dolvera::Query qryPlaka_;
    std::unique_ptr<dolvera::HatTarifeleri> tarifeler_;
    dolvera::GrupDurumu grup_;  // the group buttons set it; until then its start values
    std::unique_ptr<dolvera::FisYazici> fisYazici_;
    std::unique_ptr<dolvera::FisKayit> fisKayit_;
    std::unique_ptr<dolvera::FisKontrol> fisKontrol_;
    std::unique_ptr<dolvera::FisVerme> fisVerme_;
    std::unique_ptr<dolvera::Guncelleme> guncelleme_;
    dolvera::QueryModel* hatlarModel_ = nullptr;
    dolvera::Comm* Comm_ = nullptr;
    dolvera::OtomatikTekrar* tekrar_ = nullptr;

    QTimer* tmrShow = nullptr;
    QTimer* tmrSaat = nullptr;

    QWidget* pnlTarihSaat = nullptr;
    QFrame* pnlTarih = nullptr;
    QLabel* lblTarih = nullptr;
    QLabel* pnlSaat = nullptr;
    QFrame* pnlMesaj = nullptr;
    QTableView* DBGrid5 = nullptr;
    QPushButton* btnKapat = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QPushButton* Panel8 = nullptr;
    QPushButton* pnlPlanlama = nullptr;
    QPushButton* Panel11 = nullptr;
    QLabel* lblGrupNum1 = nullptr;
    QLabel* lblGrupNum2 = nullptr;
    QWidget* Panel12 = nullptr;
    QPushButton* sbTek = nullptr;
    QPushButton* sbIkili = nullptr;
    QPushButton* sbUclu = nullptr;

    // Page 0: line selection.
    QLabel* Label2 = nullptr;
    QCheckBox* qryFisYazdirma = nullptr;
    QCheckBox* cbxPreview = nullptr;
    dolvera::GuncellemePaneli* pnlUpdate = nullptr;
    HatPanelleri* grdHatlar = nullptr;
    // Page 1: the card page.
    QLabel* DBText2 = nullptr;
    QFrame* pnlListeA = nullptr;
    QWidget* pnlSaatler = nullptr;
    QPushButton* btnGeriA = nullptr;
    QPushButton* btnIleriA = nullptr;
    QLabel* lblOncekiA = nullptr;
    QLabel* lblSimdikiA = nullptr;
    QLabel* lblSonrakiA = nullptr;
    QLabel* lbl_cartokut = nullptr;
    QLabel* Label4 = nullptr;
    QCheckBox* cbxHatSecimineDon = nullptr;
    QWidget* pnlHSD_Band = nullptr;
    QWidget* pnlHatSecimineDon = nullptr;
    QPushButton* pnlHSD = nullptr;
    QPushButton* Panel9 = nullptr;
    QFrame* pnlBosFis = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QCheckBox* cbxOtoBosFis = nullptr;
    // The lists: the bell list in the header, the queue list (page 2), the line table (page 3).
    dolvera::Query* qryZil_ = nullptr;
    dolvera::Query* qryFisler_ = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* cbxFisleriGoster = nullptr;
    QDateEdit* dtpT1 = nullptr;
    QTableView* DBGrid3 = nullptr;
    QTableView* DBGrid4 = nullptr;
};
