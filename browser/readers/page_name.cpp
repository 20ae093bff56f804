// Page names: which files may hold a page, and the pages every help set has.
#include "page_name.h"

namespace tarvelhelp {

namespace {

constexpr std::string_view INFO_EXTENSION = ".ifo";
constexpr std::string_view CONTENTS_EXTENSION = ".cts";

std::string join_path(std::string_view dir, std::string_view name)
{
    std::string path(dir);
    if (!path.empty() && !path.ends_with('/'))
        path += '/';
    return path + std::string(name);
}

}  // namespace

std::optional<page_kind> find_page_kind(std::string_view file_name)
{
    const std::size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string_view extension = file_name.substr(dot);
    if (extension == INFO_EXTENSION)
        return page_kind::info;
    if (extension == CONTENTS_EXTENSION)
        return page_kind::contents;
    return std::nullopt;
}

// Names are built in growing strings, so a name of any length resolves; one
// too long for the file system simply fails to open.
std::vector<page_file> resolve_page_name(std::string_view name, std::string_view help_dir,
                                         std::string_view work_dir)
{
    std::string path;
    if (name.find('/') == std::string_view::npos)
        path = join_path(help_dir, name);
    else if (name.starts_with('/'))
        path = name;
    else
        path = join_path(work_dir, name);

    // The help directory adds no ".", so the extension of the path that the
    // name resolves to is the name's own: "docs.old/intro" has ".old/intro".
    if (name.find('.') == std::string_view::npos)
        return {{path + std::string(INFO_EXTENSION), page_kind::info},
                {path + std::string(CONTENTS_EXTENSION), page_kind::contents}};
    if (const std::optional<page_kind> kind = find_page_kind(name))
        return {{path, *kind}};
    return {};
}

bool is_page_name_kind_ok(std::string_view name)
{
    return name.find('.') == std::string_view::npos || find_page_kind(name).has_value();
}

}  // namespace tarvelhelp
