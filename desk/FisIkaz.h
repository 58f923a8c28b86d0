#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace dolvera {

// "Fiş İkaz": tells the dispatcher that a vehicle already holds a ticket too close to the one it asks
// for. Fixed size, centred on the screen; TAMAM has the focus and closes it.
class TdlgFisIkaz : public QDialog {
    Q_OBJECT
  public:
    explicit TdlgFisIkaz(QWidget* parent = nullptr);

    // The plate line, the ticket held and the ticket refused.
    void metinleriAyarla(const QString& plaka, const QString& varOlan, const QString& alinamayan);

  private:
    QLabel* labPlaka;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* btnOK;
};

}  // namespace dolvera
