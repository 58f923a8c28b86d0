/*
 * Builds the fixed-size "Fiş Onay" question dialog from child widgets placed at absolute
 * positions, with no layout: a sunken panel holding a question icon, the plate and the question
 * text, and two buttons below it. EVET accepts and HAYIR rejects. setPlaka fills in the plate
 * before the dialog is shown, and each time the dialog is shown it centres the window and puts the
 * focus on EVET.
 */
#include "FisOnay.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

constexpr int kGenislik = 412;
constexpr int kYukseklik = 261;
constexpr int kKenar = 15;

QFont tahoma(int px) {
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(px);
    return f;
}

// Creates a child widget of parent, which Qt then owns and deletes along with the parent, and pins
// it to a fixed rectangle.
template <class W>
W* ogeOlustur(QWidget* parent, const char* name, const QRect& yer) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(yer);
    return w;
}

}  // namespace

TdlgFisOnay::TdlgFisOnay(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgFisOnay"));
    setWindowTitle(QStringLiteral("Fiş Onay"));
    setFixedSize(kGenislik, kYukseklik);

    // The panel is 412 - 2 × 15 = 382 pixels wide, which leaves the same 15-pixel margin on both
    // sides.
    Bevel1 = ogeOlustur<QFrame>(this, "Bevel1", QRect(kKenar, kKenar, kGenislik - 2 * kKenar, 146));
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    Image1 = ogeOlustur<QLabel>(this, "Image1", QRect(40, 38, 70, 70));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(70, 70));
    Image1->setAlignment(Qt::AlignCenter);

    labPlaka = ogeOlustur<QLabel>(this, "labPlaka", QRect(164, 38, 185, 42));
    labPlaka->setFont(tahoma(32));
    labPlaka->setAlignment(Qt::AlignCenter);

    Label1 = ogeOlustur<QLabel>(this, "Label1", QRect(140, 84, 241, 52));
    Label1->setText(QStringLiteral(" plakalı araca fiş vermek istediğinize emin misiniz?"));
    Label1->setFont(tahoma(21));
    Label1->setWordWrap(true);

    btnCancel = ogeOlustur<QPushButton>(this, "btnCancel", QRect(72, 181, 125, 50));
    btnCancel->setText(QStringLiteral("HAYIR"));
    btnCancel->setFont(tahoma(16));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    btnOK = ogeOlustur<QPushButton>(this, "btnOK", QRect(217, 181, 125, 50));
    btnOK->setText(QStringLiteral("EVET"));
    btnOK->setFont(tahoma(16));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    setTabOrder(btnOK, btnCancel);
}

void TdlgFisOnay::setPlaka(const QString& plaka) {
    labPlaka->setText(plaka);
}

void TdlgFisOnay::showEvent(QShowEvent* event) {
    // Centred on the screen the dialog opens on, whatever window it belongs to.
    const QScreen* ekran = screen() ? screen() : QGuiApplication::primaryScreen();
    // frameGeometry includes the title bar, so the whole window is centred and not just its
    // contents.
    QRect cerceve = frameGeometry();
    cerceve.moveCenter(ekran->geometry().center());
    move(cerceve.topLeft());
    QDialog::showEvent(event);
    // The focus is set after the base class has shown the dialog, so every showing starts on EVET.
    btnOK->setFocus();
}
