/*
 * Loads the crypto SDK at run time and keeps its entry points in static members that the whole
 * process shares. initialize() settles the file name, checks and loads the file, and hands over to
 * resolveFunctions(), which binds by export name and undoes the load when a name is missing. That
 * failure path and unload() both end in clearFunctions(), so the pointers never outlast a release
 * of the library.
 */
#include "apps/ebank/bridge/gmelibraryloader.h"

#include "apps/ebank/bridge/elflibrarycheck.h"
#include "apps/ebank/services/config/buildsettings.h"

#include <QDebug>

QLibrary GMELibraryLoader::m_lib;
gme_sdk::ApiInit GMELibraryLoader::sse_api_mac_init = nullptr;
gme_sdk::BusinessKeySetup GMELibraryLoader::sse_gme_business_key_setup = nullptr;
gme_sdk::BusinessKeyEncrypt GMELibraryLoader::sse_gme2_business_key_enc = nullptr;
gme_sdk::BusinessKeyDecrypt GMELibraryLoader::sse_gme2_business_key_dec = nullptr;
gme_sdk::Sm3Hmac GMELibraryLoader::gme_sm3_hmac = nullptr;
gme_sdk::Sm3HmacVerify GMELibraryLoader::gme_sm3_hmac_verify = nullptr;
gme_sdk::OutDataCleanup GMELibraryLoader::sse_out_data_st_cleanup = nullptr;

namespace {

template <typename Function>
void bind(Function &pointer, const char *name)
{
    // The type comes from the member passed in, so the cast follows its declaration. A missing
    // export gives null, which resolveFunctions() tests after binding all seven.
    pointer = reinterpret_cast<Function>(GMELibraryLoader::m_lib.resolve(name));
}

}  // namespace

bool GMELibraryLoader::initialize()
{
    // A name set earlier wins, and the configured one stays in m_lib for later calls.
    if (m_lib.fileName().isEmpty())
        m_lib.setFileName(BuildSettings::instance().cryptoSdkLibraryPath());
    // When the library is loaded already, the file check and the load are skipped and the pointers
    // are just bound again.
    if (!m_lib.isLoaded()) {
        // A cut-short file would end the client inside the loader: it is refused as one that
        // does not load, and the crypto commands answer that the library is not there.
        const QString fault = ElfLibraryFault(m_lib.fileName());
        if (!fault.isEmpty()) {
            qWarning().noquote() << "Failed to load library:" << m_lib.fileName() + QStringLiteral(": ") + fault;
            return false;
        }
        if (!m_lib.load()) {
            qWarning().noquote() << "Failed to load library:" << m_lib.errorString();
            return false;
        }
    }
    return resolveFunctions();
}

bool GMELibraryLoader::resolveFunctions()
{
    bind(sse_api_mac_init, "sse_api_mac_init");
    bind(sse_gme_business_key_setup, "sse_gme_business_key_setup");
    bind(sse_gme2_business_key_enc, "sse_gme2_business_key_enc");
    bind(sse_gme2_business_key_dec, "sse_gme2_business_key_dec");
    bind(gme_sm3_hmac, "gme_sm3_hmac");
    bind(gme_sm3_hmac_verify, "gme_sm3_hmac_verify");
    bind(sse_out_data_st_cleanup, "sse_out_data_st_cleanup");
    if (sse_api_mac_init && sse_gme_business_key_setup && sse_gme2_business_key_enc && sse_gme2_business_key_dec
        && gme_sm3_hmac && gme_sm3_hmac_verify && sse_out_data_st_cleanup)
        return true;
    qWarning() << "Failed to resolve some functions";
    // No half-bound library: whatever resolved goes with it.
    if (m_lib.isLoaded())
        m_lib.unload();
    // The functions that did resolve still hold addresses inside the released library, so they
    // must go too.
    clearFunctions();
    return false;
}

void GMELibraryLoader::unload()
{
    if (!m_lib.isLoaded())
        return;
    m_lib.unload();
    clearFunctions();
}

void GMELibraryLoader::clearFunctions()
{
    sse_api_mac_init = nullptr;
    sse_gme_business_key_setup = nullptr;
    sse_gme2_business_key_enc = nullptr;
    sse_gme2_business_key_dec = nullptr;
    gme_sm3_hmac = nullptr;
    gme_sm3_hmac_verify = nullptr;
    sse_out_data_st_cleanup = nullptr;
}
