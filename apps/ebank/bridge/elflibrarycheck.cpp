/*
 * Checks a library file with plain reads alone, so that a truncated one is found before anything
 * maps it. The steps go from the outside in: the ELF identity, the place of the program header
 * table, then each loadable segment, since each step trusts fields that the earlier ones accepted.
 * The first fault found ends the check.
 */
#include "apps/ebank/bridge/elflibrarycheck.h"

#include <QFile>
#include <QtGlobal>

#include <elf.h>
#include <link.h>

#include <cstring>

namespace {

// offset + length within size, without overflow.
bool within(quint64 offset, quint64 length, quint64 size)
{
    // The first test keeps size - offset from wrapping below zero. With offset 90, length 20 and
    // size 100, 20 is compared with the 10 bytes left and refused.
    return offset <= size && length <= size - offset;
}

}  // namespace

QString ElfLibraryFault(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const quint64 size = quint64(file.size());

    ElfW(Ehdr) header;
    if (file.read(reinterpret_cast<char *>(&header), sizeof header) != qint64(sizeof header))
        return QStringLiteral("the file is shorter than an ELF header");
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return QStringLiteral("the file is not an ELF file");
    if (header.e_ident[EI_CLASS] != (sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32)
        || header.e_ident[EI_DATA] != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB))
        return QStringLiteral("the file is an ELF file for another kind of machine");
    // The loop below reads entries back to back at this size, so another entry size would misread
    // the table.
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0)
        return QStringLiteral("the file has no usable program headers");
    const quint64 headersLength = quint64(header.e_phnum) * sizeof(ElfW(Phdr));
    if (!within(header.e_phoff, headersLength, size))
        return QStringLiteral("the file ends before its program headers (cut short?)");

    if (!file.seek(qint64(header.e_phoff)))
        return QStringLiteral("the program headers cannot be read");
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        if (file.read(reinterpret_cast<char *>(&segment), sizeof segment) != qint64(sizeof segment))
            return QStringLiteral("the program headers cannot be read");
        // The size in the file counts here, not the size in memory, which may rightly be larger
        // for zero-filled data.
        if (segment.p_type == PT_LOAD && !within(segment.p_offset, segment.p_filesz, size))
            return QStringLiteral("the file ends before its loadable segments (cut short?)");
    }
    return QString();
}
