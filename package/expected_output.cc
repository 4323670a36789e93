// SPDX-License-Identifier: GPL-3.0-or-later
// What the packaged programs must give, for check_packages.sh: the worked
// examples in shared/examples/ that the programs' own tests use too, so
// there is no second copy of them.
#include <cstdio>
#include <string>
#include <string_view>

#include "shared/examples/corvane_listings.h"
#include "shared/examples/talvor_pi4_test.h"

int main(int argc, char** argv) {
  const std::string_view which = argc == 2 ? argv[1] : "";
  std::string text;
  if (which == "talvor-pi4-test") {
    // PI4SYMBS.INC after `talvor PI4 TEST`.
    text = talvor::kPi4TestFile;
  } else if (which == "corvane-fref-300") {
    // Standard output of `corvane --print --fref 300`.
    text = std::string(corvane::kFref300Listing) + "\r\n";
  } else {
    std::fputs("usage: expected_output talvor-pi4-test|corvane-fref-300\n",
               stderr);
    return 2;
  }
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                 std::fflush(stdout) == 0
             ? 0
             : 1;
}
