#pragma once
// The crest list (twelve crest names with the short codes that enter file names) and
// the cusp list (eight cusp names and codes), shared by the tooth-feature windows.
#include <array>
#include <optional>
#include <string>

class QComboBox;
class QLabel;

namespace orv {

struct CrestEntry {
    const char* name;
    int itemNumber;
    const char* code;
};
struct CuspEntry {
    const char* name;
    const char* code;
};

const std::array<CrestEntry, 12>& CrestList();
const std::array<CuspEntry, 8>& CuspList();

// The code of a crest or cusp name (exact comparison, letter case counts); nullopt for
// a text that is none of the names.
std::optional<std::string> CrestCodeOf(const std::string& name);
std::optional<std::string> CuspCodeOf(const std::string& name);

// Fills a drop-down list with the names (item data: the item number), nothing chosen.
void FillCrestCombo(QComboBox* combo);
void FillCuspCombo(QComboBox* combo);

// The crest or cusp chooser of a feature window, on a choice in its list: the chosen
// name's code into `code` and, where the window shows it, into `codeLabel`. A text that
// is none of the names keeps the code chosen before.
enum class CodeList { Crests, Cusps };
void TakeChosenCode(CodeList list, const QComboBox* combo, std::string& code,
                    QLabel* codeLabel = nullptr);

}  // namespace orv
