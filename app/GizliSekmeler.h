#pragma once

#include <QProxyStyle>

// The page control hides the tabs of pages 0 to 3 outside test mode, yet the desk mostly stands on
// those pages. Qt's tab bar still paints the current tab when it is hidden, which leaves a scrap of its
// text above the visible tab; this style paints only tabs that are shown.
class GizliSekmeler : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};
