// Page names: which files may hold a page, and the pages every help set has.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelhelp {

enum class page_kind { info, contents };

// Where a page name without a "/" is looked for, under the working directory.
// It holds no ".", so it never gives a name its extension.
constexpr std::string_view HELP_DIRECTORY = "help";

// The pages that every help set has: the one a game opens first, and the page
// on using help that "?" opens on a contents page.
constexpr const char *CONTENTS_PAGE = "contents";
constexpr const char *USING_HELP_PAGE = "usehelp.ifo";

struct page_file {
    std::string path;
    page_kind kind;
};

// The page kind that the extension of FILE_NAME gives, the text from its last
// "." compared byte for byte: ".ifo" or ".cts". None for any other extension
// and for a name without a ".".
std::optional<page_kind> find_page_kind(std::string_view file_name);

// The files to try for the page NAME, in order: one for a name with an
// extension, the ".ifo" then the ".cts" file for a name without one, none for
// an extension that names no page kind. The extension is the text from the
// last "." of the whole name, a directory part included. A name without a "/"
// is looked for in HELP_DIR; a relative name with one is taken from WORK_DIR
// ("" for the working directory itself), an absolute name as it stands.
std::vector<page_file> resolve_page_name(std::string_view name, std::string_view help_dir = HELP_DIRECTORY,
                                         std::string_view work_dir = {});

// True when NAME has no "." or ends in exactly ".ifo" or ".cts" from its last
// ".": the names a contents page may link to.
bool is_page_name_kind_ok(std::string_view name);

}  // namespace tarvelhelp
