// Whether the pixel loops take their SSE2 path. Only x86 has SSE2 (x86-64
// always does); every other target (ARM phones among them) takes the
// portable path beside it, plain C++ with the same steps, so the pixels come
// out the same to the bit. ENG_PORTABLE_PIXELS makes an x86 build take the
// portable path too, so it is tested on the machines we build on. The files
// with float pixel code are compiled with -ffp-contract=off (see
// engine/CMakeLists.txt), so that no compiler fuses their multiply-adds.
#pragma once

#if defined(__SSE2__) && !defined(ENG_PORTABLE_PIXELS)
#define ENG_SSE2_PIXELS 1
#include <emmintrin.h>
#else
#define ENG_SSE2_PIXELS 0
#endif
