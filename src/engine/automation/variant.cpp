/*
 * Converts automation values to the kind a member needs (number, text, truth value, document,
 * object or array), throwing AutomationError that names the member and describes what came
 * instead. AutoObject's defaults reject every member, so a derived object overrides only the
 * members it has. Describe supplies the wording of each of these errors.
 */
#include "engine/automation/variant.h"

#include "engine/automation/documents.h"
#include "shared/numtext.h"

namespace orv::engine {

double Variant::ToNumber(const std::string& what) const {
    switch (kind_) {
        case Kind::Number:
            return num_;
        case Kind::Bool:
            // A truth value is stored as 1 or 0 but read as a number it gives -1 or 0:
            // Variant(true) becomes -1.0.
            return num_ != 0.0 ? -1.0 : 0.0;
        case Kind::Text:
            // Only a text that ParseWholeNumber accepts converts; any other text falls through to
            // the throw.
            if (auto n = ParseWholeNumber(text_)) return *n;
            break;
        default:
            break;
    }
    throw AutomationError(what + ": expected a number, got " + Describe());
}

std::string Variant::ToText(const std::string& what) const {
    switch (kind_) {
        case Kind::Text:
            return text_;
        case Kind::Number:
            return FormatGeneral(num_);
        case Kind::Bool:
            return num_ != 0.0 ? "True" : "False";
        default:
            break;
    }
    throw AutomationError(what + ": expected a text, got " + Describe());
}

bool Variant::ToBool(const std::string& what) const {
    switch (kind_) {
        case Kind::Bool:
        case Kind::Number:
            return num_ != 0.0;
        case Kind::Text:
            // Only these three spellings of each word match; "tRUE" goes on to the number check
            // and then throws, while "0" gives false and "2" gives true.
            if (text_ == "True" || text_ == "true" || text_ == "TRUE") return true;
            if (text_ == "False" || text_ == "false" || text_ == "FALSE") return false;
            if (auto n = ParseWholeNumber(text_)) return *n != 0.0;
            break;
        default:
            break;
    }
    throw AutomationError(what + ": expected True or False, got " + Describe());
}

// Any member an object does not handle itself ends here, so a derived Get can pass unknown names
// on to this one.
Variant AutoObject::Get(const std::string& member, const std::vector<Variant>&,
                        const std::vector<NamedArg>&) {
    throw AutomationError(TypeName() + " has no member " + member);
}

void AutoObject::Put(const std::string& member, const Variant&) {
    throw AutomationError(TypeName() + " has no property " + member + " that can be set");
}

// A null document pointer gives a missing value, so IsMissing, not IsObject, holds for it.
Variant::Variant(DocRef d) : kind_(d ? Kind::Object : Kind::Missing), obj_(std::move(d)) {}

bool Variant::IsDocument() const {
    return kind_ == Kind::Object && dynamic_cast<const Document*>(obj_.get()) != nullptr;
}

Variant::DocRef Variant::ToDocument(const std::string& what) const {
    if (kind_ == Kind::Object)
        if (auto d = std::dynamic_pointer_cast<Document>(obj_)) return d;
    throw AutomationError(what + ": expected a document object, got " + Describe());
}

Variant::ObjRef Variant::ToObject(const std::string& what) const {
    if (kind_ == Kind::Object && obj_) return obj_;
    throw AutomationError(what + ": expected an object, got " + Describe());
}

ArrayRef Variant::ToArray(const std::string& what) const {
    if (kind_ == Kind::Array) return array_;
    throw AutomationError(what + ": expected an array of numbers, got " + Describe());
}

std::string Variant::Describe() const {
    switch (kind_) {
        case Kind::Missing:
            return "an omitted argument";
        case Kind::Number:
            return "the number " + FormatGeneral(num_);
        case Kind::Text:
            return "the text \"" + text_ + "\"";
        case Kind::Bool:
            return num_ != 0.0 ? "True" : "False";
        case Kind::Object:
            return IsDocument() ? "a document object" : "a " + obj_->TypeName() + " object";
        case Kind::Array:
            // An array value made from a null ArrayRef keeps the Array kind, so ToArray returns
            // null for it rather than throwing.
            if (!array_) return "an empty array";
            return "an array of " + std::to_string(array_->rows) + " x " +
                   std::to_string(array_->cols) + " numbers";
    }
    // Reached only if kind_ holds a value outside the listed kinds.
    return "?";
}

}  // namespace orv::engine
