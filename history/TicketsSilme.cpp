// Cancelling from the history: the current ticket after its own question, or the marked ones in a
// run that "Vazgeç" stops between two rows.
#include "FisKontrol.h"
#include "GunAdlari.h"
#include "Journal.h"
#include "Messages.h"
#include "Tickets.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

using namespace dolvera;

namespace {

// The hourglass for the length of a scope, whichever way it is left.
struct KumSaati {
    KumSaati() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~KumSaati() { QApplication::restoreOverrideCursor(); }
    KumSaati(const KumSaati&) = delete;
    KumSaati& operator=(const KumSaati&) = delete;
};

void bekleyenleriIsle() {
    QCoreApplication::processEvents();
}

}  // namespace

void TfrmTickets::FisiSil() {
    if (listeBos()) return;
    Query& q = liste_.qryTickets();
    const QString anahtar = liste_.gidis();
    const QString soru = q.value(QStringLiteral("Plaka")).toString() + QStringLiteral(" plakalı minibüsün ") +
                         KisaTarih(dtpT1->date()) + QLatin1Char(' ') + anahtar +
                         QStringLiteral(" fişini silmek isterdiğinize emin misiniz?");
    if (!Messages::question(soru)) return;

    KumSaati kumSaati;
    const QString kayitNo = q.value(QStringLiteral("KayitNo")).toString();
    const bool silindi = kontrol_.KayitNoIleFisSil(kayitNo.toLongLong());
    if (silindi) Journal::write(QStringLiteral("İptal: Günlük Fiş Listesi, fiş no ") + kayitNo);
    if (!silindi)
        Messages::warning(QStringLiteral("DİKKAT! Fiş Silinemedi."));
    else if (kontrol_.temizlikHatasi().isEmpty())
        Messages::information(QStringLiteral("Fiş Silindi."));
    else  // the cancellation stands; what stayed with the tracking service is said, not hidden
        Messages::warning(QStringLiteral("Fiş Silindi.") + QStringLiteral("\r\n") +
                          SeferKaldirilamadi(kontrol_.temizlikHatasi()));
    ListeyiYenile();
    liste_.konumla(anahtar);
}

