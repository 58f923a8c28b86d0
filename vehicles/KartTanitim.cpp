/*
 * Runs the card registration dialog. A query lists the firm's vehicles in a grid, a Comm link
 * delivers reader chunks to CommReceiveData, and btnKaydetClick writes an id to the current
 * vehicle. A read chunk is shown raw in Edit2 and decoded into Edit1, then looked up in the loaded
 * list. Saving takes Edit1, so a tap followed by Kaydet stores what was read, and a typed id works
 * without a reader. The link is configured and opened after the list opens, and closed both in
 * done and in the destructor.
 */
#include "KartTanitim.h"

#include "Comm.h"
#include "Journal.h"
#include "Messages.h"
#include "QueryModel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace dolvera;

namespace {

// Red and bold, with the size in pixels so the height does not follow the system font's point
// size.
QLabel* kirmiziEtiket(const char* name, const QString& text, int px, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
    return l;
}

}  // namespace

QStringList dolvera::kartTanitmaLines() {
    return {
        QStringLiteral("SELECT Id As deviceid, LicensePlate As plaka, CardID "),
        QStringLiteral("FROM Stock.Device"),
        QStringLiteral("WHERE firmId = :FirmaNo"),
    };
}

// Keyed on Id, which the list query returns as deviceid.
QStringList dolvera::kartKaydetLines() {
    return {
        QStringLiteral("UPDATE Stock.Device"),
        QStringLiteral("SET CardID = :CardID"),
        QStringLiteral("WHERE Id = :deviceid"),
    };
}

