/*
 * Builds the fixed-size warning dialog by hand: a sunken frame, a warning sign painted at run
 * time, a maroon heading, three text labels the caller fills with metinleriAyarla, and a default
 * button that accepts. The constructor lays everything out at fixed pixel positions, then centres
 * the client rectangle on the primary screen's available area.
 */
#include "FisIkaz.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

namespace dolvera {
namespace {

// The dialog's fixed client size; the frame, labels and button below are placed by hand inside it.
constexpr int kGenislik = 486;
constexpr int kYukseklik = 274;
constexpr int kKenar = 15;  // inner border around the frame at the top

QFont tahoma(int px) {
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(px);
    return f;
}

// A warning sign, drawn here so the program carries no image files.
QPixmap ikazResmi(const QSize& boyut) {
    QPixmap p(boyut);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The insets keep the 4-pixel round-capped outline inside the pixmap: for the 70x69 label the
    // triangle spans x 3 to 67 and y 4 to 66.
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(boyut)).adjusted(3, 4, -3, -3);
    QPainterPath ucgen;
    ucgen.moveTo(r.center().x(), r.top());
    ucgen.lineTo(r.right(), r.bottom());
    ucgen.lineTo(r.left(), r.bottom());
    ucgen.closeSubpath();
    g.setPen(QPen(QColor(0x80, 0, 0), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.setBrush(QColor(0xff, 0xcc, 0x00));
    g.drawPath(ucgen);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::black);
    const qreal x = r.center().x();
    // The bar starts 30% down the triangle and ends at 68%; the dot's centre sits at 82%, so bar
    // and dot stay apart.
    g.drawRoundedRect(QRectF(x - 4, r.top() + r.height() * 0.30, 8, r.height() * 0.38), 3, 3);
    g.drawEllipse(QPointF(x, r.top() + r.height() * 0.82), 4.5, 4.5);
    return p;
}

QLabel* etiket(QWidget* parent, const char* ad, const QRect& yer, int px) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(ad));
    l->setGeometry(yer);
    l->setFont(tahoma(px));
    // Without word wrap, text longer than the label's fixed width is cut off at its edge instead
    // of running onto a second line.
    l->setWordWrap(false);
    return l;
}

}  // namespace

TdlgFisIkaz::TdlgFisIkaz(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgFisIkaz"));
    setWindowTitle(QStringLiteral("Fiş İkaz"));
    setFixedSize(kGenislik, kYukseklik);

    auto* Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The frame spans x 15 to 471 and y 15 to 173, which keeps it clear of the button starting at
    // y 192.
    Bevel1->setGeometry(kKenar, kKenar, kGenislik - 2 * kKenar, 158);

    auto* Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(32, 68, 70, 69);
    Image1->setPixmap(ikazResmi(Image1->size()));

    QLabel* Label1 = etiket(this, "Label1", QRect(122, 27, 237, 25), 21);
    Label1->setText(QStringLiteral("DİKKAT!"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setAutoFillBackground(true);
    QPalette renk = Label1->palette();
    renk.setColor(QPalette::Window, QColor(0x80, 0, 0));  // maroon
    renk.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(renk);

    labPlaka = etiket(this, "labPlaka", QRect(123, 65, 350, 25), 21);
    Label2 = etiket(this, "Label2", QRect(122, 100, 350, 25), 21);
    Label3 = etiket(this, "Label3", QRect(122, 132, 350, 25), 21);

    btnOK = new QPushButton(QStringLiteral("TAMAM"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(171, 192, 125, 50);
    btnOK->setFont(tahoma(16));
    // As the default button with the focus, it lets Enter close the dialog through accept.
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    btnOK->setFocus();

    if (QScreen* ekran = QGuiApplication::primaryScreen()) {
        // The client area is placed, so the window frame, whatever its width, stays centred too.
        QRect r = rect();
        r.moveCenter(ekran->availableGeometry().center());
        setGeometry(r);
    }
}

void TdlgFisIkaz::metinleriAyarla(const QString& plaka, const QString& varOlan, const QString& alinamayan) {
    labPlaka->setText(plaka);
    Label2->setText(varOlan);
    Label3->setText(alinamayan);
}

}  // namespace dolvera
