// The settings file: two lines, the default folder and the engine version.
#include <stdexcept>

#include "fuzz_input.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "Orvel.ini");
    orv::SetSettingsPathForTests(path);
    ORV_FUZZ_READ((void)orv::ReadSettingsLines());
    ORV_FUZZ_READ((void)orv::ReadDefaultDir());
    return 0;
}
