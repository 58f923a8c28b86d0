#pragma once

#include "Query.h"
#include "Settings.h"
#include "TombalaCekimi.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

// "Tombala": puts the firm's ticked vehicles into a random order for a day, stores it and prints it.
// Opened modally by the main window on its connection; the vehicle table (and its ticks) lives as long
// as the window.
class TfrmTombala : public QDialog {
    Q_OBJECT
  public:
    // hatAdi gives, at print time, the line picked on the desk (the printout's title); it may throw
    // DbError. bildir shows a text on the main window's message line (where a printout went when no
    // printer took it); pdfKlasoru receives those printouts.
    TfrmTombala(dolvera::Connection& db, const dolvera::LocalSettings& settings,
                std::function<QString()> hatAdi, QString pdfKlasoru,
                std::function<void(const QString&)> bildir = {}, QWidget* parent = nullptr);
    ~TfrmTombala() override;

    dolvera::AracTablosu& memAracSec() { return memAracSec_; }
    dolvera::Query& qryTombala() { return qryTombala_; }
    dolvera::Query& qryTDetay() { return qryTDetay_; }

  public slots:
    void BitBtn1Click();  // "Tombala Çek"
    void BitBtn2Click();  // "Yazdır"

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void kontrolleriOlustur();
    void FormCreate();
    void FormShow();
    void listeleriAc(qint64 id);
    void sayacGoster(int n);
    void cekimSuruyor(bool suruyor);

    dolvera::Connection& db_;
    const dolvera::LocalSettings settings_;
    std::function<QString()> hatAdi_;
    QString pdfKlasoru_;
    std::function<void(const QString&)> bildir_;
    dolvera::AracTablosu memAracSec_;
    dolvera::Query qryTombala_;
    dolvera::Query qryTDetay_;
    bool gosterildi_ = false;
    bool cekiliyor_ = false;

    QLabel* Label1 = nullptr;
    QDateEdit* dtp = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QCheckBox* cbxOnizleme = nullptr;
    QTableView* DBGrid1 = nullptr;
    QTableView* DBGrid2 = nullptr;
    QLabel* pnlTorba = nullptr;
};
