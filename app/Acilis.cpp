#include "Acilis.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kUzunMesaj = 25;  // past this length the dots start again
constexpr int kKisaMesaj = 10;

// A minibus on a road, drawn here so the program carries no image files.
QPixmap resim() {
    QPixmap p(280, 120);
    p.fill(QColor(0x1f, 0x4e, 0x79));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.fillRect(0, 96, 280, 24, QColor(0x40, 0x40, 0x40));
    g.setPen(QPen(Qt::white, 3, Qt::DashLine));
    g.drawLine(0, 108, 280, 108);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0xf2, 0xc1, 0x2e));
    g.drawRoundedRect(QRectF(60, 30, 160, 60), 12, 12);
    g.setBrush(QColor(0xcf, 0xe8, 0xf7));
    for (int i = 0; i < 4; ++i) g.drawRoundedRect(QRectF(72 + i * 34, 40, 26, 20), 3, 3);
    g.setBrush(QColor(0x20, 0x20, 0x20));
    g.drawEllipse(QPointF(95, 92), 11, 11);
    g.drawEllipse(QPointF(185, 92), 11, 11);
    return p;
}

}  // namespace

TdlgAcilis::TdlgAcilis(const QString& programVersion, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("dlgAcilis"));
    // Closing the splash must never count as the program's last window closing.
    setAttribute(Qt::WA_QuitOnClose, false);
    setStyleSheet(QStringLiteral("TdlgAcilis { background: #1f4e79; } QLabel { color: white; }"));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(resim());
    picture->setAlignment(Qt::AlignCenter);

    labVersiyon = new QLabel(QStringLiteral("Versiyon ") + programVersion, this);
    labVersiyon->setObjectName(QStringLiteral("labVersiyon"));
    labVersiyon->setAlignment(Qt::AlignCenter);

    labMesaj = new QLabel(QStringLiteral("Açılıyor."), this);
    labMesaj->setObjectName(QStringLiteral("labMesaj"));
    QFont f = labMesaj->font();
    f.setPixelSize(16);
    f.setBold(true);
    labMesaj->setFont(f);
    // Wide enough for the longest text, so the window does not jump while the dots grow.
    labMesaj->setMinimumWidth(labMesaj->fontMetrics().horizontalAdvance(QString(kUzunMesaj + 1, u'W')));

    labDurum = new QLabel(this);
    labDurum->setObjectName(QStringLiteral("labDurum"));
    labDurum->setAlignment(Qt::AlignCenter);
    // Its room is kept while hidden, so the splash does not grow when a wait is shown.
    QSizePolicy yer = labDurum->sizePolicy();
    yer.setRetainSizeWhenHidden(true);
    labDurum->setSizePolicy(yer);
    labDurum->hide();

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(16, 16, 16, 16);
    box->addWidget(picture);
    box->addWidget(labVersiyon);
    box->addWidget(labMesaj);
    box->addWidget(labDurum);
    adjustSize();

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }

    tmrMesaj = new QTimer(this);
    tmrMesaj->setInterval(100);
    connect(tmrMesaj, &QTimer::timeout, this, &TdlgAcilis::tmrMesajTimer);
    tmrMesaj->start();
}

QString TdlgAcilis::mesaj() const {
    return labMesaj->text();
}

void TdlgAcilis::setDurum(const QString& durum) {
    if (labDurum->text() == durum) return;
    labDurum->setText(durum);
    labDurum->setVisible(!durum.isEmpty());
}

QString TdlgAcilis::durum() const {
    return labDurum->text();
}

void TdlgAcilis::tmrMesajTimer() {
    QString text = labMesaj->text() + QLatin1Char('.');
    if (text.size() > kUzunMesaj) text.truncate(kKisaMesaj);
    labMesaj->setText(text);
}
