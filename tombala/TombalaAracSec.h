#pragma once

#include "TombalaCekimi.h"

#include <QAbstractListModel>
#include <QDialog>

class QListView;
class QPushButton;

namespace dolvera {

// The vehicle table as a list of ticks: the plate as text, Sec as the tick. A tick changes the
// table at once.
class AracSecModeli : public QAbstractListModel {
    Q_OBJECT
  public:
    AracSecModeli(AracTablosu& araclar, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Every vehicle ticked (1) or unticked (0).
    void hepsi(int sec);

  private:
    AracTablosu& araclar_;
};

}  // namespace dolvera

// "Tombala - Plaka Seç": ticks the vehicles that take part in the next draw. It works on the tombala
// window's table directly, so a tick stays whichever way the picker closes; the caller draws only
// after "Tamam" (exec() returns Accepted).
class TfrmAracSec : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kGenislik = 248;
    static constexpr int kYukseklik = 582;
    static constexpr int kPanelGenisligi = 231;
    static constexpr int kPanelYuksekligi = 23;
    static constexpr int kSayfadakiPanel = 20;

    explicit TfrmAracSec(dolvera::AracTablosu& memAracSec, QWidget* parent = nullptr);

  public slots:
    void BitBtn3Click();  // "&Hepsini Seç"
    void BitBtn4Click();  // "&Temizle"

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ilkAracaDon();

    dolvera::AracSecModeli* model_;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QListView* DBCtrlGrid1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};
