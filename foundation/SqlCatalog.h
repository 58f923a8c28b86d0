#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace dolvera {

// A statement text the program carries, with the ways its placeholder lines get filled. Tests run
// every entry on SQLite and check its T-SQL syntax.
struct CatalogEntry {
    QString name;
    QStringList lines;
    QList<QHash<int, QString>> fillings;  // line number -> text; an empty list means "as written"
    QString identity;  // set for an insert that reads back the new row's number from this column
};

// The statements of the connection layer itself: the tracking procedure and its embedded stand-in.
QList<CatalogEntry> connectionCatalog();

}  // namespace dolvera
