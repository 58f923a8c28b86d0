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
    if (kontrol_.KayitNoIleFisSil(q.value(QStringLiteral("KayitNo")).toLongLong())) {
        Journal::write(QStringLiteral("İptal: Günlük Fiş Listesi, fiş no ") +
                       q.value(QStringLiteral("KayitNo")).toString());
        Messages::information(QStringLiteral("Fiş Silindi."));
    } else
        Messages::warning(QStringLiteral("DİKKAT! Fiş Silinemedi."));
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

    // The panel goes and the controls come back on every way out, an error included.
    struct Bitis {
        TfrmTickets* w;
        ~Bitis() {
            w->pnlSiliniyor->hide();
            w->kilitle(false);
        }
    } bitis{this};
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
    QString anahtar;
    for (int k = 1; k <= satirlar.size(); ++k) {
        if (!calisiyor_) continue;
        bekleyenleriIsle();
        q.moveTo(satirlar[k - 1]);
        const QString gidis = liste_.gidis();
        labSayi->setText(QString::number(k) + QStringLiteral(" / ") + n);
        labSiliniyor->setText(gidis + QStringLiteral("  siliniyor..."));
        bekleyenleriIsle();
        anahtar = gidis;
        // A row that fails is reported by the cancellation itself and does not stop the run.
        const qint64 kayitNo = q.value(QStringLiteral("KayitNo")).toLongLong();
        if (kayitNo > 0 && kontrol_.KayitNoIleFisSil(kayitNo))
            Journal::write(QStringLiteral("İptal: Günlük Fiş Listesi (seçili fişler), fiş no ") +
                           QString::number(kayitNo));
        bekleyenleriIsle();
    }
    labSayi->clear();
    labSiliniyor->setText(QStringLiteral("Liste yenileniyor..."));
    btnVazgec->hide();
    bekleyenleriIsle();
    ListeyiYenile();
    liste_.konumla(anahtar);
}

void TfrmTickets::btnVazgecClick() {
    calisiyor_ = false;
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
