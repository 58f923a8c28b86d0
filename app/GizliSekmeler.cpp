/*
 * Tab parts of a QTabBar are drawn only when their rect exactly matches the rect of a visible tab;
 * everything else goes to QProxyStyle.
 */
#include "GizliSekmeler.h"

#include <QStyleOptionTab>
#include <QTabBar>

void GizliSekmeler::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    const auto* bar = qobject_cast<const QTabBar*>(widget);
    if (bar && (element == CE_TabBarTab || element == CE_TabBarTabShape || element == CE_TabBarTabLabel)) {
        bool shown = false;
        for (int i = 0; i < bar->count() && !shown; ++i)
            shown = bar->isTabVisible(i) && bar->tabRect(i) == option->rect;
        if (!shown) return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
