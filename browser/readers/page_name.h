// Turning a page name into the files that may hold the page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelhelp {

enum class page_kind { info, contents };

struct page_file {
    std::string path;
    page_kind kind;
};

// The files to try for the page NAME, in order: one for a name with an
// extension, the ".ifo" then the ".cts" file for a name without one, none for
// an extension that names no page kind. Names without a "/" live in "help".
std::vector<page_file> resolve_page_name(std::string_view name);

// True when NAME has no "." or ends in exactly ".ifo" or ".cts" from its last
// ".": the names a contents page may link to.
bool is_page_name_kind_ok(std::string_view name);

}  // namespace tarvelhelp
