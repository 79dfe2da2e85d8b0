// The parsers are fed with fixture text; nothing here reads the machine's own facts.
#include "platform/system_info/cpu_info.h"
#include "platform/system_info/dmi_info.h"
#include "platform/system_info/machine_id.h"
#include "platform/system_info/memory_info.h"
#include "platform/system_info/network_interfaces.h"
#include "platform/system_info/os_release.h"

#include <gtest/gtest.h>

namespace {

// Two processors with different brands, and a "model" line ahead of "model name": matching by
// prefix or taking the last brand would fail the test.
const char kIntelCpuinfo[] =
    "processor\t: 0\n"
    "vendor_id\t: GenuineIntel\n"
    "cpu family\t: 6\n"
    "model\t\t: 158\n"
    "model name\t: Intel(R) Core(TM) i7-8750H CPU @ 2.20GHz\n"
    "stepping\t: 10\n"
    "flags\t\t: fpu vme de pse tsc msr\n"
    "\n"
    "processor\t: 1\n"
    "vendor_id\t: GenuineIntel\n"
    "model name\t: Other brand that must not be taken\n";

// Has no "model name" line, so the brand must come out empty.
const char kArmCpuinfo[] =
    "processor\t: 0\n"
    "BogoMIPS\t: 48.00\n"
    "Features\t: fp asimd evtstrm\n"
    "CPU implementer\t: 0x41\n";

TEST(CpuBrand, TakesFirstModelNameWithOneLineEnd)
{
    // The second row has a blank before the colon, then trailing blanks and a carriage return;
    // trimming removes them before the single line end is added. A key without a value gives the
    // empty text, not a lone line end.
    struct Case { const char *text; const char *expected; } cases[] = {
        {kIntelCpuinfo, "Intel(R) Core(TM) i7-8750H CPU @ 2.20GHz\n"},
        {"model name : AMD Ryzen 7 5800X 8-Core Processor   \r\n", "AMD Ryzen 7 5800X 8-Core Processor\n"},
        {kArmCpuinfo, ""},
        {"model name\t:\n", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(system_info::cpuBrandFromCpuinfo(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.text;
}

TEST(Memory, MemTotalInMegabytes)
{
    // The first row rounds 15932.3 down, 8388608 kB is exactly 8192 MiB, and 1023 kB is less than
    // one MiB. The second row has MemTotal on its second line, which needs the pattern's
    // multi-line anchors.
    struct Case { const char *text; qint64 expected; } cases[] = {
        {"MemTotal:       16314676 kB\nMemFree:         1234567 kB\nMemAvailable:    8000000 kB\n", 15932},
        {"MemFree:         1234567 kB\nMemTotal:        8388608 kB\n", 8192},
        {"MemTotal:        1023 kB\n", 0},
        {"MemFree:         1234567 kB\n", 0},
        {"MemTotal:       lots kB\n", 0},
        {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(system_info::totalMemoryMbFromMeminfo(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(OsRelease, VersionIdUnquoted)
{
    // NAME is also the tail of PRETTY_NAME, and VERSION the start of VERSION_ID, so keys have to
    // be compared whole.
    const char debian[] =
        "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
        "NAME=\"Debian GNU/Linux\"\n"
        "VERSION_ID=\"12\"\n"
        "VERSION=\"12 (bookworm)\"\n"
        "ID=debian\n";
    // The comment row holds a VERSION_ID of its own that must be ignored. The row with the doubled
    // escapes is VERSION_ID="1.\"2" in file form and must lose its outer quotes and the backslash.
    struct Case { const char *text; const char *expected; } cases[] = {
        {debian, "12"},
        {"# comment VERSION_ID=9\nVERSION_ID=22.04\n", "22.04"},
        {"VERSION_ID='39'\n", "39"},
        {"VERSION_ID=\"1.\\\"2\"\n", "1.\"2"},
        {"PRETTY_NAME=\"Debian GNU/Linux trixie/sid\"\nID=debian\n", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(system_info::osVersionFromOsRelease(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.text;
    // Blanks, the slash and the parentheses inside the quotes must survive.
    EXPECT_EQ(system_info::osReleaseValue(QString::fromUtf8(debian), QStringLiteral("PRETTY_NAME")),
              QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
}

TEST(OsRelease, NameForPeople)
{
    // The rows go down the fallbacks: PRETTY_NAME, then NAME with VERSION_ID, then NAME alone
    // without a trailing blank, and last the fixed "Linux".
    struct Case { const char *text; const char *expected; } cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\nVERSION_ID=39\n", "Fedora 39"},
        {"NAME=\"Arch Linux\"\n", "Arch Linux"},
        {"ID=unknown\n", "Linux"},
        {"", "Linux"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(system_info::osNameFromOsRelease(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.text;
}

TEST(MachineId, ThirtyTwoLowerCaseHexDigitsOrNothing)
{
    // The line end is trimmed before the match. Upper-case digits are rejected rather than
    // converted, and the fourth row is rejected because it has 30 digits instead of 32.
    struct Case { const char *text; const char *expected; } cases[] = {
        {"3d1219c7c4c5404aaa1f6d2a48adfda4\n", "3d1219c7c4c5404aaa1f6d2a48adfda4"},
        {"uninitialized\n", ""},   // systemd's placeholder before the first boot
        {"3D1219C7C4C5404AAA1F6D2A48ADFDA4\n", ""},
        {"3d1219c7c4c5404aaa1f6d2a48adfd\n", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(system_info::machineIdFromText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.text;
}

TEST(Dmi, ValueWithoutLineEnd)
{
    EXPECT_EQ(system_info::dmiValue(QStringLiteral("C02XK1ABJGH5\n")), QStringLiteral("C02XK1ABJGH5"));
    EXPECT_EQ(system_info::dmiValue(QStringLiteral("  PF1ABCDE \n")), QStringLiteral("PF1ABCDE"));
    // A null text stands for a file that could not be read; it stays empty.
    EXPECT_EQ(system_info::dmiValue(QString()), QString());
}

TEST(HardwareAddress, LoopbackAndAllZeroAreAbsent)
{
    // The last row shows that the loopback flag outweighs a usable address. The row before it has
    // the same address, already in upper case, and comes back unchanged.
    struct Case { const char *reported; bool loopback; const char *expected; } cases[] = {
        {"00:00:00:00:00:00", true, ""},          // lo
        {"00:00:00:00:00:00", false, ""},         // tunnels and similar
        {"", false, ""},
        {"a4:83:e7:01:02:03", false, "A4:83:E7:01:02:03"},
        {"02:42:AC:11:00:01", false, "02:42:AC:11:00:01"},  // docker0
        {"02:42:AC:11:00:01", true, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(system_info::effectiveHardwareAddress(QString::fromUtf8(c.reported), c.loopback),
                  QString::fromUtf8(c.expected))
            << c.reported;
}

}  // namespace
