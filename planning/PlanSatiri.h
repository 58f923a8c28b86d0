#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace dolvera {

class Query;

// The plan editor's statements and the rules of one plan row, apart from the window.

// Every line of the firm once per day code ("Hafta İçi", "Cumartesi", "Pazar"), by line and day code.
// Parameters FirmaNo1, FirmaNo2, FirmaNo3: the firm number.
QStringList planHatGunLines();
// The plan rows of one line and day code by start time; HatNo and GunKodu come from the line-day row.
QStringList planSatirLines();
inline constexpr const char* kPlanTablosu = "dbo.krv_tamsel_pro_kalkisplani";
inline constexpr const char* kPlanAnahtari = "KayitNo";
// The columns a saved row writes: every one but KayitNo.
QStringList planKayitSutunlari();

// Cells of the plan grid: the typed text as the stored value, or InputError with a message that names
// the column by title. An empty start time or interval is taken (the save says what is missing); an
// empty stop offset is not.
QVariant HareketSaatiOku(const QString& text, const QString& title);
QVariant SureOku(const QString& text, const QString& title);
QVariant DurakSuresiOku(const QString& text, const QString& title);

// A new plan row (qryPlanNewRecord): line and day code of the current line-day row, the firm, and the
// line's standing offsets Sure1..Sure10 as Drk1..Drk10 (an empty one as 0).
void YeniPlanSatiri(Query& plan, const Query& hatGun, int firmaNo);

// The checks before a row is saved (qryPlanBeforePost): the interval first, then the start time, then
// every offset against its column's range. durakBasligi(i) is the title of column Drk i.
void PlanSatiriniDenetle(const Query& plan, const std::function<QString(int)>& durakBasligi);

}  // namespace dolvera
