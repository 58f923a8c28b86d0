/*
 * Builds the demo content from fixed tables and writes it through parameterised INSERTs.
 * fillDemoDatabase walks the line table, writing each line row and then its departure plans. It
 * then writes the vehicles and links the first two to user 7. One hash is shared across all lines,
 * so a stop name used by several lines always gets the same id. Each vehicle and its card are a
 * pure function of its index, so cardsToTap can rebuild cards that match what was stored. Errors
 * from Query are not caught here; the caller supplies the connection and any transaction.
 */
#include "DemoData.h"

#include "Connection.h"
#include "Query.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>

#include <vector>

namespace dolvera::demo {
namespace {

using Values = QList<QPair<QString, QVariant>>;

// A stop and its time offset; the first stop of every line here is at 0.
struct Stop {
    const char* name;
    int offset;  // from the departure, in the line's unit
};

struct Line {
    int hatNo;
    int firmaNo;
    const char* adi;
    const char* kisaAdi;
    int sureTuru;  // 1 minutes, 2 seconds
    int gidisRota;
    int donusRota;  // 0: the line registers no return route
    int donusDurakNo;
    std::vector<Stop> stops;
};

// Stop names stay within 25 characters: the ticket keeps them in columns of that width.
const std::vector<Line>& lines() {
    static const std::vector<Line> all = {
        {101,
         1,
         "Merkez - Üniversite",
         "MRK-ÜNİ",
         1,
         1011,
         1012,
         10,
         {{"Merkez Garaj", 0},
          {"Cumhuriyet Meydanı", 4},
          {"Çarşı", 8},
          {"Belediye", 12},
          {"Devlet Hastanesi", 17},
          {"Adliye", 22},
          {"Stadyum", 27},
          {"Yeşilyurt", 31},
          {"Öğretmenevi", 36},
          {"Üniversite Kampüsü", 40}}},
        {102,
         1,
         "Merkez - Organize Sanayi",
         "MRK-OSB",
         2,
         1021,
         1022,
         6,
         {{"Merkez Garaj", 0},
          {"İstasyon", 300},
          {"Şehitlik", 660},
          {"Toptancı Hali", 1020},
          {"Küçük Sanayi", 1380},
          {"Organize Sanayi", 1800}}},
        {103,
         1,
         "Çarşı - İstasyon",
         "ÇRŞ-İST",
         1,
         1031,
         0,
         3,
         {{"Çarşı", 0}, {"Hükümet Konağı", 7}, {"İstasyon", 15}}},
        {104,
         1,
         "Gökçeada Sitesi",
         "GÖKÇEADA",
         2,
         1041,
         1042,
         5,
         {{"Merkez Garaj", 0},
          {"Cumhuriyet Meydanı", 240},
          {"Kültür Parkı", 540},
          {"Sahil Yolu", 900},
          {"Gökçeada Sitesi", 1260}}},
        {201,
         2,
         "Liman - Havalimanı",
         "LMN-HVL",
         1,
         2011,
         2012,
         4,
         {{"Liman", 0}, {"Kordon", 6}, {"Çevre Yolu", 14}, {"Havalimanı", 25}}},
    };
    return all;
}

// Each row starts a departure interval for one day code, given by a start time and the minutes
// between departures.
struct PlanRow {
    int gunKodu;  // 1 weekday, 2 Saturday, 3 Sunday
    int hour;
    int minute;
    int everyMinutes;
};

// On weekdays departures run every 15 minutes from 06:00, every 10 from 07:00, and so on.
// insertPlans writes all eleven rows for every line.
const PlanRow kPlan[] = {
    {1, 6, 0, 15},  {1, 7, 0, 10},  {1, 9, 30, 15}, {1, 16, 30, 10}, {1, 20, 0, 30}, {2, 6, 30, 20},
    {2, 10, 0, 15}, {2, 20, 0, 30}, {3, 7, 0, 30},  {3, 10, 0, 20},  {3, 20, 0, 40},
};

constexpr int kFirm1Vehicles = 34;  // the last two have no card yet, for the card registration
// Firm 1 vehicles with an index below this get a card; indices 32 and 33 do not.
constexpr int kFirm1Cards = 32;
constexpr int kFirm2Vehicles = 3;

struct Vehicle {
    QString plate;
    QString card;  // empty: none
    int firm;
};

// Always returns eight upper-case hex digits, zero-padded. The quint32 arithmetic wraps, so a
// large n still yields a valid value.
QString cardOf(int n) {
    // Spread over the 32-bit range; an odd multiplier keeps them distinct.
    const quint32 v = 0x3A7C19E5u + quint32(n) * 0x9E3779B1u;
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

// Indices 0 to 33 are firm 1: i 4 takes series TK (4 % 4 = 0) and number 1021 + 28, giving "17 TK
// 1049". Indices 34 to 36 are firm 2: i 36 gives "35 LM 232" with cardOf(102).
Vehicle vehicle(int i) {
    static const char* const series[] = {"TK", "AS", "DR", "EF"};
    if (i >= kFirm1Vehicles) {
        const int k = i - kFirm1Vehicles;
        return {QStringLiteral("35 LM %1").arg(210 + k * 11), cardOf(100 + k), 2};
    }
    Vehicle v{QStringLiteral("17 %1 %2").arg(QLatin1String(series[i % 4])).arg(1021 + i * 7), QString(), 1};
    if (i < kFirm1Cards) {
        v.card = cardOf(i);
        // Indices 4, 13, 22 and 31 take this branch.
        if (i % 9 == 4) v.card = v.card.toLower();  // registered by hand, in lower case
    }
    return v;
}

// Column names double as parameter names, so {HatNo, 101} becomes "(HatNo) VALUES (:HatNo)" bound
// to 101. With an identity column it returns the new key from execInsert; otherwise it returns 0,
// which is not a key.
qint64 insert(Connection& db, const QString& table, const Values& values, const QString& identity = {}) {
    QStringList columns;
    QStringList params;
    for (const auto& [column, value] : values) {
        columns << column;
        params << QLatin1Char(':') + column;
    }
    Query q(db, QStringLiteral("demo ") + table,
            {QStringLiteral("INSERT INTO ") + table,
             QStringLiteral("(") + columns.join(QStringLiteral(", ")) + ')',
             QStringLiteral("VALUES (") + params.join(QStringLiteral(", ")) + ')'});
    for (const auto& [column, value] : values) q.setParam(column, value);
    if (!identity.isEmpty()) return q.execInsert(identity);
    q.exec();
    return 0;
}

void insertLine(Connection& db, const Line& line, int kayitNo, QHash<QString, int>& stopIds) {
    Values v = {{"KayitNo", kayitNo},
                {"HatNo", line.hatNo},
                {"GidisRotaID", line.gidisRota},
                {"DonusRotaID", line.donusRota},
                {"GunKodu", 1},
                {"DurakSayisi", int(line.stops.size())},
                {"GidisDurakNo", 1},
                {"DonusDurakNo", line.donusDurakNo}};
    for (int i = 0; i < 10; ++i) {
        const bool used = i < int(line.stops.size());
        const QString name = used ? QString::fromUtf8(line.stops[i].name) : QStringLiteral("");
        if (used && !stopIds.contains(name)) stopIds.insert(name, 100 + int(stopIds.size()));
        v.append({QStringLiteral("Sure%1").arg(i + 1), used ? line.stops[i].offset : 0});
        v.append({QStringLiteral("DurakAdi%1").arg(i + 1), name});
        v.append({QStringLiteral("DurakID%1").arg(i + 1), used ? QVariant(stopIds.value(name)) : QVariant()});
    }
    v += Values{{"HatAdi", QString::fromUtf8(line.adi)},
                {"HatKisaAdi", QString::fromUtf8(line.kisaAdi)},
                {"FirmaNo", line.firmaNo},
                {"HatSiraNo", kayitNo},
                {"SureTuru", line.sureTuru}};
    insert(db, QStringLiteral("dbo.krv_tamsel_hatlar"), v);
}

void insertPlans(Connection& db, const Line& line) {
    const int unit = line.sureTuru == 1 ? 1 : 60;
    for (const PlanRow& p : kPlan) {
        // Only the time of day counts; the date is the server's day zero.
        Values v = {{"HatNo", line.hatNo},
                    {"GunKodu", p.gunKodu},
                    {"SureDK", p.everyMinutes * unit},
                    {"BaslamaSaati", QDateTime(QDate(1899, 12, 30), QTime(p.hour, p.minute))}};
        // Each plan carries its own copy of the line's stop offsets, in the same unit.
        for (int i = 0; i < 10; ++i)
            v.append(
                {QStringLiteral("Drk%1").arg(i + 1), i < int(line.stops.size()) ? line.stops[i].offset : 0});
        v.append({"FirmaNo", line.firmaNo});
        insert(db, QStringLiteral("dbo.krv_tamsel_pro_kalkisplani"), v);
    }
}

}  // namespace

void fillDemoDatabase(Connection& db) {
    QHash<QString, int> stopIds;
    // Pre-incremented below, so numbering starts at 1 and HatSiraNo follows it.
    int kayitNo = 0;
    for (const Line& line : lines()) {
        insertLine(db, line, ++kayitNo, stopIds);
        insertPlans(db, line);
    }

    // Keys from the identity column, in vehicle order. The user links take the first two, plates
    // 17 TK 1021 and 17 AS 1028.
    QList<qint64> deviceIds;
    for (int i = 0; i < kFirm1Vehicles + kFirm2Vehicles; ++i) {
        const Vehicle v = vehicle(i);
        // An empty card is stored as NULL, not as an empty string.
        deviceIds << insert(db, QStringLiteral("Stock.Device"),
                            {{"LicensePlate", v.plate},
                             {"CardID", v.card.isEmpty() ? QVariant() : QVariant(v.card)},
                             {"FirmId", v.firm}},
                            QStringLiteral("Id"));
    }
    // User 7 sees two vehicles; the demo desk (KullaniciNo 0) sees all.
    for (int i = 0; i < 2; ++i)
        insert(db, QStringLiteral("Tracking.UserDevice"), {{"UserId", 7}, {"DeviceId", deviceIds[i]}});
    // krv_tamsel_DUAL holds its one row from the schema.
}

// Index 4 is one of the lower-case cards. toUpper gives the form the reader reports, while the
// database keeps the lower-case text.
QVector<DemoCard> cardsToTap() {
    QVector<DemoCard> cards;
    for (int i : {0, 1, 4}) {
        const Vehicle v = vehicle(i);
        cards.append({v.card.toUpper(), v.plate});
    }
    return cards;
}

}  // namespace dolvera::demo
