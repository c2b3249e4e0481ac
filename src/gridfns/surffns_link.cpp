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

}  // namespace orv
