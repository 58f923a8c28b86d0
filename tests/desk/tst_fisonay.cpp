// The "Fiş Onay" question of the plate path: its fixed layout and texts, the focus on "EVET" and the
// answers it gives.
#include "FisOnay.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

// Checks the confirmation dialog twice over: its fixed layout one widget per data row, and each
// way of answering it with the result that exec() returns.
class TestFisOnay : public QObject {
    Q_OBJECT
  private slots:
    // Gives one row per child widget, looked up by object name. A px of 0 skips the font check
    // and, for labels, the text check.
    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("px");  // Tahoma; 0: no text of its own
        QTest::newRow("Bevel1") << "Bevel1" << QRect(15, 15, 382, 146) << QString() << 0;
        QTest::newRow("Image1") << "Image1" << QRect(40, 38, 70, 70) << QString() << 0;
        // The expected text equals the plate that layout() passes to setPlaka, so the label shows
        // the plate unchanged.
        QTest::newRow("labPlaka") << "labPlaka" << QRect(164, 38, 185, 42) << "34 ABC 12" << 32;
        // The text starts with a space, so it reads on from the plate label above it.
        QTest::newRow("Label1") << "Label1" << QRect(140, 84, 241, 52)
                                << " plakalı araca fiş vermek istediğinize emin misiniz?" << 21;
        QTest::newRow("btnCancel") << "btnCancel" << QRect(72, 181, 125, 50) << "HAYIR" << 16;
        QTest::newRow("btnOK") << "btnOK" << QRect(217, 181, 125, 50) << "EVET" << 16;
    }
    void layout() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(QString, text);
        QFETCH(int, px);
        TdlgFisOnay d;
        d.setPlaka(QStringLiteral("34 ABC 12"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Fiş Onay"));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(d.minimumSize(), QSize(412, 261));
        QCOMPARE(d.maximumSize(), QSize(412, 261));
        auto* w = d.findChild<QWidget*>(name);
        QVERIFY(w);
        QCOMPARE(w->geometry(), rect);
        // Label text is compared only on rows with a pixel size, so Bevel1 and Image1 are never
        // text-checked even if they are labels.
        if (auto* l = qobject_cast<QLabel*>(w); l && px) QCOMPARE(l->text(), text);
        if (auto* b = qobject_cast<QPushButton*>(w)) QCOMPARE(b->text(), text);
        if (px) {
            QCOMPARE(w->font().family(), QStringLiteral("Tahoma"));
            QCOMPARE(w->font().pixelSize(), px);
        }
        // The static_cast is sound only because the row name pins the widget down as a QLabel.
        if (name == QLatin1String("Label1")) QVERIFY(static_cast<QLabel*>(w)->wordWrap());
        if (name == QLatin1String("Image1")) QVERIFY(!static_cast<QLabel*>(w)->pixmap().isNull());
    }

    // Opened: centred on the screen, "EVET" focused; each way out and its result.
    void answers_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("EVET clicked") << "btnOK" << int(QDialog::Accepted);
        QTest::newRow("HAYIR clicked") << "btnCancel" << int(QDialog::Rejected);
        QTest::newRow("Enter on the focus") << "Return" << int(QDialog::Accepted);
        QTest::newRow("Escape") << "Escape" << int(QDialog::Rejected);
        QTest::newRow("window closed") << "close" << int(QDialog::Rejected);
    }
    // The action runs from a zero-delay timer, which fires only once exec() has started its event
    // loop, so the dialog is shown and modal when the action happens.
    void answers() {
        QFETCH(QString, action);
        QFETCH(int, result);
        TdlgFisOnay d;
        QString odak;
        QPoint merkez;
        QTimer::singleShot(0, &d, [&] {
            // If the dialog never becomes active, done(-1) still ends exec(). -1 matches no
            // expected result, so the row fails instead of hanging.
            if (!QTest::qWaitForWindowActive(&d)) {
                d.done(-1);
                return;
            }
            // Focus and centre are taken before the action, while the dialog is still open.
            odak = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            merkez = d.frameGeometry().center();
            if (action == QLatin1String("Return"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else if (action == QLatin1String("Escape"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (action == QLatin1String("close"))
                d.close();
            else
                QTest::mouseClick(d.findChild<QPushButton*>(action), Qt::LeftButton);
            // -2 likewise ends exec() with a code that fails the comparison.
            if (d.isVisible()) d.done(-2);  // the action did not close it
        });
        QCOMPARE(d.exec(), result);
        QCOMPARE(odak, QStringLiteral("btnOK"));
        const QPoint ekran = d.screen()->geometry().center();
        // A total drift of 2 pixels is allowed, for example 1 in x and 1 in y from halving an odd
        // size.
        QVERIFY2((merkez - ekran).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(merkez.x()).arg(merkez.y())));
    }
};

QTEST_MAIN(TestFisOnay)
#include "tst_fisonay.moc"
