#pragma once

#include "FisListesi.h"

#include <QDialog>

class QAction;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class QTableView;

namespace dolvera {
class FisKontrol;
class FisYazici;
}  // namespace dolvera

// "Günlük Fiş Listesi": one day's valid tickets of the firm, narrowed by plate and line; shows copies
// and cancels tickets, one or a marked set. The main window shows it with exec() and refreshes its
// bell list afterwards. The lists are run in exec(), before the window shows: a database error there
// reaches the caller as an exception. Everything it is given belongs to the main window.
class TfrmTickets : public QDialog {
    Q_OBJECT
  public:
    TfrmTickets(dolvera::Connection& db, const dolvera::LocalSettings& settings, dolvera::FisKontrol& kontrol,
                dolvera::FisYazici& yazici, QWidget* parent = nullptr);
    ~TfrmTickets() override;

    int exec() override;
    // Size and place, today's date, the plate and line lists and the ticket list. exec() runs it
    // before the window shows; a test may run it and show() the window itself.
    void FormShow();

    dolvera::FisListesi& liste() { return liste_; }

  public slots:
    void ListeyiYenile();
    void FisiGoster();
    void FisiSil();
    void btnFisSilClick();
    void btnVazgecClick();
    void btnFisGosterClick();
    void mitFisGosterClick();
    void mitSilClick();
    void dtpT1Change();
    void drpPlakaClick(int satir);
    void drpHatlarClick(int satir);
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    bool listeBos() { return liste_.qryTickets().recordCount() < 1; }
    // Locks the window's other controls while a multiple cancellation runs, and unlocks them.
    void kilitle(bool kilitli);
    void paneliYerlestir();
    void SilmeOzetiniGoster(int silinen, const QStringList& silinemeyen, const QStringList& seferiKalan);

    dolvera::FisListesi liste_;
    dolvera::FisKontrol& kontrol_;
    dolvera::FisYazici& yazici_;
    bool calisiyor_ = false;  // run flag of the multiple cancellation; "Vazgeç" clears it
    bool siliniyor_ = false;  // a multiple cancellation is in its loop
    int yukseklik_ = 0;       // the window's outer height, set when it opens

    QDateEdit* dtpT1;
    QComboBox* drpPlaka;
    QComboBox* drpHatlar;
    QTableView* grdListe;
    QAction* mitFisGoster;
    QAction* mitSil;
    QPushButton* btnFisSil;
    QPushButton* BitBtn1;
    QPushButton* btnFisGoster;
    QFrame* pnlSiliniyor;
    QLabel* labSayi;
    QLabel* labSiliniyor;
    QPushButton* btnVazgec;
};
