/*
 * Holds the draw's statement texts and loads the firm's vehicles into the window's table. Ticked
 * plates go into a bag of at most 100 in table order. The draw then takes a uniformly chosen plate
 * out of the bag, writes it as the next order row, and repeats until the bag is empty.
 * RastgeleSayi's state advances on each pick.
 */
#include "TombalaCekimi.h"

#include "Query.h"

#include <chrono>

namespace dolvera {

namespace {
// Plates are cut to 20 characters when the table is loaded.
constexpr int kPlakaUzunlugu = 20;
}

QStringList qryAraclarLines() {
    // The ORDER BY gives the plate order that decides which ticked vehicles fit in a full bag.
    return {
        QStringLiteral("SELECT Id As deviceid, LicensePlate As plaka, CardID"),
        QStringLiteral("FROM Stock.Device WITH (NOLOCK)"),
        QStringLiteral("WHERE firmId = :FirmaNo"),
        QStringLiteral("ORDER BY Plaka"),
    };
}

QStringList qryTombalaLines() {
    return {
        QStringLiteral("SELECT Id, FirmId, Tarih, TombalaSaati, Durumu"),
        QStringLiteral("FROM [KRV].[dbo].[krv_tamsel_Tombala] WITH (NOLOCK)"),
        QStringLiteral("WHERE FirmId = :FirmaNo"),
        QStringLiteral("ORDER BY Tarih DESC, TombalaSaati Desc"),
    };
}

QStringList qryTDetayLines() {
    return {
        QStringLiteral("SELECT *"),
        QStringLiteral("FROM [KRV].[dbo].[krv_tamsel_TombalaDetay] WITH (NOLOCK)"),
        QStringLiteral("WHERE TombalaId = :Id"),
        QStringLiteral("ORDER BY SiraNo"),
    };
}

QStringList qryServerLines() {
    return {QStringLiteral("SELECT GETDATE() as TS")};
}

QStringList insTombalaLines() {
    return {
        QStringLiteral("INSERT INTO [KRV].[dbo].[krv_tamsel_Tombala] (FirmId, Tarih, TombalaSaati)"),
        QStringLiteral("VALUES (:FirmId, :Tarih, :TombalaSaati)"),
    };
}

QStringList insTDetayLines() {
    return {
        QStringLiteral("INSERT INTO [KRV].[dbo].[krv_tamsel_TombalaDetay] (TombalaId, SiraNo, Plaka)"),
        QStringLiteral("VALUES (:TombalaId, :SiraNo, :Plaka)"),
    };
}

AracTablosu AracTablosunuDoldur(Connection& db, int firmaNo) {
    Query qryAraclar(db, QStringLiteral("qryAraclar"), qryAraclarLines());
    qryAraclar.setParam(QStringLiteral("FirmaNo"), firmaNo);
    qryAraclar.open();
    AracTablosu araclar;
    araclar.reserve(qryAraclar.recordCount());
    // Looked up by the lower-case alias the statement gives the plate column.
    const int plaka = qryAraclar.columnIndex(QStringLiteral("plaka"));
    for (int i = 0; i < qryAraclar.recordCount(); ++i)
        araclar.append({qryAraclar.value(i, plaka).toString().left(kPlakaUzunlugu), 0});
    return araclar;
}

int SeciliAracSayisi(const AracTablosu& araclar) {
    int n = 0;
    for (const TombalaArac& a : araclar) n += a.Sec == 1;
    return n;
}

RastgeleSayi RastgeleSayi::saattenTohumla() {
    // Only the counter's low 32 bits survive the cast.
    const auto sayac = std::chrono::steady_clock::now().time_since_epoch().count();
    return RastgeleSayi(std::uint32_t(sayac));
}

std::uint32_t RastgeleSayi::sayi(std::uint32_t m) {
    durum_ = durum_ * kCarpan + 1u;  // unsigned: wraps modulo 2^32
    // The upper half of durum_ * m is always below m: with durum_ = 2^31 and m = 10 the result is
    // 5.
    return std::uint32_t((std::uint64_t(durum_) * m) >> 32);
}

bool Torba::ekle(const QString& plaka) {
    // A full bag refuses the plate and keeps its count.
    if (n_ >= kKapasite) return false;
    girisler_[std::size_t(n_++)] = plaka;
    return true;
}

QString Torba::cek(int r) {
    // r is 1-based: from A, B, C, D, cek(2) returns B and leaves A, C, D.
    QString plaka = girisler_[std::size_t(r - 1)];
    for (int i = r; i < n_; ++i) girisler_[std::size_t(i - 1)] = std::move(girisler_[std::size_t(i)]);
    // The freed last slot is cleared, so no copy of a drawn plate stays in the array.
    girisler_[std::size_t(--n_)] = QString();
    return plaka;
}

Torba TorbayiDoldur(const AracTablosu& araclar, const std::function<void(int)>& sayac) {
    Torba torba;
    for (const TombalaArac& a : araclar) {
        // ekle's false is ignored, so ticked vehicles after the hundredth are dropped silently.
        if (a.Sec == 1) torba.ekle(a.Plaka);
        if (sayac) sayac(torba.sayi());
    }
    return torba;
}

TombalaCekimi::Sonuc TombalaCekimi::cek(const QDate& tarih, Torba torba, RastgeleSayi& uretec) {
    Sonuc sonuc;
    qint64 id = -1;
    try {
        // The server's clock is read before the transaction opens; a failure up to the header
        // insert leaves durum at BaslikYazilamadi.
        Query qryServer(db_, QStringLiteral("qryServer"), qryServerLines());
        qryServer.open();
        const QVariant ts = qryServer.value(QStringLiteral("TS"));

        Transaction islem(db_);
        Query ins(db_, QStringLiteral("insTombala"), insTombalaLines());
        ins.setParam(QStringLiteral("FirmId"), firmaNo_);
        ins.setParam(QStringLiteral("Tarih"), tarih);
        ins.setParam(QStringLiteral("TombalaSaati"), ts);
        id = ins.execInsert(QStringLiteral("Id"));
        if (baslikYazildi) baslikYazildi(id);

        // From here on, any failure, including one thrown by the callbacks, is reported as a
        // broken draw.
        sonuc.durum = Sonuc::Durum::CekimKesildi;
        Query detay(db_, QStringLiteral("insTDetay"), insTDetayLines());
        detay.setParam(QStringLiteral("TombalaId"), id);
        // k is the order number, starting at 1. The loop ends when the bag is empty, so an empty
        // bag writes only the header.
        for (int k = 1; torba.sayi() > 0; ++k) {
            // r is in 1 .. n: with 5 plates left, sayi gives 0 .. 4 and r is 1 .. 5.
            const int r = int(uretec.sayi(std::uint32_t(torba.sayi()))) + 1;
            sonuc.sira.append(torba.cek(r));
            detay.setParam(QStringLiteral("SiraNo"), k);
            detay.setParam(QStringLiteral("Plaka"), sonuc.sira.last());
            detay.exec();
            if (siraYazildi) siraYazildi(id, k, torba.sayi());
        }
        islem.commit();
    } catch (const DbError& e) {
        // id stays -1 in the result, and sira keeps the plates drawn before the failure.
        sonuc.hata = e.text();
        return sonuc;
    }
    sonuc.durum = Sonuc::Durum::Kaydedildi;
    sonuc.id = id;
    return sonuc;
}

}  // namespace dolvera
