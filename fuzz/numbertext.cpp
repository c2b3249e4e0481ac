// Number text: single numbers, whole numbers and number lines as every reader parses
// them, and the written forms of what was read.
#include <stdexcept>
#include <vector>

#include "fuzz_input.h"
#include "shared/numberline.h"
#include "shared/numtext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = orv::fuzz::AsText(data, size);
    ORV_FUZZ_READ({
        const double v = orv::Val(text);
        (void)orv::FormatGeneral(v);
        (void)orv::PrintedForm(v);
        (void)orv::RoundHalfEven(v, 6);
    });
    ORV_FUZZ_READ((void)orv::ParseWholeNumber(text));
    double field = 0;
    ORV_FUZZ_READ((void)orv::ParseNumberField(text, field));
    std::vector<double> values;
    ORV_FUZZ_READ((void)orv::ParseNumberLine(text, values));
    double first[4];
    ORV_FUZZ_READ((void)orv::LeadingNumbers(text, first, 4));
    return 0;
}
