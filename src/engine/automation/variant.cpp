#include "engine/automation/variant.h"

#include "shared/numtext.h"

namespace orv::engine {

double Variant::ToNumber(const std::string& what) const {
    if (auto* d = std::get_if<double>(&v_)) return *d;
    if (auto* b = std::get_if<bool>(&v_)) return *b ? -1.0 : 0.0;
    if (auto* s = std::get_if<std::string>(&v_)) {
        if (auto n = ParseWholeNumber(*s)) return *n;
        throw AutomationError(what + ": expected a number, got " + Describe());
    }
    throw AutomationError(what + ": expected a number, got " + Describe());
}

std::string Variant::ToText(const std::string& what) const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    if (auto* d = std::get_if<double>(&v_)) return FormatGeneral(*d);
    if (auto* b = std::get_if<bool>(&v_)) return *b ? "True" : "False";
    throw AutomationError(what + ": expected a text, got " + Describe());
}

bool Variant::ToBool(const std::string& what) const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    if (auto* d = std::get_if<double>(&v_)) return *d != 0.0;
    if (auto* s = std::get_if<std::string>(&v_)) {
        if (*s == "True" || *s == "true" || *s == "TRUE") return true;
        if (*s == "False" || *s == "false" || *s == "FALSE") return false;
        if (auto n = ParseWholeNumber(*s)) return *n != 0.0;
    }
    throw AutomationError(what + ": expected True or False, got " + Describe());
}

Variant::DocRef Variant::ToDocument(const std::string& what) const {
    if (auto* d = std::get_if<DocRef>(&v_); d && *d) return *d;
    throw AutomationError(what + ": expected a document object, got " + Describe());
}

std::string Variant::Describe() const {
    if (IsMissing()) return "an omitted argument";
    if (auto* d = std::get_if<double>(&v_)) return "the number " + FormatGeneral(*d);
    if (auto* s = std::get_if<std::string>(&v_)) return "the text \"" + *s + "\"";
    if (auto* b = std::get_if<bool>(&v_)) return *b ? "True" : "False";
    return "a document object";
}

}  // namespace orv::engine
