#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// "Fiş Onay": asks before a ticket is issued for a plate picked by hand. OK ("EVET") goes on,
// Cancel ("HAYIR", Escape, the window closed) stops.
class TdlgFisOnay : public QDialog {
    Q_OBJECT
  public:
    explicit TdlgFisOnay(QWidget* parent = nullptr);

    void setPlaka(const QString& plaka);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QFrame* Bevel1;
    QLabel* Image1;
    QLabel* labPlaka;
    QLabel* Label1;
    QPushButton* btnCancel;
    QPushButton* btnOK;
};
