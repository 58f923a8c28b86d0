#include "Versiyon.h"

#include <QStringList>

QString VersiyonMetni(const QString& yapiSurumu) {
    const QStringList parts = yapiSurumu.split(QLatin1Char('.'));
    QStringList numbers;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int n = i < parts.size() ? parts[i].trimmed().toInt(&ok) : 0;
        numbers << QString::number(ok && n > 0 ? n : 0);
    }
    return numbers.join(QLatin1Char('.'));
}
