#pragma once

#include "platform/crypto_sdk/gme_sdk.h"

#include <QLibrary>

// The process-wide holder of the crypto SDK library and of the seven library functions the
// crypto page commands call. The library is loaded at run time by file name, never linked.
// Either all seven pointers are bound or all are null; a null pointer tells every caller that
// the library is not there. The main window's constructor calls initialize() once, before any
// page can call a command; nothing writes the pointers afterwards. Main thread only.
class GMELibraryLoader
{
public:
    GMELibraryLoader() = delete;

    // Loads the library unless it is loaded already and binds the functions. Without a file
    // name set on m_lib, it takes the configured one (BuildSettings::cryptoSdkLibraryPath).
    // A load failure writes the warning "Failed to load library:" with the loader's error
    // text and returns false; so does a file that fails ElfLibraryFault, without loading it.
    static bool initialize();
    // Binds the seven functions by export name; true when all are bound. Otherwise warns
    // "Failed to resolve some functions", unloads the library and clears every pointer.
    static bool resolveFunctions();
    // Unloads the library and clears every pointer; the client itself never calls it.
    static void unload();

    static QLibrary m_lib;
    static gme_sdk::ApiInit sse_api_mac_init;
    static gme_sdk::BusinessKeySetup sse_gme_business_key_setup;
    static gme_sdk::BusinessKeyEncrypt sse_gme2_business_key_enc;
    static gme_sdk::BusinessKeyDecrypt sse_gme2_business_key_dec;
    static gme_sdk::Sm3Hmac gme_sm3_hmac;
    static gme_sdk::Sm3HmacVerify gme_sm3_hmac_verify;
    static gme_sdk::OutDataCleanup sse_out_data_st_cleanup;

private:
    static void clearFunctions();
};
