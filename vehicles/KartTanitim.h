#pragma once

#include "Query.h"
#include "Settings.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace dolvera {
class Comm;

// The registration window's vehicle list: every vehicle of the firm with its card, in the server's
// order. Parameter FirmaNo.
QStringList kartTanitmaLines();
// Stores a card for one vehicle: parameters CardID and deviceid.
QStringList kartKaydetLines();
// What Stock.Device.CardID takes; a longer id would be cut or refused by the server.
inline constexpr int kKartKimligiUzunlugu = 20;
}  // namespace dolvera

// "Minibüs Kart Tanıtma": reads cards on its own link to the reader (the main window's link is closed
// meanwhile), says whose card it is and stores a card for the vehicle picked in the list. Creating it
// opens the list; a database error there is thrown out of the constructor.
class TfrmKartTanitma : public QDialog {
    Q_OBJECT
  public:
    // programDir: a bare or relative Port setting is looked up there, as the main window does.
    TfrmKartTanitma(dolvera::Connection& db, const dolvera::LocalSettings& settings,
                    const QString& programDir, QWidget* parent = nullptr);
    ~TfrmKartTanitma() override;

    dolvera::Query& qryPlaka() { return qryPlaka_; }
    dolvera::Comm& comm() { return *Comm_; }

    void CommReceiveData(const QByteArray& chunk);
    // Asks, then writes the card id of Edit1 to the current vehicle. An id longer than the column takes
    // is refused with a message instead of the question. A database error is thrown.
    void btnKaydetClick();
    void done(int result) override;  // FormClose: the link closes with the window

  private:
    void FormCreate(const QString& programDir);
    // Plates of the other vehicles that carry this card already.
    QStringList kartinDigerAraclari(const QString& kart) const;

    const dolvera::LocalSettings settings_;
    dolvera::Query qryPlaka_;
    dolvera::Comm* Comm_;
    QLabel* Label1;
    QLineEdit* Edit2;
    QLineEdit* Edit1;
    QTableView* DBGrid1;
    QLabel* Label3;
    QPushButton* btnKaydet;
};
