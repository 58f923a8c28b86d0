// The grid model over an editable query: rows added, dropped and changed reach the view in the model's
// own terms (checked by Qt's model tester), typed texts go through their column, and which cells take
// typing follows the row's state.
#include "Messages.h"
#include "QueryModel.h"
#include "TestDb.h"

#include <QAbstractItemModelTester>
#include <QTableView>
#include <QtTest>

using namespace dolvera;

namespace {

// Parser for the Firma column. It turns typed text into an int or throws InputError, whose text is
// the column title followed by a fixed suffix. whichCellsTakeTyping expects that text to appear as
// a recorded message.
QVariant sayi(const QString& text, const QString& title) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok) throw InputError(title + QStringLiteral(": sayı değil"));
    return n;
}

}  // namespace

class TestQueryModel : public QObject {
    Q_OBJECT
  private slots:
    // Runs before every slot. It inserts three vehicles '34 T 1'..'34 T 3', and the query writes
    // LicensePlate and FirmId back by Id.
    void init() {
        t_ = std::make_unique<TestDb>();
        for (int i = 1; i <= 3; ++i)
            t_->exec(QStringLiteral("INSERT INTO Stock.Device (LicensePlate, FirmId) VALUES (:P, 1)"),
                     {{"P", QStringLiteral("34 T %1").arg(i)}});
        q_ = std::make_unique<Query>(
            *t_->db, QStringLiteral("q"),
            QStringList{QStringLiteral("SELECT Id, LicensePlate, FirmId FROM Stock.Device")});
        q_->setUpdateTable(QStringLiteral("Stock.Device"), QStringLiteral("Id"),
                           {QStringLiteral("LicensePlate"), QStringLiteral("FirmId")});
        // Column 0 shows LicensePlate with an empty title and no parser. Column 1 shows FirmId
        // titled Firma, right-aligned and parsed by sayi.
        model_ = std::make_unique<QueryModel>(
            *q_, QList<QueryModel::Column>{
                     {QStringLiteral("LicensePlate"), QString()},
                     {QStringLiteral("FirmId"), QStringLiteral("Firma"), Qt::AlignRight, {}, sayi}});
        // The tester checks every model signal against Qt's rules and fails the running test on a
        // violation. Created before open, it also checks the rows arriving.
        tester_ = std::make_unique<QAbstractItemModelTester>(
            model_.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        view_ = std::make_unique<QTableView>();
        view_->setModel(model_.get());
        // Lets the model move the view's current index when the query's current row changes, as
        // rowsFollowTheEditing checks.
        model_->bind(view_->selectionModel());
        q_->open();
    }
    // Destroys the objects in the reverse of their construction order: view, tester, model, query,
    // database.
    void cleanup() {
        view_.reset();
        tester_.reset();
        model_.reset();
        q_.reset();
        t_.reset();
    }

    void rowsFollowTheEditing() {
        // append adds a fourth row at the end and makes it the view's current row.
        q_->append();
        QCOMPARE(model_->rowCount(), 4);
        QCOMPARE(view_->currentIndex().row(), 3);
        QVERIFY(model_->setData(model_->index(3, 1), QStringLiteral("2")));
        QCOMPARE(model_->index(3, 1).data().toString(), QStringLiteral("2"));
        // Cancelling the unsaved insert removes its row, and the current row falls back to the
        // last remaining one.
        q_->cancel();
        QCOMPARE(model_->rowCount(), 3);
        QCOMPARE(view_->currentIndex().row(), 2);
        q_->moveTo(0);
        // Deleting row 0 moves '34 T 2' to the top, and the current row stays at 0.
        q_->remove();
        QCOMPARE(model_->rowCount(), 2);
        QCOMPARE(model_->index(0, 0).data().toString(), QStringLiteral("34 T 2"));
        QCOMPARE(view_->currentIndex().row(), 0);
    }

    // Only parsed columns are editable, and only the row in editing unless typing starts editing.
    void whichCellsTakeTyping() {
        const auto editable = [this](int row, int column) {
            return bool(model_->flags(model_->index(row, column)) & Qt::ItemIsEditable);
        };
        // In Browse state no cell takes typing, and setData is refused.
        QVERIFY(!editable(0, 1));
        QVERIFY(!model_->setData(model_->index(0, 1), QStringLiteral("2")));
        model_->setAutoEdit(true);
        // With autoEdit on, any row's parsed column takes typing. Column 0 has no parser, so it
        // never does.
        QVERIFY(editable(1, 1) && !editable(1, 0));
        // An editor closed without a change leaves the row browsed.
        QVERIFY(model_->setData(model_->index(0, 1), QStringLiteral("1")));
        QCOMPARE(q_->state(), Query::EditState::Browse);
        model_->setAutoEdit(false);
        // Explicit editing of row 0 makes only that row's parsed cell editable.
        q_->edit();
        QVERIFY(editable(0, 1) && !editable(1, 1));

        MessageRecorder kayit;
        // 'x' fails sayi. The InputError becomes exactly one recorded message, and setData returns
        // false.
        QVERIFY(!model_->setData(model_->index(0, 1), QStringLiteral("x")));
        QCOMPARE(kayit.texts(), QStringList{QStringLiteral("Firma: sayı değil")});
        QVERIFY(model_->setData(model_->index(0, 1), QStringLiteral("9")));
        // saveRow posts the edited row, so FirmId 9 must reach the database.
        QVERIFY(model_->saveRow());
        QCOMPARE(t_->scalar(QStringLiteral("SELECT FirmId FROM Stock.Device WHERE LicensePlate = '34 T 1'"))
                     .toInt(),
                 9);
    }

    void titles() {
        QCOMPARE(model_->headerData(0, Qt::Horizontal).toString(), QStringLiteral("LicensePlate"));
        // A title set to empty later shows as empty, whereas the empty title given to the
        // constructor showed the field name.
        model_->setColumnTitle(1, QString());
        QCOMPARE(model_->headerData(1, Qt::Horizontal).toString(), QString());
        model_->setColumnTitle(1, QStringLiteral("Firma No"));
        QCOMPARE(model_->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Firma No"));
    }

  private:
    std::unique_ptr<TestDb> t_;
    std::unique_ptr<Query> q_;
    std::unique_ptr<QueryModel> model_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
    std::unique_ptr<QTableView> view_;
};

QTEST_MAIN(TestQueryModel)
#include "tst_querymodel.moc"
