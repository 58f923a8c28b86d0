/*
 * Holds the statements and rules for departure-plan rows. The line-day statement lists each of the
 * firm's lines three times, once for each day code from 1 to 3, and the plan statement reads one
 * line and day code in start-time order. The cell parsers turn typed text into column values and
 * throw InputError, naming the column, when the text cannot be stored. YeniPlanSatiri fills a new
 * row from the current line-day row, and PlanSatiriniDenetle checks a whole row before it is
 * posted.
 */
#include "PlanSatiri.h"

#include "Query.h"
#include "QueryModel.h"

#include <QDateTime>
#include <QRegularExpression>

#include <limits>

namespace dolvera {
namespace {

// The plan table keeps intervals and offsets in smallint columns.
constexpr qint64 kEnKucuk = std::numeric_limits<qint16>::min();
// The range is -32768 to 32767.
constexpr qint64 kEnBuyuk = std::numeric_limits<qint16>::max();

// A whole number within the smallint range; empty gives a null value.
QVariant kisaSayi(const QString& text, const QString& title) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QVariant();
    static const QRegularExpression sayi(QStringLiteral("^[+-]?[0-9]+$"));
    // " +15 " is accepted as 15, while "12a" or "1.5" gets the not-a-number message.
    if (!sayi.match(t).hasMatch())
        throw InputError(
            QStringLiteral("DİKKAT! %1 sütununa yalnızca tam sayı girilebilir: \"%2\" bir sayı değil.")
                .arg(title, t));
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // "40000" passes the pattern but is above 32767; a digit string too long for 64 bits fails the
    // conversion, and both get the range message.
    if (!ok || n < kEnKucuk || n > kEnBuyuk)
        throw InputError(QStringLiteral("DİKKAT! %1 sütununa %2 girilemez: değer %3 ile %4 arasında olmalı.")
                             .arg(title, t)
                             .arg(kEnKucuk)
                             .arg(kEnBuyuk));
    return int(n);
}

}  // namespace

// All three firm parameters are given the same firm number by TfrmPlan.
QStringList planHatGunLines() {
    return {
        QStringLiteral("SELECT HatNo, HatAdi, 1 As GunKodu, 'Hafta İçi' as GunKoduAdi, "
                       "DurakAdi1, DurakAdi2, DurakAdi3, DurakAdi4, DurakAdi5, DurakAdi6, DurakAdi7, "
                       "DurakAdi8, DurakAdi9, DurakAdi10, Sure1, Sure2, Sure3, Sure4, Sure5, Sure6, Sure7, "
                       "Sure8, Sure9, Sure10 FROM dbo.krv_tamsel_hatlar WHERE FirmaNo = :FirmaNo1"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT HatNo, HatAdi, 2 As GunKodu, 'Cumartesi' as GunKoduAdi, "
                       "DurakAdi1, DurakAdi2, DurakAdi3, DurakAdi4, DurakAdi5, DurakAdi6, DurakAdi7, "
                       "DurakAdi8, DurakAdi9, DurakAdi10, Sure1, Sure2, Sure3, Sure4, Sure5, Sure6, Sure7, "
                       "Sure8, Sure9, Sure10 FROM dbo.krv_tamsel_hatlar WHERE FirmaNo = :FirmaNo2"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT HatNo, HatAdi, 3 As GunKodu, 'Pazar' as GunKoduAdi, "
                       "DurakAdi1, DurakAdi2, DurakAdi3, DurakAdi4, DurakAdi5, DurakAdi6, DurakAdi7, "
                       "DurakAdi8, DurakAdi9, DurakAdi10, Sure1, Sure2, Sure3, Sure4, Sure5, Sure6, Sure7, "
                       "Sure8, Sure9, Sure10 FROM dbo.krv_tamsel_hatlar WHERE FirmaNo = :FirmaNo3"),
        QStringLiteral("ORDER BY HatNo, GunKodu"),
        QString(),
    };
}

QStringList planSatirLines() {
    return {
        QStringLiteral("SELECT * FROM dbo.krv_tamsel_pro_kalkisplani"),
        QStringLiteral("WHERE HatNo = :HatNo"),
        QStringLiteral("  AND GunKodu = :GunKodu"),
        QStringLiteral("ORDER BY BaslamaSaati"),
    };
}

