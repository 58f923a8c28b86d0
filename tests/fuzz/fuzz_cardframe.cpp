// Card reader chunks: the decoding into a card id and the look-up of that id in the desk's vehicle
// list (the qryPlaka statement on an embedded database, found with the same locate the desk uses).
#include "Comm.h"
#include "Connection.h"
#include "DeskStatements.h"
#include "FuzzSupport.h"
#include "Query.h"
#include "Settings.h"

#include <memory>

using namespace dolvera;

namespace {

struct VehicleList {
    std::unique_ptr<Connection> db;
    std::unique_ptr<Query> plaka;

    VehicleList() {
        fuzz::app();
        db = std::make_unique<Connection>(fuzz::scratch().path());
        db->settings().database = QStringLiteral("Provider=SQLite;Data Source=vehicles.sqlite");
        db->open();
        // Short ids, so that single bytes and torn frames can hit them; a blank card, a lower-case
        // card, the header's own bytes, two vehicles sharing a card, and one of another firm.
        const struct {
            const char* plate;
            const char* card;
            int firm;
        } vehicles[] = {
            {"34 AB 101", "0A1B4F3D", 1}, {"34 AB 102", "0a1b4f3e", 1}, {"34 AB 103", "", 1},
            {"34 AB 104", "24524620", 1}, {"34 AB 106", "0D", 1},       {"34 AB 105", "0d", 1},
            {"34 AB 107", "A1B2", 1},     {"34 AB 108", "ZZ", 1},       {"34 AB 109", "A1B2", 2},
        };
        for (const auto& v : vehicles) {
            Query insert(*db, QStringLiteral("vehicle"),
                         {QStringLiteral("INSERT INTO Stock.Device (LicensePlate, CardID, FirmId)"),
                          QStringLiteral("VALUES (:P, :C, :F)")});
            insert.setParam(QStringLiteral("P"), QString::fromLatin1(v.plate));
            insert.setParam(QStringLiteral("C"), QString::fromLatin1(v.card));
            insert.setParam(QStringLiteral("F"), v.firm);
            insert.exec();
        }
        Query nullCard(*db, QStringLiteral("vehicle"),
                       {QStringLiteral("INSERT INTO Stock.Device (LicensePlate, CardID, FirmId) VALUES "
                                       "('34 AB 100', NULL, 1)")});
        nullCard.exec();

        plaka = std::make_unique<Query>(*db, QStringLiteral("qryPlaka"), qryPlakaLines());
        LocalSettings settings;
        settings.FirmaNo = 1;
        plaka->beforeOpen = [settings](Query& q) { qryPlakaBeforeOpen(q, settings); };
        plaka->open();
        fuzz::check(plaka->recordCount() == 9, "vehicle list of firm 1 incomplete");
    }
};

bool isUpperHex(const QString& s) {
    for (const QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
    return s.size() % 2 == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static VehicleList list;
    const QByteArray chunk = fuzz::bytes(data, size);
    const QString id = KartKimligiCoz(chunk);

    fuzz::check(isUpperHex(id), "card id is not upper-case hex", id);
    // The id is the chunk's bytes, or, after the "$RF " header, the bytes between header and final byte.
    const QByteArray idBytes = QByteArray::fromHex(id.toLatin1());
    const QByteArray expected =
        chunk.startsWith("$RF ") ? (chunk.size() > 5 ? chunk.mid(4, chunk.size() - 5) : QByteArray()) : chunk;
    fuzz::check(idBytes == expected, "card id does not stand for the frame's id bytes", id);

    Query& plaka = *list.plaka;
    const int before = plaka.recNo();
    const bool found = plaka.locate(QStringLiteral("CardID"), id, Query::CaseInsensitive);
    const int card = plaka.columnIndex(QStringLiteral("CardID"));
    int first = -1;
    for (int r = 0; r < plaka.recordCount() && first < 0; ++r) {
        const QVariant cell = plaka.value(r, card);
        if (!cell.isNull() && cell.toString().compare(id, Qt::CaseInsensitive) == 0) first = r;
    }
    fuzz::check(found == (first >= 0), "look-up disagrees with the list", id);
    fuzz::check(plaka.recNo() == (found ? first : before), "look-up left the wrong current row", id);
    return 0;
}
