#pragma once

#include "HatTarifeleri.h"

#include <QElapsedTimer>

#include <functional>

namespace dolvera {

// Lets the window handle its events during a build without paying for it per departure: a counter
// decides when to look at the timer, the timer decides when to hand over.
class OlayTemposu {
  public:
    OlayTemposu(const std::function<void()>& isle, int aralikMs) : isle_(isle), aralikMs_(aralikMs) {
        son_.start();
    }
    void satir() { yokla(); }  // at every plan row
    void adim() {              // at every departure step
        if ((++adimlar_ & 0xFFu) == 0) yokla();
    }

  private:
    void yokla() {
        if (!isle_ || son_.elapsed() < aralikMs_) return;
        isle_();
        son_.start();
    }

    const std::function<void()>& isle_;
    int aralikMs_;
    quint32 adimlar_ = 0;
    QElapsedTimer son_;
};

// The departures of one line from its plan for the day code. hatSatiri stands on the line's row;
// hat already holds the row's numbers and stop names; simdi sets the current departure. Throws on any
// error, leaving what was made.
void SeferleriOlustur(HatTarifesi& hat, const Query& hatSatiri, Query& qryPlan, int gunKodu, int firmaNo,
                      const QDateTime& simdi, OlayTemposu& olaylar);

}  // namespace dolvera
