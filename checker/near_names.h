// Names one or two typing slips away from a name that is not there: the
// "did you mean" of a link to a missing page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelhelp {

// How many single-character edits (an insertion, a deletion, a change, or two
// neighbours swapped) turn A into B, or LIMIT + 1 when it takes more.
int count_edits(std::string_view a, std::string_view b, int limit);

// The name of CANDIDATES closest to NAME, if it is at most two edits away and
// NAME is long enough for that to mean a slip (one edit for every three
// characters); "" when none is. Of names equally close, the first.
std::string find_near_name(std::string_view name, const std::vector<std::string> &candidates);

}  // namespace tarvelhelp
