#pragma once

// What a provisioning reply body must leave in the provisional values, worked out from the helpers
// EtiketIcerigi and OznitelikDegeri: an element that is blank (or missing) changes nothing; otherwise
// each of the eight attributes takes its value, empty when absent.
#include "Provisioning.h"

#include <QStringList>

#include <algorithm>

namespace fuzz {

inline const QStringList& provisionalNames() {
    static const QStringList names{QStringLiteral("code"), QStringLiteral("dbtype"), QStringLiteral("user"),
                                   QStringLiteral("pass"), QStringLiteral("db"),     QStringLiteral("cat"),
                                   QStringLiteral("port"), QStringLiteral("host")};
    return names;
}

inline QStringList provisionalList(const dolvera::ProvisionalValues& p) {
    return {p.code, p.dbtype, p.user, p.pass, p.db, p.cat, p.port, p.host};
}

inline bool blankOrControl(QChar c) {
    return c <= QLatin1Char(' ') || c.category() == QChar::Other_Control;
}

inline QStringList expectedProvisional(const QString& body) {
    const QString element = dolvera::EtiketIcerigi(body, QStringLiteral("<app"), QStringLiteral("/>"));
    const bool blank = std::all_of(element.begin(), element.end(), blankOrControl);
    if (blank) return provisionalList(dolvera::ProvisionalValues());
    QStringList values;
    for (const QString& name : provisionalNames()) values << dolvera::OznitelikDegeri(name, element);
    return values;
}

}  // namespace fuzz
