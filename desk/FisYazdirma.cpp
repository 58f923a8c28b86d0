/*
 * Loads the six departure-ticket templates, fills one from the selected line's current departure,
 * and sends it to a test hook, the preview or the printer. FisSablonu maps any stop count to a
 * template number from 5 to 10, which also indexes raporlar_ at n - 5. FisYazdir and KopyaGoster
 * both end in bas, which sets the boxes and hands the prepared report to yazdir. sonCikti_ records
 * each printout's outcome for the journal. BosFisYazdir reuses FisYazdir and then advances the
 * line.
 */
#include "FisYazdirma.h"

#include "Clock.h"
#include "GrupDurumu.h"
#include "GunAdlari.h"
#include "HatTarifeleri.h"
#include "Messages.h"

#include <QBuffer>
#include <QDir>

#include <algorithm>
#include <utility>

// The templates are resources of a static library: they have to be registered before the first use.
static void sablonKaynaklariniKaydet() {
    // A function-local static runs its initialiser only once, so the resources are registered on
    // the first call alone. Q_INIT_RESOURCE sits outside the namespace because it cannot be used
    // inside one.
    static const bool kayitli = [] {
        Q_INIT_RESOURCE(fis_sablonlari);
        return true;
    }();
    (void)kayitli;
}

namespace dolvera {
namespace {

QString kutuYok(int n, const QString& kutu) {
    return QStringLiteral("frxReport%1 şablonunda %2 kutusu yok").arg(n).arg(kutu);
}

}  // namespace

// For example, 3 gives 5, 7 gives 7 and 12 gives 10.
int FisSablonu(int durakSayisi) {
    return std::clamp(durakSayisi, 5, 10);
}

ReportTemplate FisSablonuYukle(int n, const QString& klasor, QString* hata) {
    sablonKaynaklariniKaydet();
    const QString dosya = QStringLiteral("frxReport%1.json").arg(FisSablonu(n));
    // An empty folder name reads the built-in resource, for instance
    // ":/templates/frxReport7.json".
    return ReportTemplate::load(
        klasor.isEmpty() ? QStringLiteral(":/templates/") + dosya : QDir(klasor).filePath(dosya), hata);
}

QString BosFisGunAdi(const QDate& gun) {
    // Day code 2 prints Cumartesi, 3 prints Pazar, and every other code prints Hafta İçi.
    switch (GunKodu(gun)) {
        case 2:
            return QStringLiteral("Cumartesi");
        case 3:
            return QStringLiteral("Pazar");
        default:
            return QStringLiteral("Hafta İçi");
    }
}

FisYazici::FisYazici(HatTarifeleri& tarifeler, const GrupDurumu& grup, QString programVersiyonu,
                     QString pdfKlasoru, std::function<void(const QString&)> bildir, QWidget* parent)
    : tarifeler_(tarifeler),
      grup_(grup),
      programVersiyonu_(std::move(programVersiyonu)),
      pdfKlasoru_(std::move(pdfKlasoru)),
      bildir_(std::move(bildir)),
      parent_(parent) {
    sablonlariYukle();
}

void FisYazici::sablonlariYukle(const QString& klasor) {
    // Template n lands at index n - 5, so frxReport5 is raporlar_[0] and frxReport10 is
    // raporlar_[5].
    for (int n = 5; n <= 10; ++n) raporlar_[std::size_t(n - 5)] = Report(FisSablonuYukle(n, klasor));
}

bool FisYazici::FisYazdir(int n, const QString& tarih, const QString& plaka, bool onizleme) {
    n = FisSablonu(n);
    const HatTarifesi& hat = tarifeler_.hat(tarifeler_.SeciliHat);
    // The title is the line name followed by the group state, for example " (2/5)" for GrupType 2
    // and GrupSiraNo 5.
    FisMetinleri fis{hat.HatAdi.toString() + QString::asprintf(" (%d/%d)", grup_.GrupType, grup_.GrupSiraNo),
                     tarih,
                     plaka,
                     Clock::now(),
                     {},
                     {}};
    // A stop counts when its name has more than blanks; the name itself prints as it is stored.
    for (int i = 1; i <= n; ++i) {
        // Rows past the line's own stop count stay empty: a 3-stop line on template 5 leaves rows
        // 4 and 5 blank.
        const bool dolu = i <= hat.DurakSayisi && !hat.durakAdi(i).trimmed().isEmpty();
        fis.durakAdlari.append(dolu ? hat.durakAdi(i) : QString());
        fis.durakSaatleri.append(dolu ? hat.DurakSaati(hat.AktifSefer, i) : QString());
    }
    return bas(n, fis, onizleme, parent_);
}

bool FisYazici::KopyaGoster(int durakSayisi, const FisMetinleri& fis, QWidget* pencere) {
    return bas(FisSablonu(durakSayisi), fis, true, pencere);
}

bool FisYazici::bas(int n, const FisMetinleri& fis, bool onizleme, QWidget* pencere) {
    Report& rapor = raporlar_[std::size_t(n - 5)];
    // This is set before any box is filled, so every early return leaves this text; yazdir
    // replaces it once the report has been prepared.
    sonCikti_ = QStringLiteral("yazdırılamadı: fiş hazırlanamadı");
    const std::pair<QString, QString> ustVeAlt[] = {
        {QStringLiteral("qrlBaslik"), fis.baslik},
        {QStringLiteral("qrlTarih"), fis.tarih},
        {QStringLiteral("qrlPlaka"), fis.plaka},
        {QStringLiteral("qrlIslemSaati"), QStringLiteral("İşlem Saati : ") +
                                              KisaTarih(fis.islemSaati.date()) + QLatin1Char(' ') +
                                              UzunSaat(fis.islemSaati)},
        {QStringLiteral("qrlVersiyon"), QStringLiteral("ver ") + programVersiyonu_},
    };
    for (const auto& [kutu, metin] : ustVeAlt) {
        if (!rapor.setText(kutu, metin)) {
            Messages::error(kutuYok(n, kutu));
            return false;
        }
    }

    // Each row fills its name (qrlDL), its colon (qrlDN) and its time (qrlDA). A missing box shows
    // a message and skips the rest of that row, and filling then goes on with the next row.
    for (int i = 1; i <= n; ++i) {
        const QString ad = fis.durakAdlari.value(i - 1);
        const bool dolu = !ad.trimmed().isEmpty();
        const QString no = QString::number(i);
        const std::pair<QString, QString> satir[] = {
            {QStringLiteral("qrlDL") + no, dolu ? ad : QString()},
            {QStringLiteral("qrlDN") + no, dolu ? QStringLiteral(":") : QString()},
            {QStringLiteral("qrlDA") + no, dolu ? fis.durakSaatleri.value(i - 1) : QString()},
        };
        for (const auto& [kutu, metin] : satir) {
            if (!rapor.setText(kutu, metin)) {
                Messages::error(QStringLiteral("Hata:") + kutuYok(n, kutu));
                break;
            }
        }
    }

    // When preparing fails, nothing is printed, sonCikti_ keeps "fiş hazırlanamadı" and the call
    // still returns true.
    if (!rapor.prepare()) return true;
    yazdir(rapor, onizleme, pencere);
    return true;
}

void FisYazici::yazdir(const Report& rapor, bool onizleme, QWidget* pencere) {
    sonCikti_ = onizleme ? QStringLiteral("önizleme") : QStringLiteral("yazdırıldı");
    // The test hook takes precedence over both the preview and the printer, while sonCikti_ still
    // reads "önizleme" or "yazdırıldı".
    if (cikis_) {
        cikis_(rapor);
        return;
    }
    if (onizleme) {
        previewReport(rapor, pdfKlasoru_, pencere);
        return;
    }
    // The issuing goes on whatever happens here; the message line says where a ticket went instead.
    const PrintResult sonuc = printReport(rapor, false, pdfKlasoru_, pencere);
    // A Printed outcome keeps "yazdırıldı"; a PDF fallback records its file, and any other outcome
    // records the printer's error.
    if (sonuc.outcome == PrintResult::Outcome::SavedAsPdf)
        sonCikti_ = QStringLiteral("PDF: ") + QDir::toNativeSeparators(sonuc.pdfPath);
    else if (sonuc.outcome != PrintResult::Outcome::Printed)
        sonCikti_ = QStringLiteral("yazdırılamadı: ") + sonuc.error;
    const QString nereye = sonuc.message();
    if (!nereye.isEmpty() && bildir_) bildir_(nereye);
}

void FisYazici::isit() const {
    // Template 10 has the most stop rows, and the sample text carries the Turkish letters so their
    // glyphs are laid out as well.
    Report rapor(FisSablonuYukle(10));
    const QString ornek = QStringLiteral("Çarşı - İstasyon 0123456789 ĞÜŞİÖÇ ğüşıöç");
    for (const char* kutu :
         {"qrlBaslik", "qrlTarih", "qrlPlaka", "qrlIslemSaati", "qrlVersiyon", "qrlDL1", "qrlDN1", "qrlDA1"})
        rapor.setText(QString::fromLatin1(kutu), ornek);
    if (!rapor.prepare()) return;
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    rapor.writePdf(&pdf);
}

BosFisSonucu FisYazici::BosFisYazdir(bool onizleme) {
    HatTarifesi& hat = tarifeler_.hat(tarifeler_.SeciliHat);
    if (!FisYazdir(FisSablonu(hat.DurakSayisi), BosFisGunAdi(Clock::now().date()),
                   QString::fromLatin1(kBosFisPlakasi), onizleme))
        return BosFisSonucu::Durdu;
    // With 4 departures, slot 3 advances to 4 and reports Ilerledi; slot 4 stays where it is and
    // reports SonSefer.
    if (hat.AktifSefer < hat.SeferSayisi) {
        ++hat.AktifSefer;
        return BosFisSonucu::Ilerledi;
    }
    return BosFisSonucu::SonSefer;
}

}  // namespace dolvera
