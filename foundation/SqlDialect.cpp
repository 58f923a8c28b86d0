/*
 * Parses the date and date-time texts that statements pass, with a pattern built once and reused.
 */
#include "SqlDialect.h"

#include <QRegularExpression>

namespace dolvera {

QDateTime parseSqlDateText(const QString& text, bool* hasTime) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ "
                       "T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Fractions shorter than three digits are padded on the right, so ".5" gives 500 ms and ".05"
    // gives 50 ms.
    QString ms = m.captured(7);
    while (!ms.isEmpty() && ms.size() < 3) ms += QLatin1Char('0');
    // Absent time parts capture empty text and toInt gives 0, so a date alone yields midnight.
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms.toInt());
    // Out-of-range parts such as month 13 give an invalid result rather than a rolled-over date,
    // and hasTime is left untouched.
    if (!d.isValid() || !t.isValid()) return {};
    if (hasTime) *hasTime = !m.captured(4).isEmpty();
    return QDateTime(d, t);
}

}  // namespace dolvera
