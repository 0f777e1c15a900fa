// Prints the manual's OPTIONS section as the option table makes it; tools/update-man
// writes it into docs/bbs-intro.6.
#include <cstdio>

#include "host/cli/options.h"

int main() { return std::fputs(host::man_page_options().c_str(), stdout) < 0 ? 1 : 0; }
