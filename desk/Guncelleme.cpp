#include "Guncelleme.h"

#include "Messages.h"
#include "Shell.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace dolvera {

namespace {

bool dottedNumbers(const QString& version) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return pattern.match(version).hasMatch();
}

// A part without its leading zeros; compared by length first, so no part is too long for a number.
QString digits(const QStringList& parts, qsizetype i) {
    if (i >= parts.size()) return QString();
    const QString& part = parts[i];
    qsizetype zeros = 0;
    while (zeros < part.size() && part[zeros] == QLatin1Char('0')) ++zeros;
    return part.mid(zeros);
}

int compareDotted(const QString& a, const QString& b) {
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const QString x = digits(pa, i);
        const QString y = digits(pb, i);
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        if (const int c = QString::compare(x, y); c != 0) return c;
    }
    return 0;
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

bool YeniVersiyonVar(const QString& mevcut, const QString& guncel) {
    if (guncel.isEmpty()) return false;
    if (dottedNumbers(mevcut) && dottedNumbers(guncel)) return compareDotted(mevcut, guncel) < 0;
    return QString::compare(mevcut, guncel) < 0;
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
    auto* kutu = new QVBoxLayout(this);
    kutu->addWidget(Label1);
    kutu->addWidget(ProgressBar1);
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

Guncelleme::Guncelleme(Connection& db, QString programDir, GuncellemePaneli& pnlUpdate, FtpEndpoint sunucu)
    : programDir_(std::move(programDir)),
      pnlUpdate_(pnlUpdate),
      sunucu_(std::move(sunucu)),
      qryVersiyon_(db, QStringLiteral("qryVersiyon"), qryVersiyonLines()) {}

void Guncelleme::YeniVersiyonKontrol(const QString& mevcut) {
    qryVersiyon_.close();
    qryVersiyon_.open();
    const QString guncel =
        qryVersiyon_.isEmpty() ? QString() : qryVersiyon_.value(QStringLiteral("TamselVersiyon")).toString();
    if (!YeniVersiyonVar(mevcut, guncel)) return;
    // No: the question comes again at the next start.
    if (Messages::question(GuncellemeSorusu(mevcut, guncel))) YeniVersiyonYukle();
}

void Guncelleme::YeniVersiyonYukle() {
    pnlUpdate_.show();
    DosyaIndir(QString::fromLatin1(kGuncellemeDosyasi));
    // Also after a failed download: a copy left by an earlier update is started then.
    Shell::open(QDir(programDir_).filePath(QString::fromLatin1(kGuncellemeDosyasi)));
    if (kapat) kapat();
    pnlUpdate_.hide();
}

void Guncelleme::DosyaIndir(const QString& dosyaAdi) {
    FtpClient ftp(sunucu_);
    ftp.onWorkBegin = [this](qint64 beklenen) { pnlUpdate_.IdFTP1WorkBegin(beklenen); };
    ftp.onWork = [this](qint64 alinan) { pnlUpdate_.IdFTP1Work(alinan); };
    const FtpClient::Result r = ftp.get(dosyaAdi, QDir(programDir_).filePath(dosyaAdi));
    if (!r.ok) Messages::error(QStringLiteral("HATA Oluştu: ") + r.error);
}

}  // namespace dolvera
