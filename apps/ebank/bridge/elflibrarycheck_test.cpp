// The ELF check against copies of the crypto SDK stand-in cut inside its last loadable segment,
// where the loader would map pages past the end of the file and the first touch of them ends
// the process with SIGBUS.
#include "apps/ebank/bridge/elflibrarycheck.h"

#include "testsupport/test_environment.h"
#include "testsupport/test_files.h"

#include <QTemporaryDir>

#include <elf.h>
#include <link.h>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Where the last loadable segment with file content begins and ends in the file.
bool lastLoadableSegment(const QByteArray &file, quint64 &begin, quint64 &end)
{
    ElfW(Ehdr) header;
    if (file.size() < int(sizeof header))
        return false;
    std::memcpy(&header, file.constData(), sizeof header);
    bool found = false;
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        const quint64 at = header.e_phoff + quint64(i) * sizeof segment;
        if (at + sizeof segment > quint64(file.size()))
            return false;
        std::memcpy(&segment, file.constData() + at, sizeof segment);
        if (segment.p_type == PT_LOAD && segment.p_filesz > 0 && (!found || segment.p_offset >= begin)) {
            begin = segment.p_offset;
            end = segment.p_offset + segment.p_filesz;
            found = true;
        }
    }
    return found;
}

}  // namespace

TEST(ElfLibraryCheck, ACutInsideTheLastLoadableSegmentIsRefused)
{
    const QByteArray whole = testsupport::fileContent(testsupport::appDir() + QStringLiteral("/libGM-Dyld-mac.so"));
    quint64 begin = 0, end = 0;
    ASSERT_TRUE(lastLoadableSegment(whole, begin, end));
    ASSERT_GT(end - begin, 2u);
    ASSERT_LE(end, quint64(whole.size()));

    QTemporaryDir folder;
    const struct {
        quint64 size;
        bool refused;
    } cases[] = {
        {begin + 1, true},
        {begin + (end - begin) / 2, true},
        {end - 1, true},
        {end, false},               // what follows the segments (section headers) is not loaded
        {quint64(whole.size()), false},
    };
    for (const auto &c : cases) {
        const QString path = folder.filePath(QStringLiteral("%1.so").arg(c.size));
        testsupport::writeFile(path, whole.left(int(c.size)));
        EXPECT_EQ(!ElfLibraryFault(path).isEmpty(), c.refused)
            << "cut at " << c.size << " of " << whole.size() << ", last segment " << begin << ".." << end;
    }
}
