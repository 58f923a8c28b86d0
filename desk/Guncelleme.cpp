#include "Guncelleme.h"

#include "Journal.h"
#include "Messages.h"
#include "Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace dolvera {

namespace {

// The dotted numbers a version begins with ("2.1.9.0" of "2.1.9.0b"); empty when it does not.
QStringList leadingNumbers(const QString& version, QString* rest) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]+)*"));
    const QRegularExpressionMatch m = pattern.match(version);
    if (!m.hasMatch()) return {};
    *rest = version.mid(m.capturedLength());
    return m.captured().split(QLatin1Char('.'));
}

// A part without its leading zeros; compared by length first, so no part is too long for a number.
QString digits(const QStringList& parts, qsizetype i) {
    if (i >= parts.size()) return QString();
    const QString& part = parts[i];
    qsizetype zeros = 0;
    while (zeros < part.size() && part[zeros] == QLatin1Char('0')) ++zeros;
    return part.mid(zeros);
}

int compareDotted(const QStringList& pa, const QStringList& pb) {
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const QString x = digits(pa, i);
        const QString y = digits(pb, i);
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        if (const int c = QString::compare(x, y); c != 0) return c;
    }
    return 0;
}

// While the download runs the window takes no input but that of one button: the desk must not issue
// tickets, or close, under a download that is about to end it. Other windows (a message box a timer
// opens meanwhile) take their input as always, or nobody could close them.
class GirdiKilidi : public QObject {
  public:
    explicit GirdiKilidi(QWidget* serbest) : serbest_(serbest), pencere_(serbest->window()) {
        QCoreApplication::instance()->installEventFilter(this);
        serbest_->setFocus();
    }
    ~GirdiKilidi() override { QCoreApplication::instance()->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* hedef, QEvent* e) override {
        if (hedef == serbest_) return false;
        switch (e->type()) {
            case QEvent::Shortcut:  // delivered to actions and shortcuts, not to widgets
                return kilitli(hedef);
            case QEvent::Close:
                if (!hedef->isWidgetType() || !kilitli(hedef)) return false;
                e->ignore();  // a close event is accepted unless ignored
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
            case QEvent::DragEnter:
            case QEvent::Drop:
                // Windows pass them on to their widgets, where they are stopped.
                return hedef->isWidgetType() && kilitli(hedef);
            default:
                return false;
        }
    }

  private:
    // Whether the object belongs to the locked window: itself a widget of it, or an action or
    // shortcut whose nearest widget is.
    bool kilitli(QObject* o) const {
        while (o && !o->isWidgetType()) o = o->parent();
        return o && static_cast<QWidget*>(o)->window() == pencere_;
    }

    QWidget* serbest_;
    QWidget* pencere_;
};

// The checksum file first: when the server has one, the file must match it.
FtpClient::Result fetchChecked(FtpClient& ftp, const QString& dosyaAdi, const QString& hedef) {
    const QString saglamaAdi = dosyaAdi + QStringLiteral(".sha256");
    QByteArray metin;
    FtpClient::Result r = ftp.read(saglamaAdi, &metin);
    if (!r.ok && !r.missing) return r;
    QByteArray beklenen;
    if (r.ok) {
        beklenen = SaglamaToplami(metin, dosyaAdi);
        if (beklenen.isEmpty()) {
            r.ok = false;
            r.error = QStringLiteral("Sağlama dosyası anlaşılamadı: ") + saglamaAdi;
            return r;
        }
    }
    return ftp.get(dosyaAdi, hedef, beklenen);
}

}  // namespace

