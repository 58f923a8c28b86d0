#pragma once

#include <QString>
#include <QVector>

namespace dolvera {
class Connection;
}

namespace dolvera::demo {

struct DemoCard {
    QString card;  // as the reader reports it: upper case
    QString plate;
};

// Fills a freshly created database with the demo firms' lines, departure plans, vehicles and the
// one-row version table. Throws DbError.
void fillDemoDatabase(Connection& db);

// A few cards of firm 1 a person can tap; one of them is stored in lower case.
QVector<DemoCard> cardsToTap();

}  // namespace dolvera::demo
