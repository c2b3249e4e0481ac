#pragma once
// Work that must happen when a scope ends, whichever way it is left (a return, an
// exception, a stop): clearing a flag, restoring a value, refreshing a list.
//   busy = true;
//   const ScopeExit idle([&] { busy = false; });
// The action may ask std::uncaught_exceptions() (against a count taken before) whether
// the scope ends by an exception. It must not throw.
#include <utility>

namespace orv {

template <class Fn>
class ScopeExit {
  public:
    explicit ScopeExit(Fn fn) : fn_(std::move(fn)) {}
    ~ScopeExit() { fn_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

  private:
    Fn fn_;
};

}  // namespace orv
