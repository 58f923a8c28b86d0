#pragma once

#include "Query.h"
#include "Settings.h"

#include <QDialog>

class QPushButton;
class QTableView;

namespace dolvera {
class OtomatikTekrar;

// The picker's own vehicle list: the firm's vehicles in plate order; the fourth line limits it to
// the user's vehicles when KullaniciNo is above 0.
QStringList plakaSecLines();
}  // namespace dolvera

// "Plaka Seç": the firm's plates in large type for a touch screen. The caller shows it with exec()
// and, after OK, reads the selected row. The list is read when it opens; a database error there is
// not caught here but thrown out of exec().
class TfrmPlakaSec : public QDialog {
    Q_OBJECT
  public:
    TfrmPlakaSec(dolvera::Connection& db, const dolvera::LocalSettings& settings, QWidget* parent = nullptr);
    ~TfrmPlakaSec() override;

    int exec() override;

    // The selected row; empty (deviceid -1) when the list is empty.
    QString plaka() const;
    qint64 deviceid() const;
    QString CardID() const;

  public slots:
    void btnNextClick();
    void btnPriorClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();
    QString sutun(const QString& ad) const;

    const dolvera::LocalSettings settings_;
    dolvera::Query qryPlaka_;
    dolvera::OtomatikTekrar* tekrar_;
    int yukseklik_ = 0;  // the window's outer height, set when it opens
    QTableView* DBGrid1;
    QPushButton* btnPrior;
    QPushButton* btnNext;
    QPushButton* BitBtn1;
    QPushButton* btnOK;
};
