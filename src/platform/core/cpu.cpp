/*
 * On GCC x86 builds, clears the upper vector halves only when the processor reports AVX, with the
 * check made once and cached; other builds leave the function empty.
 */
#include "platform/core/cpu.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ORV_CLEAR_UPPER_HALVES 1
#endif

namespace orv {
namespace {
#ifdef ORV_CLEAR_UPPER_HALVES
[[gnu::target("avx")]] void ZeroUpper() {
    _mm256_zeroupper();
}
bool HasAvx() {
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
    return has;
}
#endif
}  // namespace

void ClearUpperVectorState() {
#ifdef ORV_CLEAR_UPPER_HALVES
    if (HasAvx()) ZeroUpper();
#endif
}

}  // namespace orv
