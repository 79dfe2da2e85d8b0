#pragma once

#include <QString>

#include <cstdint>

namespace system_info {

struct CpuidRegisters
{
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;
};

// The processor's CPUID registers for a leaf; all zero when the leaf is beyond the processor's
// highest leaf or the machine is not x86.
CpuidRegisters cpuid(std::uint32_t leaf);

// The processor's brand text from /proc/cpuinfo text: the value of the first "model name" line
// followed by one line end, the form the brand query of other platforms prints. The empty
// text when no such line exists.
QString cpuBrandFromCpuinfo(const QString &cpuinfoText);

// The same, read from /proc/cpuinfo.
QString cpuBrand();

}  // namespace system_info
