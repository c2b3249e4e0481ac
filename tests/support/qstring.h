#pragma once
// Std strings into the widgets' QStrings, in the tests' own short form.
#include <QString>
#include <string>

namespace orv::test {

inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace orv::test