// Fifteen columns: line, day code, start time, interval, ten stop offsets and the firm.
QStringList planKayitSutunlari() {
    QStringList c{QStringLiteral("HatNo"), QStringLiteral("GunKodu"), QStringLiteral("BaslamaSaati"),
                  QStringLiteral("SureDK")};
    for (int i = 1; i <= 10; ++i) c << QStringLiteral("Drk%1").arg(i);
    return c << QStringLiteral("FirmaNo");
}

QVariant HareketSaatiOku(const QString& text, const QString& title) {
    Q_UNUSED(title);
    // The input mask shows blanks as "_"; a cell left blank is no time at all.
    QString t = text;
    // A masked cell shown as "_7:30:00" becomes "7:30:00" and reads as 07:30:00; a fully blank
    // cell leaves only colons and gives a null value.
    t.remove(QLatin1Char('_')).remove(QLatin1Char(' '));
    if (QString(t).remove(QLatin1Char(':')).isEmpty()) return QVariant();
    static const QRegularExpression saat(QStringLiteral("^([0-9]{1,2}):([0-9]{2}):([0-9]{2})$"));
    const QRegularExpressionMatch m = saat.match(t);
    const QTime zaman =
        m.hasMatch() ? QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QTime();
    // "12:3_:00" fails the pattern because minutes need two digits, and "25:00:00" matches it but
    // is not a valid QTime, so both are refused.
    if (!zaman.isValid())
        throw InputError(QStringLiteral("DİKKAT! \"%1\" geçerli bir saat değil: Hareket Saati 00:00:00 ile "
                                        "23:59:59 arasında saat:dakika:saniye olarak girilmeli.")
                             .arg(text.trimmed()));
    // Only the time of day counts; the date is the server's day zero.
    return QDateTime(QDate(1899, 12, 30), zaman);
}

// Unlike a stop offset, an empty interval is accepted here; PlanSatiriniDenetle refuses it at
// posting.
QVariant SureOku(const QString& text, const QString& title) {
    return kisaSayi(text, title);
}

QVariant DurakSuresiOku(const QString& text, const QString& title) {
    const QVariant v = kisaSayi(text, title);
    if (v.isNull())
        throw InputError(QStringLiteral("DİKKAT! %1 sütunu boş bırakılamaz, bir sayı girin.").arg(title));
    return v;
}

void YeniPlanSatiri(Query& plan, const Query& hatGun, int firmaNo) {
    plan.setValue(QStringLiteral("HatNo"), hatGun.value(QStringLiteral("HatNo")));
    plan.setValue(QStringLiteral("GunKodu"), hatGun.value(QStringLiteral("GunKodu")));
    plan.setValue(QStringLiteral("FirmaNo"), firmaNo);
    // A null Sure value becomes 0 through toInt, so each stop offset starts as a number; the start
    // time and interval are left for the user.
    for (int i = 1; i <= 10; ++i)
        plan.setValue(QStringLiteral("Drk%1").arg(i), hatGun.value(QStringLiteral("Sure%1").arg(i)).toInt());
}

void PlanSatiriniDenetle(const Query& plan, const std::function<QString(int)>& durakBasligi) {
    const QVariant sure = plan.value(QStringLiteral("SureDK"));
    // A null interval converts to 0 and is caught here; a positive value such as 40000 gets past
    // this check and fails the range check on the next line.
    if (sure.toLongLong() <= 0) throw InputError(QStringLiteral("DİKKAT! Süre 1 den küçük olamaz."));
    SureOku(sure.toString(), QStringLiteral("Süre (sn)"));
    if (plan.value(QStringLiteral("BaslamaSaati")).isNull())
        throw InputError(QStringLiteral("DİKKAT! Hareket Saati girilmedi."));
    // The first stop whose offset is empty or out of range throws, and it is named by its current
    // column title.
    for (int i = 1; i <= 10; ++i)
        DurakSuresiOku(plan.value(QStringLiteral("Drk%1").arg(i)).toString(), durakBasligi(i));
}

}  // namespace dolvera
