/*
 * Builds a row of six buttons over a Query and the QueryModel that edits it, and sends each button
 * to the matching query operation. Whenever the query opens, closes, changes edit state or moves,
 * the buttons are re-enabled from its state. Insert and Refresh first ask the model to save a row
 * in editing and do nothing if that fails. Insert and Edit emit editingStarted so the owner can
 * put focus into the grid.
 */
#include "KayitGezgini.h"

#include "Messages.h"
#include "Query.h"
#include "QueryModel.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace dolvera {
namespace {

QPushButton* dugme(QWidget* parent, const char* name, const QString& simge, const QString& ad) {
    auto* b = new QPushButton(simge, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(ad);
    b->setAccessibleName(ad);
    // Without this, a focused navigator button in a dialog would be pressed by the Enter key.
    b->setAutoDefault(false);
    b->setFixedWidth(40);
    return b;
}

}  // namespace

KayitGezgini::KayitGezgini(Query& query, QueryModel& model, QWidget* parent)
    : QWidget(parent), query_(query), model_(model) {
    nbInsert = dugme(this, "nbInsert", QStringLiteral("+"), QStringLiteral("Ekle"));
    nbDelete = dugme(this, "nbDelete", QStringLiteral("−"), QStringLiteral("Sil"));
    nbEdit = dugme(this, "nbEdit", QStringLiteral("▲"), QStringLiteral("Düzenle"));
    nbPost = dugme(this, "nbPost", QStringLiteral("✓"), QStringLiteral("Kaydet"));
    nbCancel = dugme(this, "nbCancel", QStringLiteral("✗"), QStringLiteral("Vazgeç"));
    nbRefresh = dugme(this, "nbRefresh", QStringLiteral("↻"), QStringLiteral("Yenile"));
    auto* kutu = new QHBoxLayout(this);
    kutu->setContentsMargins(0, 0, 0, 0);
    kutu->setSpacing(1);
    for (QPushButton* b : {nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh}) kutu->addWidget(b);
    kutu->addStretch(1);

    connect(nbInsert, &QPushButton::clicked, this, &KayitGezgini::Insert);
    connect(nbDelete, &QPushButton::clicked, this, &KayitGezgini::Delete);
    connect(nbEdit, &QPushButton::clicked, this, &KayitGezgini::Edit);
    connect(nbPost, &QPushButton::clicked, this, &KayitGezgini::Post);
    connect(nbCancel, &QPushButton::clicked, this, &KayitGezgini::Cancel);
    connect(nbRefresh, &QPushButton::clicked, this, &KayitGezgini::Refresh);
    for (auto signal : {&Query::opened, &Query::closed})
        connect(&query_, signal, this, &KayitGezgini::durumuGoster);
    connect(&query_, &Query::stateChanged, this, &KayitGezgini::durumuGoster);
    connect(&query_, &Query::currentChanged, this, &KayitGezgini::durumuGoster);
    durumuGoster();
}

// With an open query that has no rows, for example, only Insert and Refresh are enabled; Post and
// Cancel are enabled only while a row is being added or edited.
void KayitGezgini::durumuGoster() {
    const bool acik = query_.isOpen();
    const bool duzenleniyor = query_.state() != Query::EditState::Browse;
    const bool satirVar = query_.recNo() >= 0;
    nbInsert->setEnabled(acik);
    nbDelete->setEnabled(satirVar);
    nbEdit->setEnabled(satirVar && !duzenleniyor);
    nbPost->setEnabled(duzenleniyor);
    nbCancel->setEnabled(duzenleniyor);
    nbRefresh->setEnabled(acik);
}

// Saving first keeps a row in editing from being lost to the new one; if the save fails, no row is
// appended.
void KayitGezgini::Insert() {
    if (!query_.isOpen() || !model_.saveRow()) return;
    query_.append();
    emit editingStarted();
}

void KayitGezgini::Delete() {
    if (query_.recNo() < 0 || !Messages::question(QStringLiteral("Kayıt silinsin mi?"))) return;
    try {
        query_.remove();
    } catch (const DbError& e) {
        Messages::error(e.text());
    }
}

void KayitGezgini::Edit() {
    if (query_.recNo() < 0) return;
    query_.edit();
    emit editingStarted();
}

void KayitGezgini::Post() {
    model_.saveRow();
}

void KayitGezgini::Cancel() {
    query_.cancel();
}

void KayitGezgini::Refresh() {
    // A closed query has no statement to rerun, and a row that cannot be saved blocks the refresh.
    if (!query_.isOpen() || !model_.saveRow()) return;
    try {
        query_.open();
    } catch (const DbError& e) {
        Messages::error(e.text());
    }
}

}  // namespace dolvera
