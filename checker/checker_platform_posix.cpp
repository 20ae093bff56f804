// What the checker asks of a POSIX system.
#include "checker_platform.h"

#include <locale.h>
#include <sys/stat.h>

#include <cwchar>

namespace tarvelhelp {

namespace {

constexpr const char *UTF8_LOCALE = "C.UTF-8";

// The UTF-8 character set for the length of one question, whatever the
// checker's own locale: the viewer's widths are the C library's in a UTF-8
// locale.
class utf8_ctype {
  public:
    utf8_ctype()
    {
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, UTF8_LOCALE, locale_t{});
        if (utf8 != locale_t{})
            previous_ = uselocale(utf8);
    }
    ~utf8_ctype()
    {
        if (previous_ != locale_t{})
            uselocale(previous_);
    }
    utf8_ctype(const utf8_ctype &) = delete;
    utf8_ctype &operator=(const utf8_ctype &) = delete;

  private:
    locale_t previous_{};
};

}  // namespace

std::optional<std::string> find_file_identity(std::FILE *stream)
{
    struct stat status {};
    if (fstat(fileno(stream), &status) != 0)
        return std::nullopt;
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

int measure_char_width(char32_t c)
{
    const utf8_ctype ctype;
    return wcwidth(static_cast<wchar_t>(c));
}

}  // namespace tarvelhelp