FtpEndpoint guncellemeSunucusu() {
    FtpEndpoint e{QString::fromLatin1(kDefaultUpdateHost), kDefaultUpdatePort,
                  QString::fromLatin1(kDefaultUpdateUser), QString::fromLatin1(kDefaultUpdatePassword)};
    if (const QString host = qEnvironmentVariable("DOLVERA_UPDATE_HOST"); !host.isEmpty()) {
        e.host = host;
        const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const int port = colon > 0 ? host.mid(colon + 1).toInt(&ok) : 0;
        if (ok && port > 0 && port < 65536) {
            e.host = host.left(colon);
            e.port = port;
        }
    }
    if (qEnvironmentVariableIsSet("DOLVERA_UPDATE_USER"))
        e.user = qEnvironmentVariable("DOLVERA_UPDATE_USER");
    if (qEnvironmentVariableIsSet("DOLVERA_UPDATE_PASSWORD"))
        e.password = qEnvironmentVariable("DOLVERA_UPDATE_PASSWORD");
    return e;
}

bool YeniVersiyonVar(const QString& mevcutHam, const QString& guncelHam) {
    const QString mevcut = mevcutHam.trimmed();
    const QString guncel = guncelHam.trimmed();
    if (guncel.isEmpty()) return false;
    QString mevcutKalan;
    QString guncelKalan;
    const QStringList a = leadingNumbers(mevcut, &mevcutKalan);
    const QStringList b = leadingNumbers(guncel, &guncelKalan);
    if (a.isEmpty() || b.isEmpty()) return QString::compare(mevcut, guncel) < 0;
    if (const int c = compareDotted(a, b); c != 0) return c < 0;
    return QString::compare(mevcutKalan, guncelKalan) < 0;
}

QString GuncellemeSorusu(const QString& mevcut, const QString& guncel) {
    return QStringLiteral("DİKKAT! VESMO DOLVERA Programın yeni versiyonu var.") + QStringLiteral("\r\n") +
           QStringLiteral("(  Mevcut: ") + mevcut + QStringLiteral("   Güncel: ") + guncel +
           QStringLiteral("  )") + QStringLiteral("\r\n") +
           QStringLiteral("   Şimdi yüklemek ister misiniz?");
}

QStringList qryVersiyonLines() {
    return {QStringLiteral("SELECT * FROM dbo.krv_tamsel_DUAL")};
}

QByteArray SaglamaToplami(const QByteArray& metin, const QString& dosyaAdi) {
    static const QRegularExpression satir(QStringLiteral("^([0-9A-Fa-f]{64})(?:\\s+\\*?(.*))?$"));
    QByteArray yalniz;  // a line of the bare checksum
    for (const QByteArray& ham : metin.split('\n')) {
        QString s = QString::fromUtf8(ham).trimmed();
        if (s.startsWith(QChar(0xFEFF))) s = s.mid(1).trimmed();
        const QRegularExpressionMatch m = satir.match(s);
        if (!m.hasMatch()) continue;
        const QByteArray toplam = m.captured(1).toLatin1().toLower();
        const QString ad = m.captured(2).trimmed();
        if (ad.isEmpty()) {
            if (yalniz.isEmpty()) yalniz = toplam;
        } else if (QString::compare(ad.section(QLatin1Char('/'), -1), dosyaAdi, Qt::CaseInsensitive) == 0) {
            return toplam;  // the updater's name is matched as Windows matches file names
        }
    }
    return yalniz;
}

GuncellemePaneli::GuncellemePaneli(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("pnlUpdate"));
    setFrameShape(QFrame::StyledPanel);
    Label1 = new QLabel(QStringLiteral("Yeni Program yüklenecek..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setPixelSize(20);
    f.setBold(true);
    Label1->setFont(f);
    Label1->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, kAralik);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);  // Label1 says how far it is
    btnVazgec = new QPushButton(QStringLiteral("Vazgeç"), this);
    btnVazgec->setObjectName(QStringLiteral("btnVazgec"));
    auto* kutu = new QVBoxLayout(this);
    kutu->addWidget(Label1);
    kutu->addWidget(ProgressBar1);
    kutu->addWidget(btnVazgec, 0, Qt::AlignHCenter);
    hide();
}

