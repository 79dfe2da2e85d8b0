// The crypto SDK loader with the library absent, with a build that lacks one export, with copies
// of the stand-in cut short, and with the stand-in the client ships. The loader is
// process-wide, so one test walks the states.
#include "apps/ebank/bridge/gmelibraryloader.h"

#include "testsupport/log_capture.h"
#include "testsupport/test_environment.h"
#include "testsupport/test_files.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The seven pointers, in the loader's binding order.
std::vector<const void *> pointers()
{
    return {reinterpret_cast<const void *>(GMELibraryLoader::sse_api_mac_init),
            reinterpret_cast<const void *>(GMELibraryLoader::sse_gme_business_key_setup),
            reinterpret_cast<const void *>(GMELibraryLoader::sse_gme2_business_key_enc),
            reinterpret_cast<const void *>(GMELibraryLoader::sse_gme2_business_key_dec),
            reinterpret_cast<const void *>(GMELibraryLoader::gme_sm3_hmac),
            reinterpret_cast<const void *>(GMELibraryLoader::gme_sm3_hmac_verify),
            reinterpret_cast<const void *>(GMELibraryLoader::sse_out_data_st_cleanup)};
}

bool allNull()
{
    for (const void *p : pointers()) {
        if (p)
            return false;
    }
    return true;
}

bool noneNull()
{
    for (const void *p : pointers()) {
        if (!p)
            return false;
    }
    return true;
}

}  // namespace

TEST(GMELibraryLoader, BindsAllSevenFunctionsOrNone)
{
    ASSERT_TRUE(allNull());

    // Without a file name of its own, the loader takes the configured one: by default the
    // library in the application folder (here the test programs' folder, which has none).
    {
        testsupport::LogCapture log;
        EXPECT_FALSE(GMELibraryLoader::initialize());
        EXPECT_TRUE(allNull());
        EXPECT_EQ(GMELibraryLoader::m_lib.fileName(),
                  QCoreApplication::applicationDirPath() + QStringLiteral("/libGM-Dyld-mac.so"));
        ASSERT_EQ(log.lines().size(), 1) << log.text().toStdString();
        EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("Failed to load library: ")));
        EXPECT_TRUE(log.lines()[0].contains(QStringLiteral("libGM-Dyld-mac.so"))) << log.text().toStdString();
    }

    // A library without gme_sm3_hmac_verify: what did resolve is dropped with the library.
    GMELibraryLoader::m_lib.setFileName(QStringLiteral(CRYPTO_SDK_WITHOUT_VERIFY));
    {
        testsupport::LogCapture log;
        EXPECT_FALSE(GMELibraryLoader::initialize());
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Failed to resolve some functions")});
    }
    EXPECT_FALSE(GMELibraryLoader::m_lib.isLoaded());
    EXPECT_TRUE(allNull());

    // The stand-in cut short, as an interrupted install or a full disk while copying leaves it:
    // refused before the loader maps it (mapping it would end the process), as one that does
    // not load.
    const QString shipped = testsupport::appDir() + QStringLiteral("/libGM-Dyld-mac.so");
    const QByteArray whole = testsupport::fileContent(shipped);
    ASSERT_GT(whole.size(), 20000);
    QTemporaryDir cutCopies;
    for (int size : {0, 40, 1000, 5000, 20000}) {
        const QString cut = cutCopies.filePath(QStringLiteral("%1/libGM-Dyld-mac.so").arg(size));
        testsupport::writeFile(cut, whole.left(size));
        GMELibraryLoader::m_lib.setFileName(cut);
        testsupport::LogCapture log;
        EXPECT_FALSE(GMELibraryLoader::initialize()) << size;
        EXPECT_FALSE(GMELibraryLoader::m_lib.isLoaded()) << size;
        EXPECT_TRUE(allNull()) << size;
        ASSERT_EQ(log.lines().size(), 1) << log.text().toStdString();
        EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("Failed to load library: ")) && log.lines()[0].contains(cut))
            << log.text().toStdString();
    }

    // The stand-in the client ships beside it.
    GMELibraryLoader::m_lib.setFileName(shipped);
    {
        testsupport::LogCapture log;
        EXPECT_TRUE(GMELibraryLoader::initialize());
        EXPECT_TRUE(noneNull());
        EXPECT_TRUE(log.lines().isEmpty()) << log.text().toStdString();
    }
    EXPECT_TRUE(GMELibraryLoader::m_lib.isLoaded());
    // A second call binds the seven again.
    EXPECT_TRUE(GMELibraryLoader::initialize());
    EXPECT_TRUE(noneNull());

    // The bound functions are the library's own: they answer.
    char mac[gme_sdk::kHmacBufferSize] = {};
    EXPECT_EQ(GMELibraryLoader::gme_sm3_hmac("abc", 3, mac), gme_sdk::kNoBusinessKey);

    GMELibraryLoader::unload();
    EXPECT_FALSE(GMELibraryLoader::m_lib.isLoaded());
    EXPECT_TRUE(allNull());
    GMELibraryLoader::unload();  // nothing loaded: nothing happens
    EXPECT_TRUE(allNull());
}
