/*
 * Sizes a side window to its screen's height before it shows, then trims the client area once the
 * frame is known.
 */
#include "EkranBoyu.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace dolvera {

int EkranBoyuYerlestir(QWidget* pencere, int genislik) {
    const QWidget* sahip = pencere->parentWidget();
    const QScreen* ekran = sahip ? sahip->screen() : QGuiApplication::primaryScreen();
    const QRect alan = ekran->geometry();
    // Example: on a 1920x1080 screen at (0, 0) with genislik 800, the window gets height 980 and
    // lands at x 560, y 50.
    const int yukseklik = alan.height() - 100;
    pencere->resize(genislik, yukseklik);
    pencere->move(alan.x() + (alan.width() - genislik) / 2, alan.y() + 50);
    return yukseklik;
}

void EkranBoyuCerceve(QWidget* pencere, int disYukseklik) {
    const int cerceve = pencere->frameGeometry().height() - pencere->height();
    if (disYukseklik > 0 && cerceve > 0) pencere->resize(pencere->width(), disYukseklik - cerceve);
}

}  // namespace dolvera
