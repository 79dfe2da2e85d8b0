// Names of new downloads: the recorded-name rule and uniqueness on disk and among running downloads.
#include "apps/ebank/ebank_ui/context/downloadnames.h"

#include <QString>

#include <gtest/gtest.h>

#include <set>

TEST(DownloadNames, RecordedNamesGiveTheNextNumber)
{
    struct Case {
        std::string suggested;
        std::vector<std::string> records;
        std::string expected;
    };
    const Case cases[] = {
        {"report.pdf", {}, "report.pdf"},
        {"report.pdf", {"report.pdf"}, "report(1).pdf"},
        {"report.pdf", {"report.pdf", "report(1).pdf"}, "report(2).pdf"},
        {"report.pdf", {"report(3).pdf", "report(1).pdf"}, "report(4).pdf"},
        {"report.pdf", {"report(1).pdf", "report.pdf"}, "report(2).pdf"},
        {"report.pdf", {"report.docx"}, "report(1).pdf"},
        {"report.pdf", {"reportage.pdf"}, "report(1).pdf"},
        {"report.pdf", {"report(2).docx"}, "report(3).pdf"},
        {"report.pdf", {"other.pdf", "rep"}, "report.pdf"},
        {"report.pdf", {"report( 7).pdf"}, "report(8).pdf"},
        {"report.pdf", {"report(x).pdf"}, "report(1).pdf"},
        {"report.pdf", {"report(-4).pdf"}, "report.pdf"},
        {"report.pdf", {"report(99999999999999999999).pdf"}, "report(2147483647).pdf"},
        {"a.tar.gz", {"a.tar.gz"}, "a.tar(1).gz"},
        {"README", {"README", "README(1)"}, "README"},
        {"回单.pdf", {"回单.pdf"}, "回单(1).pdf"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ebank_ui::RecordedDownloadName(c.suggested, c.records), c.expected) << c.suggested;
}

TEST(DownloadNames, TakenNamesOnDiskOrRunningAreSkipped)
{
    std::set<std::string> taken;
    auto isTaken = [&](const std::string &name) { return taken.count(name) > 0; };

    // Nothing taken: the recorded-name rule alone, so two same-named downloads of one run
    // are told apart only by the running-downloads check.
    EXPECT_EQ(ebank_ui::UniqueDownloadName("report.pdf", {}, isTaken), "report.pdf");
    taken = {"report.pdf"};  // a running download or a file on disk
    EXPECT_EQ(ebank_ui::UniqueDownloadName("report.pdf", {}, isTaken), "report(1).pdf");
    taken = {"report(1).pdf", "report(2).pdf"};
    EXPECT_EQ(ebank_ui::UniqueDownloadName("report.pdf", {"report.pdf"}, isTaken), "report(3).pdf");
    // A candidate that a record names is not given again even when its file is gone.
    taken = {"report(4).pdf"};
    EXPECT_EQ(ebank_ui::UniqueDownloadName("report.pdf", {"report(3).pdf", "report(1).pdf"}, isTaken),
              "report(2).pdf");
    taken = {"README"};
    EXPECT_EQ(ebank_ui::UniqueDownloadName("README", {}, isTaken), "README(1)");
    // Everything taken: no name.
    EXPECT_EQ(ebank_ui::UniqueDownloadName("x.bin", {}, [](const std::string &) { return true; }), "");
}

TEST(DownloadNames, LongNamesAreCutKeepingTheExtension)
{
    EXPECT_EQ(ebank_ui::FitDownloadName("short.pdf", 99), "short.pdf");
    EXPECT_EQ(ebank_ui::FitDownloadName(std::string(120, 'a') + ".pdf", 99), std::string(95, 'a') + ".pdf");
    std::string wide;
    for (int i = 0; i < 40; ++i)
        wide += "单";
    // 10 bytes: ".pdf" and two whole characters (6 bytes).
    EXPECT_EQ(ebank_ui::FitDownloadName(wide + ".pdf", 10), "单单.pdf");
    EXPECT_EQ(ebank_ui::FitDownloadName("abcdef", 3), "abc");
    EXPECT_EQ(ebank_ui::FitDownloadName("a.verylongextension", 5), "a.ver");
    EXPECT_EQ(ebank_ui::FitDownloadName("单单", 2), "");
}

// A page picks the name: nothing it picks may land hidden or as something the desktop runs.
TEST(DownloadNames, HiddenAndRunOnOpenNamesAreNotKeptAsGiven)
{
    const std::pair<std::string, std::string> cases[] = {
        {"report.pdf", "report.pdf"},
        {"README", "README"},
        {"回单.pdf", "回单.pdf"},
        {"a.b.c", "a.b.c"},
        {".bashrc", "_bashrc"},
        {"..profile", "__profile"},
        {".", "_"},
        {"..", "__"},
        {"", "download"},
        {"bank.desktop", "bank.desktop.download"},
        {"BANK.DESKTOP", "BANK.DESKTOP.download"},
        {"bank.desktop.", "bank.desktop..download"},
        {"bank.desktop ", "bank.desktop .download"},
        // Judged after every trim, in any order: dots, blanks and characters that show nothing.
        {"bank.desktop.\u200B.", "bank.desktop.\u200B..download"},
        {"bank.jar\u3000\u00AD", "bank.jar\u3000\u00AD.download"},
        {"bank.desktop\u0301", "bank.desktop\u0301"},   // a visible accent makes another kind
        {".desktop", "_desktop"},
        {".x.desktop", "_x.desktop.download"},
        {"old.kdelnk", "old.kdelnk.download"},
        {"tool.jar", "tool.jar.download"},
        {"desktop", "desktop"},
        {"my.desktop.pdf", "my.desktop.pdf"},
        {"notes.desktopx", "notes.desktopx"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ebank_ui::HarmlessDownloadName(c.first), c.second) << c.first;
}

// A suggested name is judged as it will land and as a person sees it: its last segment, the
// invisible characters at either end gone, cut to the folder's limit, and only then guarded.
TEST(DownloadNames, SavedNamesAreGuardedAsTheyLand)
{
    const std::string zeroWidthSpace = "\u200B";
    const std::pair<std::string, std::string> cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../.profile", "_profile"},
        {"a/b/bank.desktop", "bank.desktop.download"},
        {"dir/", "download"},
        {" report.pdf\t", "report.pdf"},
        {zeroWidthSpace + ".bashrc", "_bashrc"},
        {"\u200D\u2060\uFEFF\u202E\u00AD .bashrc", "_bashrc"},
        {"\xF3\xA0\x80\xA0.bashrc", "_bashrc"},   // a tag space, outside the 16-bit range
        {zeroWidthSpace, "download"},
        {"回" + zeroWidthSpace + "单.pdf", "回" + zeroWidthSpace + "单.pdf"},
        // Characters that show nothing at the end go as those at the start do: zero-width
        // space, soft hyphen, variation selector, direction mark, word joiner, tag, filler.
        {"evil.desktop" + zeroWidthSpace, "evil.desktop.download"},
        {"evil.desktop\u00AD", "evil.desktop.download"},
        {"evil.desktop\uFE0F", "evil.desktop.download"},
        {"evil.desktop\u200E", "evil.desktop.download"},
        {"evil.desktop\u2060", "evil.desktop.download"},
        {"evil.desktop\xF3\xA0\x80\xA0", "evil.desktop.download"},
        {"evil.jar\u3164\u034F \t", "evil.jar.download"},
        {"\u202Eevil.desktop\u202C", "evil.desktop.download"},
        {"report.pdf\u200B", "report.pdf"},
        {"café", "café"},
        {"cafe\u0301", "cafe\u0301"},   // the accent shows
        // Cut first: what the cut leaves is what the rules see.
        {std::string(83, 'A') + ".desktop" + std::string(100, 'x'), std::string(82, 'A') + ".download"},
        {std::string(87, 'A') + ".jar" + std::string(100, 'x'), std::string(82, 'A') + ".download"},
        {std::string(120, 'A') + ".desktop", std::string(82, 'A') + ".download"},
        {"." + std::string(120, 'A') + ".pdf", "_" + std::string(86, 'A') + ".pdf"},
    };
    for (const auto &c : cases) {
        // Room for 91 bytes, as a short folder leaves: 99 for the record, less a "(n)".
        const std::string saved = ebank_ui::SavedDownloadName(c.first, 91);
        EXPECT_EQ(saved, c.second) << c.first;
        EXPECT_LE(saved.size(), 91u) << c.first;
    }
}

// However little room a long download folder leaves, what is saved fits it, is not hidden and
// is nothing the desktop runs; where no such name fits, there is none.
TEST(DownloadNames, ATightRoomNeverBringsBackANameTheDesktopRuns)
{
    std::string invalid;
    for (int i = 0; i < 29; ++i)
        invalid += "\uFFFD";   // what undecodable bytes become
    const std::string names[] = {
        "a.desktop", "a.desktop.download", "bank.desktop\u200B", "statement.jar", ".bashrc", "x.kdelnk.",
        invalid,     invalid + ".pdf",     "回单回单回单.pdf",  "",              "report.pdf",
    };
    for (const std::string &name : names) {
        for (size_t room = 0; room <= 40; ++room) {
            SCOPED_TRACE(name + " in " + std::to_string(room));
            const std::string saved = ebank_ui::SavedDownloadName(name, room);
            if (saved.empty())
                continue;
            EXPECT_LE(saved.size(), room);
            EXPECT_NE(saved[0], '.');
            EXPECT_FALSE(ebank_ui::RunsWhenOpened(saved));
            EXPECT_EQ(QString::fromStdString(saved).toStdString(), saved) << "cut inside a character";
        }
    }
    // The cases a cut used to turn back into a launcher, and where the guard still fits.
    EXPECT_EQ(ebank_ui::SavedDownloadName("a.desktop", 9), "");
    EXPECT_EQ(ebank_ui::SavedDownloadName("a.desktop", 10), "a.download");
    EXPECT_EQ(ebank_ui::SavedDownloadName("a.desktop", 4), "a.de");
    EXPECT_EQ(ebank_ui::SavedDownloadName("report.pdf", 0), "");
    EXPECT_EQ(ebank_ui::SavedDownloadName("report.pdf", 5), "r.pdf");
}
