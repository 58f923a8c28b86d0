#include "DeskStatements.h"

#include <QRegularExpression>

namespace dolvera {

QStringList qryHatlarLines() {
    return {
        QStringLiteral("SELECT * FROM dbo.krv_tamsel_hatlar WITH (NOLOCK)"),
        QStringLiteral("WHERE FirmaNo = :FirmaNo"),
        QString(),
        QStringLiteral("ORDER BY HatSiraNo"),
    };
}

QStringList qryPlakaLines() {
    return {
        QStringLiteral("SELECT Id As deviceid, LicensePlate As plaka, CardID "),
        QStringLiteral("FROM Stock.Device WITH (NOLOCK)"),
        QStringLiteral("WHERE firmId = :FirmaNo"),
        QString(),
        QStringLiteral("ORDER BY LicensePlate"),
    };
}

QString userDeviceCondition(int kullaniciNo) {
    // A user number of zero or less leaves the placeholder blank, so every device of the firm is
    // listed. A user number of 7 gives "... WHERE UserId=7)".
    if (kullaniciNo <= 0) return QString();
    return QStringLiteral(" AND Id IN (SELECT DeviceId FROM [Tracking].[UserDevice] WHERE UserId=") +
           QString::number(kullaniciNo) + QStringLiteral(")");
}

void qryHatlarBeforeOpen(Query& q, const LocalSettings& s) {
    q.setParam(QStringLiteral("FirmaNo"), s.FirmaNo);
    // The list goes into the statement as written, so it must be line numbers and nothing else.
    static const QRegularExpression numbers(QStringLiteral("^\\s*\\d+\\s*(,\\s*\\d+\\s*)*$"));
    // An empty list means no filter. "12, 14 ,31" is accepted, while "12;3" or "12," throws before
    // setLine, so the statement text is never changed by a rejected value.
    if (!s.Hatnolari.isEmpty() && !numbers.match(s.Hatnolari).hasMatch())
        throw DbError(QStringLiteral("Vesmodolvera.ini [HATLAR] Hatnolari geçersiz: \"") + s.Hatnolari +
                      QStringLiteral("\" (virgülle ayrılmış hat numaraları olmalı, örneğin 12,14,31)"));
    // With Hatnolari "3,7" the third line becomes "  AND HATNO IN(3,7)", so it joins the WHERE
    // clause before ORDER BY.
    q.setLine(3, s.Hatnolari.isEmpty() ? QString() : QStringLiteral("  AND HATNO IN(") + s.Hatnolari + ")");
}

void qryPlakaBeforeOpen(Query& q, const LocalSettings& s) {
    q.setParam(QStringLiteral("FirmaNo"), s.FirmaNo);
    q.setLine(4, userDeviceCondition(s.KullaniciNo));
}

QList<CatalogEntry> foundationCatalog() {
    return {
        {QStringLiteral("qryHatlar"),
         qryHatlarLines(),
         {{}, {{3, QStringLiteral("  AND HATNO IN(3,7)")}}},
         {}},
        {QStringLiteral("qryPlaka"), qryPlakaLines(), {{}, {{4, userDeviceCondition(7)}}}, {}},
    };
}

}  // namespace dolvera
