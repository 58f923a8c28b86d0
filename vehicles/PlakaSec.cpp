/*
 * Shows a touch-sized plate picker: a query lists the firm's vehicles by plate in one large
 * column. Up and down arrow buttons step the current record, and OtomatikTekrar's adim steps call
 * the same handlers. exec reloads the list and places the window before the modal loop; showEvent
 * then applies the frame using the height saved at that point. Once the loop ends, plaka, deviceid
 * and CardID read whatever record is current.
 */
#include "PlakaSec.h"

#include "DeskStatements.h"
#include "EkranBoyu.h"
#include "QueryModel.h"
#include "SeferGezinme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace dolvera;

namespace {

// Width handed to EkranBoyuYerlestir in FormShow.
constexpr int kGenislik = 560;
// Side of the arrow pictures and of their icons; the buttons are 24 pixels taller.
constexpr int kOkBoyu = 72;

// A filled triangle pointing up or down: the move buttons carry a picture only.
QIcon okResmi(bool yukari) {
    QPixmap resim(kOkBoyu, kOkBoyu);
    resim.fill(Qt::transparent);
    QPainter p(&resim);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x40, 0x80));
    const int k = 8;
    // With an 8-pixel margin on the 72-pixel square, the up triangle has its tip at (36, 8) and
    // its base from (8, 64) to (64, 64). The down triangle mirrors it.
    const QPolygon ucgen =
        yukari ? QPolygon({QPoint(kOkBoyu / 2, k), QPoint(kOkBoyu - k, kOkBoyu - k), QPoint(k, kOkBoyu - k)})
               : QPolygon({QPoint(k, k), QPoint(kOkBoyu - k, k), QPoint(kOkBoyu / 2, kOkBoyu - k)});
    p.drawPolygon(ucgen);
    return QIcon(resim);
}

