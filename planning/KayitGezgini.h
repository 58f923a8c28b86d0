#pragma once

#include <QWidget>

class QPushButton;

namespace dolvera {

class Query;
class QueryModel;

// The record navigator of an editable grid: Insert, Delete, Edit, Post, Cancel, Refresh. Each button
// is enabled where it can act; failures are shown and leave the rows as they were.
class KayitGezgini : public QWidget {
    Q_OBJECT
  public:
    KayitGezgini(Query& query, QueryModel& model, QWidget* parent = nullptr);

    void Insert();
    void Delete();  // after the question "Kayıt silinsin mi?"
    void Edit();
    void Post();
    void Cancel();
    void Refresh();  // saves a row in editing first, then runs the statement again

  signals:
    // A row was added or put into editing: the grid takes the typing.
    void editingStarted();

  private:
    void durumuGoster();

    Query& query_;
    QueryModel& model_;
    QPushButton* nbInsert;
    QPushButton* nbDelete;
    QPushButton* nbEdit;
    QPushButton* nbPost;
    QPushButton* nbCancel;
    QPushButton* nbRefresh;
};

}  // namespace dolvera