TfrmKartTanitma::TfrmKartTanitma(Connection& db, const LocalSettings& settings, const QString& programDir,
                                 QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      qryPlaka_(db, QStringLiteral("qryPlaka"), kartTanitmaLines()),
      Comm_(new Comm(this)) {
    setObjectName(QStringLiteral("frmKartTanitma"));
    setWindowTitle(QStringLiteral("Minibüs Kart Tanıtma"));
    // Set on every open, including the reopen after a save, so the list always uses the dialog's
    // firm number.
    qryPlaka_.beforeOpen = [this](Query& q) { q.setParam(QStringLiteral("FirmaNo"), settings_.FirmaNo); };

    Label1 = kirmiziEtiket("Label1", QStringLiteral("Kartınızı Okutunuz"), 28, this);
    Edit2 = new QLineEdit(QStringLiteral("Edit2"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setFixedWidth(120);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    QFont sabit = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    sabit.setStyleHint(QFont::Monospace);
    sabit.setPixelSize(28);
    Edit1->setFont(sabit);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows these three columns in this order; the widths below (70, 120 and 220 pixels)
    // assume it.
    auto* model = new QueryModel(qryPlaka_,
                                 {{QStringLiteral("deviceid"), QString()},
                                  {QStringLiteral("plaka"), QString()},
                                  {QStringLiteral("CardID"), QString()}},
                                 this);
    DBGrid1->setModel(model);
    model->bind(DBGrid1->selectionModel());
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->setColumnWidth(0, 70);
    DBGrid1->setColumnWidth(1, 120);
    DBGrid1->setColumnWidth(2, 220);

    Label3 = kirmiziEtiket("Label3", QStringLiteral("***"), 22, this);
    Label3->setMinimumHeight(60);
    btnKaydet = new QPushButton(QStringLiteral("&Kaydet"), this);
    btnKaydet->setObjectName(QStringLiteral("btnKaydet"));
    btnKaydet->setAutoDefault(false);  // Enter in the card field must not store
    btnKaydet->setMinimumHeight(40);
    connect(btnKaydet, &QPushButton::clicked, this, &TfrmKartTanitma::btnKaydetClick);

    auto* ust = new QHBoxLayout;
    ust->addWidget(Label1);
    ust->addWidget(Edit2, 0, Qt::AlignBottom);
    ust->addStretch(1);
    auto* kutu = new QVBoxLayout(this);
    kutu->addLayout(ust);
    kutu->addWidget(Edit1);
    kutu->addWidget(DBGrid1, 1);
    kutu->addWidget(Label3);
    kutu->addWidget(btnKaydet);
    resize(500, 600);

    // Connected before FormCreate opens the reader, so a chunk arriving right after the open
    // reaches the handler.
    connect(Comm_, &Comm::receiveData, this, &TfrmKartTanitma::CommReceiveData);
    FormCreate(programDir);
}

// Also closes the link when the dialog is destroyed without passing through done.
TfrmKartTanitma::~TfrmKartTanitma() {
    Comm_->close();
}

void TfrmKartTanitma::FormCreate(const QString& programDir) {
    // The list opens first, so a database error thrown here leaves the constructor before the
    // reader is touched.
    qryPlaka_.open();
    Comm_->configure(settings_.Com, settings_.Baud, settings_.readerPort, programDir);
    // A reader that does not open is not reported: a card id can still be typed.
    Comm_->open();
}

void TfrmKartTanitma::done(int result) {
    // Closing here frees the reader as soon as the window closes, not only when the object is
    // deleted.
    Comm_->close();
    QDialog::done(result);
}

void TfrmKartTanitma::CommReceiveData(const QByteArray& chunk) {
    // Edit2 gets the raw bytes, so a chunk that decodes to nothing still shows what came in.
    const QString kart = KartKimligiCoz(chunk);
    Edit2->setText(QString::fromLatin1(chunk));
    Edit1->setText(kart);
    // A closed list is reopened so the lookup never runs over no rows.
    if (!qryPlaka_.isOpen()) qryPlaka_.open();
    // The match ignores case, so an id stored in lower case still matches. On a match, the plate
    // read next is the found vehicle's, the record locate moved to.
    if (!kart.isEmpty() && qryPlaka_.locate(QStringLiteral("CardID"), kart, Query::CaseInsensitive)) {
        Label3->setText(QStringLiteral("Kart geçerli. [") +
                        qryPlaka_.value(QStringLiteral("plaka")).toString() + QStringLiteral("]"));
        return;
    }
    // An empty id also lands here and shows the warning under a blank first line.
    Label3->setText(kart + QStringLiteral("\r\n") + QStringLiteral("DİKKAT! Kart geçerli değil."));
}

// Scans every loaded row except the current one, ignoring case. With AB12 on rows 0 and 3 and row
// 3 current, it returns row 0's plate.
QStringList TfrmKartTanitma::kartinDigerAraclari(const QString& kart) const {
    QStringList plakalar;
    const int kartSutunu = qryPlaka_.columnIndex(QStringLiteral("CardID"));
    const int plakaSutunu = qryPlaka_.columnIndex(QStringLiteral("plaka"));
    for (int r = 0; r < qryPlaka_.recordCount(); ++r)
        if (r != qryPlaka_.recNo() &&
            qryPlaka_.value(r, kartSutunu).toString().compare(kart, Qt::CaseInsensitive) == 0)
            plakalar << qryPlaka_.value(r, plakaSutunu).toString();
    return plakalar;
}

void TfrmKartTanitma::btnKaydetClick() {
    // Blanks around a typed id would keep the card from ever matching.
    const QString kart = Edit1->text().trimmed();
    // A negative recNo means no vehicle is picked; both cases return without a message.
    if (kart.isEmpty() || qryPlaka_.recNo() < 0) return;
    // The length is checked on the trimmed text: 21 characters are refused and 20 pass.
    if (kart.size() > kKartKimligiUzunlugu) {
        Messages::warning(
            QStringLiteral("DİKKAT! Kart numarası en fazla %1 karakter olabilir; yazılan numara %2 "
                           "karakter. Kart kaydedilmedi.")
                .arg(kKartKimligiUzunlugu)
                .arg(kart.size()));
        return;
    }
    const QString plaka = qryPlaka_.value(QStringLiteral("plaka")).toString();
    QString soru = plaka + QStringLiteral(" plakalı araca ") + QLatin1Char('"') + kart + QLatin1Char('"') +
                   QStringLiteral(" nolu kartı işlemek istediğinize emin misiniz?");
    // One card on two vehicles is allowed, but the desk then always finds the plate that sorts first.
    const QStringList digerleri = kartinDigerAraclari(kart);
    // The wording switches between singular and plural by the number of other plates.
    if (!digerleri.isEmpty())
        soru += QStringLiteral("\r\n\r\nDİKKAT! Bu kart ") + digerleri.join(QStringLiteral(", ")) +
                (digerleri.size() == 1 ? QStringLiteral(" plakalı araçta")
                                       : QStringLiteral(" plakalı araçlarda")) +
                QStringLiteral(
                    " da kayıtlı. Kart okutulduğunda bu araçlardan plakası sıralamada önce gelen "
                    "seçilir.");
    // Answering no leaves the database untouched.
    if (!Messages::question(soru)) return;

    // Read before the reopen below; the same value then finds the vehicle again.
    const QVariant deviceid = qryPlaka_.value(QStringLiteral("deviceid"));
    // A separate statement on the list's connection, so qryPlaka_'s rows stay as they are until
    // the reopen.
    Query kaydet(qryPlaka_.connection(), QStringLiteral("qryKartKaydet"), kartKaydetLines());
    kaydet.setParam(QStringLiteral("CardID"), kart);
    kaydet.setParam(QStringLiteral("deviceid"), deviceid);
    kaydet.exec();
    // Written only after exec returns, so a thrown database error leaves no journal line.
    Journal::write(QStringLiteral("Kart tanıtma: ") + kart + QStringLiteral(" -> ") + plaka);
    // The list read again shows the stored card, on the same vehicle.
    qryPlaka_.open();
    qryPlaka_.locate(QStringLiteral("deviceid"), deviceid.toLongLong());
}