QPushButton* dugme(const char* name, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(kOkBoyu + 24);
    // No button becomes the default when focused.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

QStringList dolvera::plakaSecLines() {
    return {
        QStringLiteral("SELECT Id As deviceid, LicensePlate As plaka, CardID "),
        QStringLiteral("FROM Stock.Device"),
        QStringLiteral("WHERE firmId = :firmano"),
        QString(),
        QStringLiteral("ORDER BY plaka"),
    };
}

TfrmPlakaSec::TfrmPlakaSec(Connection& db, const LocalSettings& settings, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      qryPlaka_(db, QStringLiteral("qryPlaka"), plakaSecLines()),
      tekrar_(new OtomatikTekrar(this)) {
    setObjectName(QStringLiteral("frmPlakaSec"));
    qryPlaka_.beforeOpen = [this](Query& q) {
        q.setParam(QStringLiteral("firmano"), settings_.FirmaNo);
        q.setLine(4, userDeviceCondition(settings_.KullaniciNo));
    };

    btnPrior = dugme("btnPrior", this);
    btnPrior->setIcon(okResmi(true));
    btnNext = dugme("btnNext", this);
    btnNext->setIcon(okResmi(false));
    for (QPushButton* b : {btnPrior, btnNext}) {
        b->setIconSize(QSize(kOkBoyu, kOkBoyu));
        b->setFocusPolicy(Qt::NoFocus);  // the list keeps the focus
    }
    // No text on them: a screen reader still names them.
    btnPrior->setAccessibleName(QStringLiteral("Önceki plaka"));
    btnNext->setAccessibleName(QStringLiteral("Sonraki plaka"));

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* model = new QueryModel(qryPlaka_, {{QStringLiteral("plaka"), QString(), Qt::AlignCenter}}, this);
    DBGrid1->setModel(model);
    model->bind(DBGrid1->selectionModel());
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(64);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont yazi = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    yazi.setStyleHint(QFont::Monospace);
    yazi.setPixelSize(44);
    yazi.setBold(true);
    DBGrid1->setFont(yazi);

    BitBtn1 = dugme("BitBtn1", this);
    BitBtn1->setText(QStringLiteral("Vazgeç"));
    btnOK = dugme("btnOK", this);
    btnOK->setText(QStringLiteral("SEÇ"));
    for (QPushButton* b : {BitBtn1, btnOK}) {
        QFont f = b->font();
        f.setPixelSize(28);
        f.setBold(true);
        b->setFont(f);
    }

    auto* ust = new QHBoxLayout;
    ust->addWidget(btnPrior);
    ust->addWidget(btnNext);
    auto* alt = new QHBoxLayout;
    alt->addWidget(BitBtn1);
    alt->addWidget(btnOK);
    auto* dikey = new QVBoxLayout(this);
    dikey->addLayout(ust);
    dikey->addWidget(DBGrid1, 1);
    dikey->addLayout(alt);

    connect(btnNext, &QPushButton::clicked, this, &TfrmPlakaSec::btnNextClick);
    connect(btnPrior, &QPushButton::clicked, this, &TfrmPlakaSec::btnPriorClick);
    TekrarDugmesiBagla(btnNext, tekrar_, OtomatikTekrar::Ileri);
    TekrarDugmesiBagla(btnPrior, tekrar_, OtomatikTekrar::Geri);
    // Repeat steps go through the same bounded handlers as a click, so holding cannot step past
    // either end.
    connect(tekrar_, &OtomatikTekrar::adim, this, [this](int yon) {
        if (yon == OtomatikTekrar::Ileri)
            btnNextClick();
        else
            btnPriorClick();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects too
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmPlakaSec::~TfrmPlakaSec() = default;

// FormShow runs first, so the list is fresh and the size is set before the modal loop starts.
int TfrmPlakaSec::exec() {
    FormShow();
    return QDialog::exec();
}

void TfrmPlakaSec::FormShow() {
    // Close then open forces a reread even when the query is still open from an earlier exec.
    qryPlaka_.close();
    qryPlaka_.open();
    // With 34 vehicles the title reads "Plaka Seç [ 34 ]".
    setWindowTitle(QStringLiteral("Plaka Seç [ ") + QString::number(qryPlaka_.recordCount()) +
                   QStringLiteral(" ]"));
    // The height returned here is kept for showEvent, which runs once the window is shown inside
    // QDialog::exec.
    yukseklik_ = EkranBoyuYerlestir(this, kGenislik);
    DBGrid1->setFocus();
}

void TfrmPlakaSec::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    EkranBoyuCerceve(this, yukseklik_);  // the list gives up the frame's height
}

void TfrmPlakaSec::btnNextClick() {
    // Stops on the last row: with 5 rows and recNo 4, nothing moves.
    if (qryPlaka_.recNo() < qryPlaka_.recordCount() - 1) qryPlaka_.next();
}

void TfrmPlakaSec::btnPriorClick() {
    // Stops on the first row, and also when there is no current record (negative recNo).
    if (qryPlaka_.recNo() > 0) qryPlaka_.prior();
}

// Empty when there is no current record or the column is missing, so the accessors never read
// outside the rows.
QString TfrmPlakaSec::sutun(const QString& ad) const {
    const int c = qryPlaka_.columnIndex(ad);
    return qryPlaka_.recNo() < 0 || c < 0 ? QString() : qryPlaka_.value(qryPlaka_.recNo(), c).toString();
}

QString TfrmPlakaSec::plaka() const {
    return sutun(QStringLiteral("plaka"));
}

// Returns -1 when there is no current record, because the empty text fails toLongLong.
qint64 TfrmPlakaSec::deviceid() const {
    bool ok = false;
    const qint64 id = sutun(QStringLiteral("deviceid")).toLongLong(&ok);
    return ok ? id : -1;
}

QString TfrmPlakaSec::CardID() const {
    return sutun(QStringLiteral("CardID"));
}