void TfrmTickets::btnFisSilClick() {
    QList<int> satirlar;
    for (const QModelIndex& i : grdListe->selectionModel()->selectedRows()) satirlar << i.row();
    if (satirlar.isEmpty()) {
        if (!listeBos()) FisiSil();
        return;
    }
    std::sort(satirlar.begin(), satirlar.end());  // list order, whatever order they were marked in
    const QString n = QString::number(satirlar.size());
    if (!Messages::question(QStringLiteral("DİKKAT! Seçili ") + n +
                            QStringLiteral(" fişi silmek isterdiğinize emin misiniz?")))
        return;

    // The panel goes, the controls come back and the connection's wait hooks are the main
    // window's again on every way out, an error included.
    Connection& db = liste_.qryTickets().connection();
    struct Bitis {
        TfrmTickets* w;
        Connection& db;
        std::function<void()> bekleme = db.waitingForLock;
        std::function<void()> beklemeBitti = db.waitEnded;
        ~Bitis() {
            db.waitingForLock = bekleme;
            db.waitEnded = beklemeBitti;
            w->pnlSiliniyor->hide();
            w->kilitle(false);
        }
    } bitis{this, db};
    kilitle(true);
    calisiyor_ = true;
    labSayi->setText(QStringLiteral("1 / ") + n);
    labSiliniyor->setText(QStringLiteral("***"));
    btnVazgec->show();
    paneliYerlestir();
    pnlSiliniyor->show();
    pnlSiliniyor->raise();
    pnlSiliniyor->repaint();
    bekleyenleriIsle();

    Query& q = liste_.qryTickets();
    QString gidis;
    // A row that waits for another program's lock says so and keeps the window alive; "Vazgeç", the
    // one control left enabled, ends the wait at once.
    db.waitingForLock = [this, &gidis] {
        labSiliniyor->setText(gidis + QStringLiteral("  Veritabanı bekleniyor..."));
        bekleyenleriIsle();
    };
    db.waitEnded = [this, &gidis] { labSiliniyor->setText(gidis + QStringLiteral("  siliniyor...")); };

    QString anahtar;
    int silinen = 0;
    bool soruldu = false;
    QStringList silinemeyen;
    QStringList seferiKalan;
    for (int k = 1; k <= satirlar.size(); ++k) {
        if (!calisiyor_) continue;
        bekleyenleriIsle();
        q.moveTo(satirlar[k - 1]);
        gidis = liste_.gidis();
        labSayi->setText(QString::number(k) + QStringLiteral(" / ") + n);
        labSiliniyor->setText(gidis + QStringLiteral("  siliniyor..."));
        bekleyenleriIsle();
        anahtar = gidis;
        const qint64 kayitNo = q.value(QStringLiteral("KayitNo")).toLongLong();
        const QString fis = q.value(QStringLiteral("Plaka")).toString() + QLatin1Char(' ') + gidis;
        QString hata;
        if (kayitNo <= 0) {
        } else if (kontrol_.KayitNoIleFisSil(kayitNo, &hata)) {
            ++silinen;
            Journal::write(QStringLiteral("İptal: Günlük Fiş Listesi (seçili fişler), fiş no ") +
                           QString::number(kayitNo));
            if (!kontrol_.temizlikHatasi().isEmpty())
                seferiKalan << fis + QStringLiteral(": ") + kontrol_.temizlikHatasi();
        } else {
            silinemeyen << fis + QStringLiteral(": ") + hata;
            // One question for the run, not one box per row: a lock or a read-only file fails every
            // row alike.
            if (calisiyor_ && !soruldu && k < satirlar.size()) {
                soruldu = true;
                calisiyor_ = Messages::question(
                    QStringLiteral("DİKKAT! ") + fis + QStringLiteral(" fişi silinemedi: ") + hata +
                    QStringLiteral("\r\nKalan %1 fiş için devam edilsin mi?").arg(satirlar.size() - k));
            }
        }
        bekleyenleriIsle();
    }
    db.waitingForLock = bitis.bekleme;
    db.waitEnded = bitis.beklemeBitti;
    labSayi->clear();
    labSiliniyor->setText(QStringLiteral("Liste yenileniyor..."));
    btnVazgec->hide();
    bekleyenleriIsle();
    ListeyiYenile();
    liste_.konumla(anahtar);
    SilmeOzetiniGoster(silinen, silinemeyen, seferiKalan);
}

// How the run ended: how many tickets went, which did not and why, whose trips stayed.
void TfrmTickets::SilmeOzetiniGoster(int silinen, const QStringList& silinemeyen,
                                     const QStringList& seferiKalan) {
    QString metin = QString::number(silinen) + QStringLiteral(" fiş silindi.");
    if (!silinemeyen.isEmpty())
        metin += QStringLiteral("\r\nSilinemeyen %1 fiş:\r\n").arg(silinemeyen.size()) +
                 silinemeyen.join(QStringLiteral("\r\n"));
    if (!seferiKalan.isEmpty())
        metin += QStringLiteral("\r\nSefer kaydı takip servisinden kaldırılamayan %1 fiş:\r\n")
                     .arg(seferiKalan.size()) +
                 seferiKalan.join(QStringLiteral("\r\n"));
    if (silinemeyen.isEmpty() && seferiKalan.isEmpty())
        Messages::information(metin);
    else
        Messages::warning(metin);
}

void TfrmTickets::btnVazgecClick() {
    calisiyor_ = false;
    // A row waiting for a lock stops waiting now, not after the 10 s.
    if (siliniyor_) liste_.qryTickets().connection().stopWaiting();
}

// While the run is in its loop, the list it walks must stay as it is: the filters, the grid and the
// other buttons wait, and the window does not close.
void TfrmTickets::kilitle(bool kilitli) {
    siliniyor_ = kilitli;
    for (QWidget* w : std::initializer_list<QWidget*>{dtpT1, drpPlaka, drpHatlar, grdListe, btnFisSil,
                                                      BitBtn1, btnFisGoster})
        w->setEnabled(!kilitli);
    mitFisGoster->setEnabled(!kilitli);
    mitSil->setEnabled(!kilitli);
}

void TfrmTickets::reject() {
    if (!siliniyor_) QDialog::reject();
}

void TfrmTickets::closeEvent(QCloseEvent* event) {
    if (siliniyor_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
