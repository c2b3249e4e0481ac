/*
 * Keeps the fixed crest and cusp tables as function-local statics that are built once and returned
 * by reference. Names are looked up in them by exact match to get their codes, and Qt drop-downs
 * are filled from them. TakeChosenCode maps a drop-down's current text back to a code through the
 * same lookups, so the lists and the codes always stay in step.
 */
#include "features/crests.h"

#include <QComboBox>
#include <QLabel>

namespace orv {

const std::array<CrestEntry, 12>& CrestList() {
    // The first six crests carry item numbers 1 to 6, and the other six carry 0. FillCrestCombo
    // stores this number as each item's data.
    static const std::array<CrestEntry, 12> list{{
        {"Preparacrista", 1, "prpac"},
        {"Postparacrista", 2, "popac"},
        {"Premetacrista", 3, "prmec"},
        {"Postmetacrista", 4, "pomec"},
        {"Preprotocrista", 5, "prprc"},
        {"Postprotocrista", 6, "poprc"},
        {"Paracristid", 0, "pacd"},
        {"Protocristid", 0, "prcd"},
        {"Cristid obliqua", 0, "crob"},
        {"Hypocristid", 0, "hycd"},
        {"Entocristid", 0, "encd"},
        {"Postmetacristid", 0, "pmcd"},
    }};
    return list;
}

const std::array<CuspEntry, 8>& CuspList() {
    static const std::array<CuspEntry, 8> list{{
        {"Paracone", "pa"},
        {"Metacone", "me"},
        {"Protocone", "pr"},
        {"Paraconid", "pad"},
        {"Protoconid", "prd"},
        {"Metaconid", "med"},
        {"Entoconid", "end"},
        {"Hypoconid", "hyd"},
    }};
    return list;
}

std::optional<std::string> CrestCodeOf(const std::string& name) {
    // A linear search in which the first matching name wins. An empty or edited text matches
    // nothing.
    for (const auto& e : CrestList())
        if (name == e.name) return std::string(e.code);
    return std::nullopt;
}

std::optional<std::string> CuspCodeOf(const std::string& name) {
    for (const auto& e : CuspList())
        if (name == e.name) return std::string(e.code);
    return std::nullopt;
}

void FillCrestCombo(QComboBox* combo) {
    combo->clear();
    for (const auto& e : CrestList())
        combo->addItem(e.name, e.itemNumber);
    // Index -1 leaves nothing selected, so no code is taken until the user makes a choice.
    combo->setCurrentIndex(-1);
}

void FillCuspCombo(QComboBox* combo) {
    combo->clear();
    for (const auto& e : CuspList())
        combo->addItem(e.name);
    combo->setCurrentIndex(-1);
}

void TakeChosenCode(CodeList list, const QComboBox* combo, std::string& code, QLabel* codeLabel) {
    const std::string name = combo->currentText().toStdString();
    // The label is still set when nothing matches, so it keeps showing the code chosen earlier.
    if (auto chosen = list == CodeList::Crests ? CrestCodeOf(name) : CuspCodeOf(name))
        code = *chosen;
    if (codeLabel) codeLabel->setText(QString::fromStdString(code));
}

}  // namespace orv
