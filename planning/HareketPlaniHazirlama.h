#pragma once

#include "Query.h"
#include "Settings.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QTableView;

namespace dolvera {
class KayitGezgini;
class QueryModel;
}  // namespace dolvera

// "Hareket Planı Hazırlama": the departure plans of every line and day code, edited row by row in a
// grid and written at once. The main window shows it modally and rebuilds today's timetables when it
// closes.
class TfrmPlan : public QDialog {
    Q_OBJECT
  public:
    TfrmPlan(dolvera::Connection& db, const dolvera::LocalSettings& settings, QWidget* parent = nullptr);
    ~TfrmPlan() override;

    dolvera::Query& qryHatlar() { return qryHatlar_; }
    dolvera::Query& qryPlan() { return qryPlan_; }
    dolvera::QueryModel& planModel() { return *planModel_; }

    // Runs the line-day list and, through it, the plan rows of its first row.
    void FormShow();
    void qryHatlarBeforeOpen(dolvera::Query& q);
    // Stop column titles of the current line-day row: Drk1..Drk9 by the stop names, Drk10 stays.
    void qryHatlarAfterScroll();
    void qryPlanNewRecord(dolvera::Query& q);
    void qryPlanBeforePost(dolvera::Query& q);
    void CheckBox1Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QString durakBasligi(int durak) const;

    const dolvera::LocalSettings settings_;
    dolvera::Query qryHatlar_;
    dolvera::Query qryPlan_;
    bool shown_ = false;
    dolvera::QueryModel* hatlarModel_;
    dolvera::QueryModel* planModel_;
    QTableView* grdHatlar;
    QGroupBox* GroupBox1;
    QTableView* grdPlan;
    dolvera::KayitGezgini* DBNavigator1;
    QCheckBox* CheckBox1;
};
