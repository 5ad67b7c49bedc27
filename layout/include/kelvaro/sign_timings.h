// How long the window's passing signs wait and stay, in milliseconds, for
// every front: the Qt window's hints and refusal tip read them here, the web
// page's script gets them at its build, as the JSON that
// web/tools/page_constants_json.cpp writes from the one list below.
#pragma once

// Every timing, as X(name, milliseconds). (Comments in the list are /* */:
// a // comment would swallow the next line.)
#define KELVARO_SIGN_TIMINGS(X)                                                                     \
    X(kHintWakeUpMs, 500)  /* the pointer rests this long before a hint shows */                    \
    X(kHintShowMs, 2500)   /* a hint disappears this long after it appeared */                      \
    X(kHintNextMs, 20)     /* while a hint is up, the next control's comes after this (Qt's own) */ \
    X(kRefusalTipMs, 5000) /* how long the refusal tip stays without a key */

namespace kelvaro {

#define KELVARO_SIGN_TIMING(name, ms) inline constexpr int name = ms;
KELVARO_SIGN_TIMINGS(KELVARO_SIGN_TIMING)
#undef KELVARO_SIGN_TIMING

}  // namespace kelvaro
