// Turning a page name into the files that may hold the page.
#include "page_name.h"

namespace tarvelhelp {

namespace {

constexpr std::string_view HELP_DIRECTORY_PREFIX = "help/";
constexpr std::string_view INFO_EXTENSION = ".ifo";
constexpr std::string_view CONTENTS_EXTENSION = ".cts";

}  // namespace

// Names are built in growing strings, so a name of any length resolves; one
// too long for the file system simply fails to open.
std::vector<page_file> resolve_page_name(std::string_view name)
{
    std::string resolved;
    if (name.find('/') == std::string_view::npos)
        resolved = HELP_DIRECTORY_PREFIX;
    resolved += name;

    // The extension is the text from the last "." of the whole resolved name,
    // directory part included: "docs.old/intro" has the extension ".old/intro".
    std::size_t dot = resolved.rfind('.');
    if (dot == std::string::npos) {
        return {{resolved + std::string(INFO_EXTENSION), page_kind::info},
                {resolved + std::string(CONTENTS_EXTENSION), page_kind::contents}};
    }
    std::string_view extension = std::string_view(resolved).substr(dot);
    if (extension == INFO_EXTENSION)
        return {{resolved, page_kind::info}};
    if (extension == CONTENTS_EXTENSION)
        return {{resolved, page_kind::contents}};
    return {};
}

bool is_page_name_kind_ok(std::string_view name)
{
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return true;
    std::string_view extension = name.substr(dot);
    return extension == INFO_EXTENSION || extension == CONTENTS_EXTENSION;
}

}  // namespace tarvelhelp
