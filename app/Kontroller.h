#pragma once

// Small helpers for building the windows' controls: every control carries its fixed name.
#include <QFont>
#include <QPushButton>
#include <QString>

#include <utility>

template <class W, class... A>
W* named(const char* name, A&&... args) {
    auto* w = new W(std::forward<A>(args)...);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

inline QFont pixelFont(const QFont& base, int px, bool bold) {
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

inline QPushButton* buyukDugme(const char* name, const QString& text) {
    auto* b = named<QPushButton>(name, text);
    b->setFont(pixelFont(b->font(), 20, true));
    b->setMinimumSize(180, 60);
    return b;
}
