// `rand` for builds without the host's C library (DOS, the web page): the same unseeded
// sequence as the host's, so the starfield agrees everywhere.
#include "platform/libc/additive_rand.h"

namespace {
libc::additive_rand generator;  // set up by the start-up code's static initialisers
}

extern "C" int rand(void) { return generator.next(); }
