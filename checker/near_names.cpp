// Names one or two typing slips away from a name that is not there.
#include "near_names.h"

#include <algorithm>
#include <cstdlib>

namespace tarvelhelp {

namespace {

constexpr int MAX_EDITS = 2;          // more is a different name, not a slip
constexpr int CHARS_PER_EDIT = 3;     // "ab" and "xy" are two edits apart, and no slip of each other

}  // namespace

// The optimal string alignment distance, by rows of the usual table; a row
// whose every cell is past LIMIT ends the count.
int count_edits(std::string_view a, std::string_view b, int limit)
{
    if (std::abs(static_cast<int>(a.size()) - static_cast<int>(b.size())) > limit)
        return limit + 1;
    std::vector<int> before(b.size() + 1), above(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        above[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = static_cast<int>(i);
        int best = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int change = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({above[j] + 1, row[j - 1] + 1, above[j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
            best = std::min(best, row[j]);
        }
        if (best > limit)
            return limit + 1;
        before.swap(above);
        above.swap(row);
    }
    return std::min(above[b.size()], limit + 1);
}

std::string find_near_name(std::string_view name, const std::vector<std::string> &candidates)
{
    const int limit = std::min(MAX_EDITS, static_cast<int>(name.size()) / CHARS_PER_EDIT);
    if (limit == 0)
        return "";
    std::string nearest;
    int nearest_edits = limit + 1;
    for (const std::string &candidate : candidates) {
        const int edits = count_edits(name, candidate, limit);
        if (edits > 0 && edits < nearest_edits) {
            nearest = candidate;
            nearest_edits = edits;
        }
    }
    return nearest;
}

}  // namespace tarvelhelp
