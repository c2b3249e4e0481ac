#pragma once
// The message of the EngineError a call throws, or "" when it throws none.
#include <functional>
#include <string>

#include "engine/grid/grid.h"

namespace orv::test {

inline std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const engine::EngineError& e) {
        return e.what();
    }
    return "";
}

}  // namespace orv::test
