#pragma once
// The message of the UserError a call throws, or "(no error)" when it throws none.
#include <functional>
#include <string>

#include "platform/core/errors.h"

namespace orv::test {

inline std::string ErrorMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const UserError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace orv::test
