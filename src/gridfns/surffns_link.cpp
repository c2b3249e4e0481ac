/*
 * Holds one process-wide loader in a function-local static. SetSurfFnsLoader replaces it and
 * LoadSurfFnsWindow calls it when set. SurfFnsWindow otherwise falls back to the caller's own
 * window, made and passed through Form_Load once.
 */
#include "gridfns/surffns_link.h"

#include "gridfns/frmSurfFns.h"

namespace orv {

namespace {
std::function<frmSurfFns&()>& Loader() {
    static std::function<frmSurfFns&()> loader;
    return loader;
}
}  // namespace

void SetSurfFnsLoader(std::function<frmSurfFns&()> loader) {
    Loader() = std::move(loader);
}

frmSurfFns* LoadSurfFnsWindow() {
    return Loader() ? &Loader()() : nullptr;
}

frmSurfFns& SurfFnsWindow(std::unique_ptr<frmSurfFns>& own) {
    if (frmSurfFns* w = LoadSurfFnsWindow()) return *w;
    if (!own) {
        own = std::make_unique<frmSurfFns>();
        own->Form_Load();
    }
    return *own;
}

}  // namespace orv
