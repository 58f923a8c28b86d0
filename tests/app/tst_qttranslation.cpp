// Qt's own texts in Turkish: the desk's Yes/No questions say Evet/Hayır once Qt's translation is
// loaded, and a machine without the file still gets a working desk.
#include "AnaSayfa.h"
#include "DeskApplication.h"
#include "Messages.h"
#include "support/DeskFixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace dolvera;

namespace {

// Asks a real Yes/No question and answers No; the texts of its Yes and No buttons.
QStringList yesNoTexts() {
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        for (auto which : {QMessageBox::Yes, QMessageBox::No})
            if (QAbstractButton* b = box->button(which)) texts << b->text().remove(QLatin1Char('&'));
        box->button(QMessageBox::No)->click();
    });
    const bool yes = Messages::question(QStringLiteral("Fiş kaydedilsin mi?"));
    if (yes) texts << QStringLiteral("<answered Yes>");
    return texts;
}

}  // namespace

class TestQtTranslation : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        qputenv("DOLVERA_PROVISIONING_HOST",
                QByteArray("127.0.0.1:") + QByteArray::number(fixture::closedPort()));
    }

    // Runs first: nothing is translated yet.
    void withoutTheFileTheDeskStillStarts() {
        QTemporaryDir empty;
        QVERIFY(!DeskApplication::loadQtTranslation(empty.path()));
        QCOMPARE(yesNoTexts(), (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));

        QTemporaryDir dir;
        QCOMPARE(fixture::writeStartingDesk(dir.path()), QString());
        MessageRecorder messages;
        TFrm_main w(dir.path(), {});
        QSignalSpy started(&w, &TFrm_main::startupFinished);
        w.show();
        QVERIFY(started.wait(30000));
        QVERIFY2(started.first().first().toBool(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
        w.close();
    }

    void questionsSayEvetHayir() {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        QVERIFY2(QFile::exists(QDir(folder).filePath(QStringLiteral("qtbase_tr.qm"))),
                 "Qt's Turkish translation is missing (make deps installs qt6-translations-l10n)");
        QVERIFY(DeskApplication::loadQtTranslation());
        QCOMPARE(yesNoTexts(), (QStringList{QStringLiteral("Evet"), QStringLiteral("Hayır")}));
    }
};

QTEST_MAIN(TestQtTranslation)
#include "tst_qttranslation.moc"
