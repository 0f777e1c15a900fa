// Prints the manual's parts that the program's tables make (the OPTIONS section and the
// list of key names); tools/update-man writes them into docs/bbs-intro.6.
#include <cstdio>

#include "host/cli/options.h"

int main() {
    const std::string parts = host::man_page_options() + host::man_page_key_names();
    return std::fputs(parts.c_str(), stdout) < 0 ? 1 : 0;
}
