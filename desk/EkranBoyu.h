#pragma once

class QWidget;

namespace dolvera {

// Side windows that stand the screen's height: 100 pixels shorter than their screen, frame included,
// 50 pixels from its top, centred across.

// Before the window shows: sizes it genislik wide and places it. Returns the outer height to keep.
int EkranBoyuYerlestir(QWidget* pencere, int genislik);
// From the window's showEvent: once the frame is known, the client area gives up the frame's height
// so that the outer height is disYukseklik.
void EkranBoyuCerceve(QWidget* pencere, int disYukseklik);

}  // namespace dolvera
