/*
 * Checks text typed into a box that becomes part of output file names, and refuses it with a
 * UserError that names the box.
 */
#include "convert/nametext.h"

#include "platform/core/errors.h"

namespace orv {

bool IsSafeNameText(std::string_view text) {
    // A single dot passes; only two dots in a row fail. For example, "a.b" passes and "a..b"
    // fails.
    return text.find_first_of("\\/:") == std::string_view::npos &&
           text.find("..") == std::string_view::npos;
}

void RequireSafeNameText(std::string_view text, const std::string& boxCaption) {
    if (IsSafeNameText(text)) return;
    throw UserError("The text \"" + std::string(text) + "\" of \"" + boxCaption +
                        "\" becomes part of the output file names, so it may not hold \\, /, : "
                        "or \"..\".",
                    "Filename");
}

}  // namespace orv