void GuncellemePaneli::IdFTP1WorkBegin(qint64) {
    ProgressBar1->setRange(0, kAralik);
    ProgressBar1->setValue(0);
}

void GuncellemePaneli::IdFTP1Work(qint64 alinan) {
    // The bar stops at the end of its range; the label follows the bar, not the file.
    const int konum = int(std::clamp<qint64>(alinan, ProgressBar1->minimum(), ProgressBar1->maximum()));
    const int aralik = std::max(1, ProgressBar1->maximum());
    const QString yuzde = QString::number(qint64(konum) * 100 / aralik) + QLatin1Char('%');
    if (ProgressBar1->value() == konum && Label1->text() == yuzde) return;
    ProgressBar1->setValue(konum);
    Label1->setText(yuzde);
    repaint();
}

Guncelleme::Guncelleme(Connection& db, QString programDir, GuncellemePaneli& pnlUpdate, FtpEndpoint sunucu,
                       FtpLimits sinirlar)
    : programDir_(std::move(programDir)),
      pnlUpdate_(pnlUpdate),
      sunucu_(std::move(sunucu)),
      sinirlar_(sinirlar),
      qryVersiyon_(db, QStringLiteral("qryVersiyon"), qryVersiyonLines()) {
    vazgec_ = QObject::connect(pnlUpdate_.btnVazgec, &QPushButton::clicked, [this] { btnVazgecClick(); });
}

Guncelleme::~Guncelleme() {
    QObject::disconnect(vazgec_);
}

void Guncelleme::YeniVersiyonKontrol(const QString& mevcut) {
    qryVersiyon_.close();
    qryVersiyon_.open();
    const QString guncel =
        qryVersiyon_.isEmpty() ? QString() : qryVersiyon_.value(QStringLiteral("TamselVersiyon")).toString();
    if (!YeniVersiyonVar(mevcut, guncel)) return;
    // No: the question comes again at the next start.
    if (Messages::question(GuncellemeSorusu(mevcut, guncel.trimmed()))) YeniVersiyonYukle();
}

void Guncelleme::YeniVersiyonYukle() {
    pnlUpdate_.show();
    if (DosyaIndir(QString::fromLatin1(kGuncellemeDosyasi)) == Indirme::Vazgecildi) {
        pnlUpdate_.hide();
        Messages::information(QStringLiteral("Güncelleme iptal edildi."));
        return;
    }
    // Also after a failed download: a copy left by an earlier update is started then.
    Shell::open(QDir(programDir_).filePath(QString::fromLatin1(kGuncellemeDosyasi)));
    if (kapat) kapat();
    pnlUpdate_.hide();
}

Guncelleme::Indirme Guncelleme::DosyaIndir(const QString& dosyaAdi) {
    FtpClient ftp(sunucu_, sinirlar_);
    ftp.onWorkBegin = [this](qint64 beklenen) { pnlUpdate_.IdFTP1WorkBegin(beklenen); };
    ftp.onWork = [this](qint64 alinan) { pnlUpdate_.IdFTP1Work(alinan); };
    FtpClient::Result r;
    {
        GirdiKilidi kilit(pnlUpdate_.btnVazgec);
        indiren_ = &ftp;
        r = fetchChecked(ftp, dosyaAdi, QDir(programDir_).filePath(dosyaAdi));
        indiren_ = nullptr;
    }
    if (r.cancelled) return Indirme::Vazgecildi;
    if (r.ok) {
        // The offer, a failure and a cancellation are journaled with their messages.
        Journal::write(QStringLiteral("Güncelleme: %1 indirildi").arg(dosyaAdi));
        return Indirme::Tamam;
    }
    Messages::error(QStringLiteral("HATA Oluştu: ") + r.error);
    return Indirme::Hata;
}

void Guncelleme::btnVazgecClick() {
    if (indiren_) indiren_->cancel();
}

}  // namespace dolvera
