/*
 * Turns the name suggested for a download into one fit to save, and numbers it against earlier
 * downloads. SavedDownloadName does the first part: it takes the last path segment, cuts it to the
 * room, guards it, cuts again and checks the result. UniqueDownloadName does the second, trying
 * the number the records lead to before counting up from 1. Neither calls the other, and numbering
 * lengthens a name, so maxBytes has to leave room for kMaxDownloadNumberBytes. No state is kept
 * between calls.
 */
#include "apps/ebank/ebank_ui/context/downloadnames.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include <QString>
#include <QVector>

namespace ebank_ui {

namespace {

// The number a recorded name's "(...)" begins with: blanks and a sign allowed, 0 without a
// digit, held within int like the counts it is compared with.
long long bracketNumber(const std::string &text)
{
    // strtol stops at the first character that is no digit, so "2).docx" reads as 2, and it
    // saturates on overflow. The upper limit leaves room for the caller's n + 1: a recorded
    // "(99999999999999999999)" gives 2147483646 here and 2147483647 in the new name.
    long value = std::strtol(text.c_str(), nullptr, 10);
    return std::max<long>(INT_MIN, std::min<long>(value, INT_MAX - 1));
}

size_t utf8Boundary(const std::string &text, size_t length)
{
    // text[length] is the first byte dropped; while it is a continuation byte, the cut lies inside
    // a character. "单单" cut at 2 steps back to 0.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

// Kinds that a file manager runs rather than shows when a person opens them.
const char *const kRunOnOpenExtensions[] = {"desktop", "kdelnk", "jar"};

// Characters outside the format, control and blank classes that show as nothing where a name
// is listed: the rest of Unicode's default-ignorable characters, and the braille blank.
const std::pair<uint, uint> kBlankCharacters[] = {
    {0x034F, 0x034F},    // combining grapheme joiner
    {0x115F, 0x1160},    // Hangul fillers
    {0x17B4, 0x17B5},    // Khmer inherent vowels
    {0x180B, 0x180F},    // Mongolian variation selectors and vowel separator
    {0x2800, 0x2800},    // braille blank
    {0x3164, 0x3164},    // Hangul filler
    {0xFE00, 0xFE0F},    // variation selectors
    {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
    {0xFFF0, 0xFFF8},    // reserved as ignorable
    {0xE0000, 0xE0FFF},  // tags, variation selectors supplement
};

bool invisible(uint c)
{
    if (QChar::isSpace(c))
        return true;
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_Format || category == QChar::Other_Control)
        return true;
    return std::any_of(std::begin(kBlankCharacters), std::end(kBlankCharacters),
                       [c](const std::pair<uint, uint> &range) { return c >= range.first && c <= range.second; });
}

}  // namespace

bool RunsWhenOpened(const std::string &name)
{
    // Whole code points are needed: in a QString a tag character such as U+E0020 is two
    // surrogates, which match no range in kBlankCharacters.
    const QVector<uint> characters = QString::fromStdString(name).toUcs4();
    int end = characters.size();
    // One loop takes both kinds because they can alternate. It also leaves no dot at the end, so
    // an extension found below is not empty.
    while (end > 0 && (characters[end - 1] == '.' || invisible(characters[end - 1])))
        --end;
    int dot = end - 1;
    while (dot >= 0 && characters[dot] != '.')
        --dot;
    if (dot < 0)
        return false;
    const QString extension = QString::fromUcs4(characters.constData() + dot + 1, end - dot - 1);
    return std::any_of(std::begin(kRunOnOpenExtensions), std::end(kRunOnOpenExtensions), [&](const char *kind) {
        return extension.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0;
    });
}

std::string HarmlessDownloadName(const std::string &suggested)
{
    std::string name = suggested;
    const size_t firstOther = name.find_first_not_of('.');
    // Only dots, or nothing at all. One "_" replaces each dot, so the byte length does not change.
    if (firstOther == std::string::npos)
        name = std::string(name.size(), '_');
    else
        name.replace(0, firstOther, firstOther, '_');
    if (name.empty())
        return "download";
    // Judged after the leading dots are replaced: ".desktop" is "_desktop" by now and has no
    // extension left, while "_x.desktop" still needs the suffix.
    if (RunsWhenOpened(name))
        name += ".download";
    return name;
}

std::string DownloadBaseName(const std::string &suggested)
{
    // Without a "/", npos + 1 wraps to 0 and the whole name is kept; "dir/" gives an empty
    // segment.
    const std::string segment = suggested.substr(suggested.find_last_of('/') + 1);
    const QVector<uint> characters = QString::fromStdString(segment).toUcs4();
    auto first = characters.begin();
    auto end = characters.end();
    while (first != end && invisible(*first))
        ++first;
    while (end != first && invisible(*(end - 1)))
        --end;
    return QString::fromUcs4(first, int(end - first)).toStdString();
}

std::string SavedDownloadName(const std::string &suggested, size_t maxBytes)
{
    const std::string base = DownloadBaseName(suggested);
    const std::string cut = FitDownloadName(base, maxBytes);
    // Not even one character fits. Going on would turn the empty cut into "download", which is
    // meant for a suggestion that had no name to begin with.
    if (cut.empty() && !base.empty())
        return std::string();
    // With 10 bytes, "a.desktop" becomes "a.desktop.download" and is cut to "a.download". With 9,
    // ".download" cannot be kept, the cut gives "a.desktop" again, and the check below rejects it.
    const std::string name = FitDownloadName(HarmlessDownloadName(cut), maxBytes);
    // The second cut may drop the guard again; then no harmless name fits.
    if (name.empty() || name[0] == '.' || RunsWhenOpened(name))
        return std::string();
    return name;
}

std::string RecordedDownloadName(const std::string &suggested, const std::vector<std::string> &recordNames)
{
    const size_t dot = suggested.rfind('.');
    if (dot == std::string::npos)
        return suggested;
    const std::string base = suggested.substr(0, dot);
    const std::string extension = suggested.substr(dot);
    const size_t p = base.size();

    // The number last given to name, one above the record it came from; 0 while no bracketed
    // record has counted.
    long long highest = 0;
    std::string name;
    for (const std::string &r : recordNames) {
        if (r.size() < p)
            continue;
        const std::string head = r.substr(0, p);
        const std::string tail = r.substr(p);
        if (tail.find('(') != std::string::npos && tail.find(')') != std::string::npos) {
            // r[p] exists because tail holds a "(". A name like "reportage(2).pdf" has its bracket
            // further on and is passed over.
            if (head == base && r[p] == '(') {
                const size_t close = r.find(")" + extension, p + 1);
                const std::string inner = close == std::string::npos ? r.substr(p + 1) : r.substr(p + 1, close - p - 1);
                const long long n = bracketNumber(inner);
                // Equality counts too: after "report(0).pdf" highest is 1, so a recorded
                // "report(1).pdf" must still move the name on to 2.
                if (n >= highest) {
                    name = NumberedDownloadName(suggested, n + 1);
                    highest = n + 1;
                }
            }
        } else if (highest == 0 && head == base) {
            // A record without brackets asks for 1 at least, and cannot lower a number already
            // found.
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
    // Starts again from suggested, not from recorded, so gaps are filled: with 1 and 3 recorded
    // and 4 taken, the result is 2.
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
    // A dot at position 0 starts no extension; ".bashrc" is cut as plain text.
    std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    // The 1 is the least a base needs. This test also keeps the subtraction below from wrapping
    // under zero.
    if (extension.size() + 1 > maxBytes)
        extension.clear();  // an extension too long to keep is cut with the rest
    const std::string base = extension.empty() ? name : name.substr(0, dot);
    // 124 bytes ending in ".pdf" with room for 99 keep 95 bytes of base. The result is 0 when the
    // first character is wider than the room.
    const size_t keep = utf8Boundary(base, maxBytes - extension.size());
    if (keep == 0)
        return std::string();
    return base.substr(0, keep) + extension;
}

}  // namespace ebank_ui
