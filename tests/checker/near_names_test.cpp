// The "did you mean" of a link to a missing page: how many slips apart two
// names are, and which name is near enough to suggest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "near_names.h"

using namespace tarvelhelp;

namespace {

TEST(NearNames, CountsEachKindOfSlipOnce)
{
    const struct {
        const char *a;
        const char *b;
        int edits;  // with a limit of 2: 3 means "more than 2"
    } cases[] = {
        {"combat", "combat", 0},   {"combat", "combt", 1},    {"combat", "combats", 1},
        {"combat", "cxmbat", 1},   {"combat", "cmobat", 1},   {"combat", "ocmbta", 2},
        {"combat", "cmbt", 2},     {"combat", "defend", 3},   {"", "ab", 2},
        {"", "abc", 3},            {"abc", "", 3},            {"ab", "ba", 1},
        {"attack.ifo", "atack.ifo", 1}, {"intro ", "intro", 1},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(std::string(row.a) + " / " + row.b);
        EXPECT_EQ(row.edits, count_edits(row.a, row.b, 2));
        EXPECT_EQ(row.edits, count_edits(row.b, row.a, 2));
    }
}

TEST(NearNames, SuggestsOnlyASlipAndTheNearest)
{
    const std::vector<std::string> pages = {"attack", "combat", "contents", "defend", "defense", "intro"};
    const struct {
        const char *name;
        std::string expected;
    } cases[] = {
        {"combt", "combat"},     // one slip
        {"cntnts", "contents"},  // two slips in a name long enough for two
        {"dfnd", ""},            // two slips in a name too short for two
        {"defenes", "defense"},  // the nearest of two near names, not the first
        {"defens", "defend"},    // of two as near, the first
        {"intr", "intro"},       // one slip in a short name
        {"itr", ""},             // too short for a slip to mean anything
        {"xyzzy", ""},           // nothing near
        {"combat", ""},          // the name itself is no suggestion
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, find_near_name(row.name, pages));
    }
}

}  // namespace
