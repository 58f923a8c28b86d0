#pragma once

#include "Connection.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace dolvera {

// A named statement with a fixed text kept line by line. Parameters are written :Name in the text
// and bound by name (case-insensitive; one name may stand several times). A placeholder line is
// replaced by number (setLine) before the statement runs. Once opened, all rows are held in memory
// with a current row. Errors are thrown as DbError.
class Query : public QObject {
    Q_OBJECT
  public:
    enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    Query(Connection& db, QString name, QStringList lines, QObject* parent = nullptr);

    const QString& name() const { return name_; }
    Connection& connection() const { return db_; }

    // --- text
    const QStringList& lines() const { return lines_; }
    void setLines(const QStringList& lines);
    void setLine(int number, const QString& text);  // 1-based, as the statements are numbered
    QString text() const { return lines_.join(QLatin1Char('\n')); }

    // --- parameters
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    QStringList paramNames() const;  // in order of first appearance in the text

    // Runs before every open (the xxxBeforeOpen handlers).
    std::function<void(Query&)> beforeOpen;

    // --- running
    void open();  // reads every row; the first row becomes current
    // A SELECT that writes (a procedure called through SELECT): refused on a read-only database and,
    // unlike a read, never run a second time after a lost link.
    void setWrites(bool on) { writes_ = on; }
    void close();
    bool isOpen() const { return open_; }
    void exec();  // a statement without rows
    // An insert that reads back the number the database gave its row (never "the largest one").
    qint64 execInsert(const QString& identityColumn);
    int rowsAffected() const { return rowsAffected_; }

    // --- rows
    const QStringList& columns() const { return columns_; }
    int columnIndex(const QString& column) const;  // -1 when absent
    int recordCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    int recNo() const { return current_; }  // 0-based; -1 when there are no rows
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    QVariant value(const QString& column) const;  // current row; throws DbError for an unknown column
    QVariant value(int row, int column) const;

    // Moves to the first row, in list order, whose column matches value. Exact by default;
    // CaseInsensitive ignores letter case, PartialKey matches a prefix.
    bool locate(const QString& column, const QVariant& value, LocateOptions options = {});

    // --- master-detail: reopened with the master's current values whenever its current row moves.
    void setMaster(Query* master, const QStringList& params);

    // --- editing, written back to one table by its key column
    enum class EditState { Browse, Edit, Insert };
    void setUpdateTable(const QString& table, const QString& keyColumn, const QStringList& columns);
    EditState state() const { return state_; }
    void edit();
    void append();  // a new row at the end, current, in insert state
    void setValue(const QString& column, const QVariant& value);
    void post();  // writes the row: insert (reading back its key) or update by key
    void cancel();
    void remove();  // deletes the current row by key
    std::function<void(Query&)> onNewRecord;
    // The statements the editing sends, in T-SQL.
    static QString insertText(const QString& table, const QStringList& columns);
    static QString updateText(const QString& table, const QString& keyColumn, const QStringList& columns);
    static QString deleteText(const QString& table, const QString& keyColumn);
    std::function<void(Query&)> beforePost;  // may throw to refuse the save

  signals:
    void opened();
    void closed();
    void currentChanged(int row);
    // Rows added, dropped or changed by editing (a grid's model follows them).
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void stateChanged(Query::EditState state);

  private:
    struct Prepared;
    Prepared prepare(const QString& tsql) const;
    void read();
    void setCurrent(int row);
    void removeCurrentRow();
    void setState(EditState state);
    void reopenFromMaster();

    Connection& db_;
    QString name_;
    QStringList lines_;
    QVariantHash params_;  // lower-case name -> value
    bool writes_ = false;
    QStringList columns_;
    QVector<QVector<QVariant>> rows_;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    bool open_ = false;
    int rowsAffected_ = 0;

    Query* master_ = nullptr;
    QStringList masterParams_;

    QString updateTable_;
    QString keyColumn_;
    QStringList updateColumns_;
    EditState state_ = EditState::Browse;
    QVector<QVariant> saved_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Query::LocateOptions)

// One call of a stored procedure with named parameters (@Name), in the order they are set.
class StoredProc {
  public:
    StoredProc(Connection& db, QString name) : db_(db), name_(std::move(name)) {}
    void setParam(const QString& name, const QVariant& value);
    void exec();               // throws DbError
    QString tsqlText() const;  // EXEC name @A = :A, ...

  private:
    Connection& db_;
    QString name_;
    QStringList names_;
    QVariantList values_;
};

}  // namespace dolvera
