/*
 * Builds the tombala printout. The template is loaded from an embedded resource, the order query's
 * rows become number and plate pairs, and they go into a report together with the line name and
 * the long-form date. Each failure comes back as text for the caller to show, and an empty string
 * means the report is ready.
 */
#include "TombalaCiktisi.h"

#include "GunAdlari.h"
#include "Query.h"

#include <QHash>

// The template is a resource of a static library: it has to be registered before the first use.
static void sablonKaynaginiKaydet() {
    // A static local's initializer runs once, so the resource is registered on the first call
    // only.
    static const bool kayitli = [] {
        Q_INIT_RESOURCE(tombala_sablonu);
        return true;
    }();
    (void)kayitli;
}

namespace dolvera {

ReportTemplate TombalaSablonu(QString* hata) {
    sablonKaynaginiKaydet();
    ReportTemplate sablon = ReportTemplate::load(QStringLiteral(":/tombala/frxReport1.json"), hata);
    // The loader's text gets a prefix that names the tombala template.
    if (hata && !hata->isEmpty()) *hata = QStringLiteral("Tombala şablonu okunamadı: ") + *hata;
    return sablon;
}

QList<TombalaSirasi> TombalaSiralari(const Query& qryTDetay) {
    QList<TombalaSirasi> siralar;
    const int siraNo = qryTDetay.columnIndex(QStringLiteral("SiraNo"));
    const int plaka = qryTDetay.columnIndex(QStringLiteral("Plaka"));
    // If either column is missing, the list is empty and the printout has no rows.
    if (siraNo < 0 || plaka < 0) return siralar;
    for (int i = 0; i < qryTDetay.recordCount(); ++i)
        siralar.append({qryTDetay.value(i, siraNo).toInt(), qryTDetay.value(i, plaka).toString()});
    return siralar;
}

QString TombalaRaporuHazirla(Report& rapor, const QString& hatAdi, const QDate& tarih,
                             const QList<TombalaSirasi>& siralar) {
    const QString sablon = rapor.reportTemplate().name;
    // The first missing title box stops the work, with a message that names the template and the
    // box.
    for (const auto& [kutu, metin] : {std::pair{QStringLiteral("qrlDurakAdi"), hatAdi},
                                      std::pair{QStringLiteral("qrlTarih"), UzunTarih(tarih)}}) {
        if (!rapor.setText(kutu, metin))
            return QStringLiteral("%1 şablonunda %2 kutusu yok").arg(sablon, kutu);
    }
    QList<QHash<QString, QString>> satirlar;
    satirlar.reserve(siralar.size());
    for (const TombalaSirasi& s : siralar)
        satirlar.append(
            {{QStringLiteral("Memo1"), QString::number(s.SiraNo)}, {QStringLiteral("Memo3"), s.Plaka}});
    // Each row fills Memo1 with the order number and Memo3 with the plate.
    if (!rapor.setRows(satirlar))
        return QStringLiteral("%1 şablonunun satırında Memo1 ya da Memo3 kutusu yok").arg(sablon);
    if (!rapor.prepare()) return QStringLiteral("Tombala listesi hazırlanamadı: ") + rapor.errorString();
    return QString();
}

}  // namespace dolvera
