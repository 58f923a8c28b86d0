#pragma once

#include <QWidget>

class QLabel;
class QTimer;

// The splash shown while the desk connects and loads: a picture, the version and a growing
// "Açılıyor." line. It lives only during the start-up sequence.
class TdlgAcilis : public QWidget {
    Q_OBJECT
  public:
    explicit TdlgAcilis(const QString& programVersion, QWidget* parent = nullptr);

    QString mesaj() const;
    // A line under the dots for what the start-up waits on; empty hides it.
    void setDurum(const QString& durum);
    QString durum() const;

  public slots:
    // One animation step: one more dot, cut back to the first 10 characters past 25.
    void tmrMesajTimer();

  private:
    QLabel* labVersiyon;
    QLabel* labMesaj;
    QLabel* labDurum;
    QTimer* tmrMesaj;
};
