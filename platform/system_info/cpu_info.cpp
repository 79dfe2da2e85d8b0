/*
 * Reads processor facts: the CPUID registers through the compiler's helper, and the brand text by
 * scanning /proc/cpuinfo line by line. The scan takes its text as an argument, so it works without
 * the real file.
 */
#include "platform/system_info/cpu_info.h"

#include "platform/system_info/text_file.h"

#include <QStringList>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace system_info {

CpuidRegisters cpuid(std::uint32_t leaf)
{
    CpuidRegisters r;
#if defined(__x86_64__) || defined(__i386__)
    unsigned int a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid checks the highest supported leaf first and leaves the registers alone
    // (our zeros) when the leaf is not supported.
    if (__get_cpuid(leaf, &a, &b, &c, &d)) {
        r.eax = a;
        r.ebx = b;
        r.ecx = c;
        r.edx = d;
    }
#else
    (void)leaf;
#endif
    return r;
}

QString cpuBrandFromCpuinfo(const QString &cpuinfoText)
{
    const QStringList lines = cpuinfoText.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        // The whole key must match, so a "model" line is passed over.
        if (line.left(colon).trimmed() != QLatin1String("model name"))
            continue;
        const QString brand = line.mid(colon + 1).trimmed();
        // An empty value ends the search; the lines of later processors are not tried.
        if (brand.isEmpty())
            return QString();
        return brand + QLatin1Char('\n');
    }
    return QString();
}

QString cpuBrand()
{
    return cpuBrandFromCpuinfo(readTextFile(QStringLiteral("/proc/cpuinfo")));
}

}  // namespace system_info
