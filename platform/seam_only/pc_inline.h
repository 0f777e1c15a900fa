// No inline bodies: every call of platform/pc.h stays an out-of-line call. The program's
// freestanding check builds against this, so that its objects show exactly which calls
// of the seam it makes (and nothing of any platform's insides).
#pragma once
