/*
 * Builds the table of today's departures per line and writes its stored seconds as clock texts.
 * HatTarifeleriniYukle guards against re-entry: a call made while a build runs only sets a restart
 * flag, and the running build's event callback throws on that flag so the build starts over. yukle
 * clears every slot, walks the line query and hands each line to SeferleriOlustur with one plan
 * query and the event pacer.
 */
#include "HatTarifeleri.h"

#include "Query.h"
#include "SeferOlusturma.h"

#include <QScopeGuard>

namespace dolvera {
namespace {

// A build started from inside processEvents: the running build gives way to a fresh one.
struct YenidenBasla {};

bool seferNo(int i) {
    return i >= 1 && i <= kSeferKapasitesi;
}
bool durakNo(int k) {
    return k >= 1 && k <= kDurakKapasitesi;
}

}  // namespace

// Digits are put into a fixed buffer by hand: 3725 seconds gives hour 1, minute 2, second 5,
// "01:02:05", and width 5 keeps "01:02".
QString saatMetni(qint32 saniye, int genislik) {
    // -1 (empty) and anything from 86400 up, which would need a third hour digit, give an empty
    // text.
    if (saniye < 0 || saniye >= 86400) return QString();
    const int saat = saniye / 3600;
    const int dakika = saniye / 60 % 60;
    const int sn = saniye % 60;
    const char metin[8] = {char('0' + saat / 10),   char('0' + saat % 10),   ':',
                           char('0' + dakika / 10), char('0' + dakika % 10), ':',
                           char('0' + sn / 10),     char('0' + sn % 10)};
    // Clamping keeps a width outside 0..8 from reading past the eight characters.
    return QString::fromLatin1(metin, std::clamp(genislik, 0, 8));
}

QString HatTarifesi::KalkisSaati(int i) const {
    return seferNo(i) ? saatMetni(Seferler[i - 1].kalkis, SaatGenisligi()) : QString();
}

QString HatTarifesi::DonusSaati(int i) const {
    return seferNo(i) ? saatMetni(Seferler[i - 1].donus, SaatGenisligi()) : QString();
}

QString HatTarifesi::DurakSaati(int i, int k) const {
    return seferNo(i) && durakNo(k) ? saatMetni(Seferler[i - 1].durak[k - 1], SaatGenisligi()) : QString();
}

QString HatTarifesi::durakAdi(int k) const {
    return durakNo(k) ? DurakAdi[k - 1].toString() : QString();
}

void HatTarifesi::temizle() {
    HatNo = DurakSayisi = SeferSayisi = AktifSefer = SureTuru = 0;
    HatAdi.clear();
    for (auto& ad : DurakAdi) ad.clear();
    // Every departure goes back to -1 times, so a cleared slot writes empty texts.
    Seferler.fill(Sefer{});
}

QStringList qryPlanLines() {
    return {
        QStringLiteral("SELECT * FROM dbo.krv_tamsel_pro_kalkisplani WITH (NOLOCK)"),
        QStringLiteral("WHERE HatNo = :HatNo"),
        QStringLiteral("  AND GunKodu = :GunKodu"),
        QStringLiteral("  AND FirmaNo = :FirmaNo"),
        QStringLiteral("ORDER BY BaslamaSaati"),
    };
}

// kHatKapasitesi + 1 entries: slot 0 is the spare that hat() gives for numbers outside 1..10.
HatTarifeleri::HatTarifeleri() : hatlar_(std::make_unique<HatTarifesi[]>(kHatKapasitesi + 1)) {}

HatTarifeleri::~HatTarifeleri() = default;

bool HatTarifeleri::HatTarifeleriniYukle(Query& qryHatlar, Query& qryPlaka, Connection& db, int firmaNo,
                                         const QDateTime& now, const std::function<void()>& processEvents) {
    // Stored even while a build runs, so the restarted build uses the newest now.
    simdi_ = now;
    if (yukleniyor_) {
        yenidenIstendi_ = true;
        return false;
    }
    yukleniyor_ = true;
    const auto bitince = qScopeGuard([this] { yukleniyor_ = false; });
    std::function<void()> olaylariIsle;
    if (processEvents)
        olaylariIsle = [&] {
            processEvents();
            if (yenidenIstendi_) throw YenidenBasla{};
        };
    for (;;) {
        // Cleared before each pass; the request that set it has already caused this restart.
        yenidenIstendi_ = false;
        try {
            yukle(qryHatlar, qryPlaka, db, firmaNo, olaylariIsle);
            return true;
        } catch (const YenidenBasla&) {
            continue;
        } catch (const std::exception&) {
            return false;  // silent: the slots built so far stay
        }
    }
}

void HatTarifeleri::yukle(Query& qryHatlar, Query& qryPlaka, Connection& db, int firmaNo,
                          const std::function<void()>& olaylariIsle) {
    // HatSayisi counts only this build's slots, even if it stops early.
    HatSayisi = 0;
    for (int n = 0; n <= kHatKapasitesi; ++n) hatlar_[n].temizle();

    // An open line list is not re-read: a rebuild takes new plans, not new lines.
    if (!qryHatlar.isOpen()) qryHatlar.open();
    qryHatlar.first();

    Query qryPlan(db, QStringLiteral("qryPlan"), qryPlanLines());
    OlayTemposu olaylar(olaylariIsle, olayAraligiMs_);
    // Slots fill from 1; rows after the tenth are left unread.
    while (!qryHatlar.eof() && HatSayisi < kHatKapasitesi) {
        HatTarifesi& hat = hatlar_[++HatSayisi];
        hat.HatNo = qryHatlar.value(QStringLiteral("HatNo")).toInt();
        hat.HatAdi.set(qryHatlar.value(QStringLiteral("HatAdi")).toString());
        hat.DurakSayisi = qryHatlar.value(QStringLiteral("DurakSayisi")).toInt();
        hat.SureTuru = qryHatlar.value(QStringLiteral("SureTuru")).toInt();
        for (int k = 1; k <= kDurakKapasitesi; ++k)
            hat.DurakAdi[k - 1].set(
                qryHatlar.value(QStringLiteral("DurakAdi") + QString::number(k)).toString());
        SeferleriOlustur(hat, qryHatlar, qryPlan, GunKodu, firmaNo, simdi_, olaylar);
        qryHatlar.next();
    }

    // The line list ends on its first row whatever row the walk stopped on.
    qryHatlar.first();
    if (!qryPlaka.isOpen()) qryPlaka.open();
}

}  // namespace dolvera
