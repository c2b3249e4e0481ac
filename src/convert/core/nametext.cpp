/*
 * Checks text that the user typed for use in output file names, and refuses an output path that
 * resolves to its own input. Both refusals raise a UserError tagged "Filename".
 */
#include "convert/core/nametext.h"

#include <filesystem>
#include <system_error>

#include "platform/core/errors.h"

namespace orv {

bool IsSafeNameText(std::string_view text) {
    // The text is refused if it holds any backslash, slash or colon, or any ".." anywhere in it.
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

bool SameFile(const std::string& output, const std::string& input) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // equivalent succeeds only for existing files. Otherwise the two paths are compared as
    // normalised absolute paths, so "d/./a.txt" matches "d/a.txt". If making either path absolute
    // fails, the comparison falls back to the exact text.
    if (fs::equivalent(output, input, ec) && !ec) return true;
    const fs::path a = fs::absolute(output, ec).lexically_normal();
    if (ec) return output == input;
    const fs::path b = fs::absolute(input, ec).lexically_normal();
    if (ec) return output == input;
    return a == b;
}

void RefuseReplacingInput(const std::string& output, const std::string& input) {
    if (!SameFile(output, input)) return;
    throw UserError("The output " + output + " would replace the input file " + input +
                        " itself; nothing was written. Rename the input file or choose another "
                        "output type.",
                    "Filename");
}

}  // namespace orv
