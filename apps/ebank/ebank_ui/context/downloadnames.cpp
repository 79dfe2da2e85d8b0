#include "apps/ebank/ebank_ui/context/downloadnames.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <QString>
#include <QVector>

namespace ebank_ui {

namespace {

// The number a recorded name's "(...)" begins with: blanks and a sign allowed, 0 without a
// digit, held within int like the counts it is compared with.
long long bracketNumber(const std::string &text)
{
    long value = std::strtol(text.c_str(), nullptr, 10);
    return std::max<long>(INT_MIN, std::min<long>(value, INT_MAX - 1));
}

size_t utf8Boundary(const std::string &text, size_t length)
{
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

// Kinds that a file manager runs rather than shows when a person opens them.
const char *const kRunOnOpenExtensions[] = {"desktop", "kdelnk", "jar"};

std::string lowerAscii(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

bool runsWhenOpened(const std::string &name)
{
    // "x.desktop." and "x.desktop " open as launchers too on some desktops.
    const size_t end = name.find_last_not_of(". ");
    if (end == std::string::npos)
        return false;
    const std::string trimmed = name.substr(0, end + 1);
    const size_t dot = trimmed.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    const std::string extension = lowerAscii(trimmed.substr(dot + 1));
    return std::any_of(std::begin(kRunOnOpenExtensions), std::end(kRunOnOpenExtensions),
                       [&](const char *kind) { return extension == kind; });
}

}  // namespace

std::string HarmlessDownloadName(const std::string &suggested)
{
    std::string name = suggested;
    const size_t firstOther = name.find_first_not_of('.');
    if (firstOther == std::string::npos)
        name = std::string(name.size(), '_');
    else
        name.replace(0, firstOther, firstOther, '_');
    if (name.empty())
        return "download";
    if (runsWhenOpened(name))
        name += ".download";
    return name;
}

std::string DownloadBaseName(const std::string &suggested)
{
    const std::string segment = suggested.substr(suggested.find_last_of('/') + 1);
    const QVector<uint> characters = QString::fromStdString(segment).trimmed().toUcs4();
    const auto visible = std::find_if(characters.begin(), characters.end(), [](uint c) {
        const QChar::Category category = QChar::category(c);
        return !QChar::isSpace(c) && category != QChar::Other_Format && category != QChar::Other_Control;
    });
    const int dropped = int(visible - characters.begin());
    return QString::fromUcs4(characters.constData() + dropped, characters.size() - dropped).toStdString();
}

std::string SavedDownloadName(const std::string &suggested, const std::function<std::string(const std::string &)> &fit)
{
    const std::string harmless = HarmlessDownloadName(fit(DownloadBaseName(suggested)));
    return fit(harmless);
}

std::string RecordedDownloadName(const std::string &suggested, const std::vector<std::string> &recordNames)
{
    const size_t dot = suggested.rfind('.');
    if (dot == std::string::npos)
        return suggested;
    const std::string base = suggested.substr(0, dot);
    const std::string extension = suggested.substr(dot);
    const size_t p = base.size();

    long long highest = 0;
    std::string name;
    for (const std::string &r : recordNames) {
        if (r.size() < p)
            continue;
        const std::string head = r.substr(0, p);
        const std::string tail = r.substr(p);
        if (tail.find('(') != std::string::npos && tail.find(')') != std::string::npos) {
            if (head == base && r[p] == '(') {
                const size_t close = r.find(")" + extension, p + 1);
                const std::string inner = close == std::string::npos ? r.substr(p + 1) : r.substr(p + 1, close - p - 1);
                const long long n = bracketNumber(inner);
                if (n >= highest) {
                    name = NumberedDownloadName(suggested, n + 1);
                    highest = n + 1;
                }
            }
        } else if (highest == 0 && head == base) {
            name = NumberedDownloadName(suggested, 1);
        }
    }
    return name.empty() ? suggested : name;
}

std::string NumberedDownloadName(const std::string &name, long long n)
{
    const size_t dot = name.rfind('.');
    const std::string number = "(" + std::to_string(n) + ")";
    if (dot == std::string::npos)
        return name + number;
    return name.substr(0, dot) + number + name.substr(dot);
}

std::string UniqueDownloadName(const std::string &suggested, const std::vector<std::string> &recordNames,
                               const std::function<bool(const std::string &name)> &taken)
{
    const std::string recorded = RecordedDownloadName(suggested, recordNames);
    if (!taken(recorded))
        return recorded;
    constexpr int kTries = 10000;
    for (int n = 1; n <= kTries; ++n) {
        const std::string candidate = NumberedDownloadName(suggested, n);
        if (std::find(recordNames.begin(), recordNames.end(), candidate) == recordNames.end() && !taken(candidate))
            return candidate;
    }
    return std::string();
}

std::string FitDownloadName(const std::string &name, size_t maxBytes)
{
    if (name.size() <= maxBytes)
        return name;
    size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    if (extension.size() + 1 > maxBytes)
        extension.clear();  // an extension too long to keep is cut with the rest
    const std::string base = extension.empty() ? name : name.substr(0, dot);
    const size_t keep = utf8Boundary(base, maxBytes - extension.size());
    if (keep == 0)
        return std::string();
    return base.substr(0, keep) + extension;
}

}  // namespace ebank_ui
