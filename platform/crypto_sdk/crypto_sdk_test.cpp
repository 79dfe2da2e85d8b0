// The stand-in crypto SDK library through its exported functions: its packets and HMACs
// checked against OpenSSL (keys derived with OpenSSL's X9.63 KDF over SM3), its data-folder
// records and its error numbers.
#include "platform/crypto_sdk/gme_sdk.h"

#include "smcrypto/crypto_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

extern "C" {
int sse_api_mac_init(const char *, const char *);
int sse_gme_business_key_setup(const char *, const char *, const char *);
int sse_gme2_business_key_enc(const char *, const char *, const char *, uint64_t, int, SdkOutData *);
int sse_gme2_business_key_dec(const char *, const char *, SdkOutData *);
int gme_sm3_hmac(const char *, int32_t, char *);
int gme_sm3_hmac_verify(const char *, uint64_t, const char *);
int sse_out_data_st_cleanup(SdkOutData *);
}

using namespace crypto_test;
using namespace gme_sdk;

namespace {

void appendLengthPrefixed(Bytes &bytes, const std::string &text)
{
    const uint32_t n = static_cast<uint32_t>(text.size());
    for (int shift : {24, 16, 8, 0})
        bytes.push_back(static_cast<unsigned char>(n >> shift));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// The 80 derived bytes as OpenSSL computes them: SM4 key, packet MAC key, HMAC key.
struct Keys
{
    Bytes cipher, packetMac, hmac;
};
Keys opensslKeys(const std::string &businessId, const std::string &keyVersion, const std::string &token)
{
    Bytes z;
    for (const std::string *part : {&businessId, &keyVersion, &token})
        appendLengthPrefixed(z, *part);
    const Bytes all = opensslX963Sm3(z, 80);
    return {Bytes(all.begin(), all.begin() + 16), Bytes(all.begin() + 16, all.begin() + 48),
            Bytes(all.begin() + 48, all.end())};
}

std::string encrypt(const std::string &businessId, const std::string &data, int *result = nullptr)
{
    SdkOutData out = {nullptr, 0};
    const int n = sse_gme2_business_key_enc(businessId.c_str(), "001", data.data(), data.size(), 0, &out);
    if (result)
        *result = n;
    const std::string text = out.data ? std::string(out.data) : std::string();
    sse_out_data_st_cleanup(&out);
    return text;
}

int decrypt(const std::string &businessId, const std::string &packet, std::string *plain)
{
    SdkOutData out = {nullptr, 0};
    const int n = sse_gme2_business_key_dec(businessId.c_str(), packet.c_str(), &out);
    if (out.data)
        plain->assign(out.data, static_cast<size_t>(out.size));
    sse_out_data_st_cleanup(&out);
    return n;
}

class CryptoSdk : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    std::string dataFolder() const { return QDir(folder.path()).filePath(QStringLiteral("sse")).toStdString(); }
    void setUp(const std::string &businessId, const std::string &keyVersion, const std::string &token)
    {
        ASSERT_EQ(sse_api_mac_init(businessId.c_str(), dataFolder().c_str()), kOk);
        ASSERT_EQ(sse_gme_business_key_setup(businessId.c_str(), keyVersion.c_str(), token.c_str()), kOk);
    }
    QTemporaryDir folder;
};

}  // namespace

// Runs first: nothing is set up in the process yet.
TEST_F(CryptoSdk, ErrorNumbersForBadInputAndMissingState)
{
    char mac[kHmacBufferSize] = {};
    EXPECT_EQ(gme_sm3_hmac("abc", 3, mac), kNoBusinessKey);
    EXPECT_EQ(gme_sm3_hmac_verify("abc", 3, std::string(64, 'A').c_str()), kNoBusinessKey);
    EXPECT_EQ(sse_gme_business_key_setup("never-initialised", "1", "t"), kNotInitialised);
    EXPECT_EQ(sse_api_mac_init("B1", dataFolder().c_str()), kOk);
    int n = 0;
    encrypt("B1", "data", &n);
    EXPECT_EQ(n, kNoBusinessKey);

    const std::string folderPath = dataFolder();
    struct Case {
        const char *what;
        int result;
        int expected;
    };
    SdkOutData out = {nullptr, 0};
    const Case cases[] = {
        {"init without business id", sse_api_mac_init("", folderPath.c_str()), kBadArgument},
        {"init without folder", sse_api_mac_init("B1", nullptr), kBadArgument},
        {"setup with empty token", sse_gme_business_key_setup("B1", "1", ""), kBadArgument},
        {"setup without key version", sse_gme_business_key_setup("B1", nullptr, "t"), kBadArgument},
        {"enc without record", sse_gme2_business_key_enc("B1", "001", "x", 1, 0, nullptr), kBadArgument},
        {"enc of null data", sse_gme2_business_key_enc("B1", "001", nullptr, 4, 0, &out), kBadArgument},
        {"enc of another version", sse_gme2_business_key_enc("B1", "002", "x", 1, 0, &out), kBadVersion},
        {"dec of empty packet", sse_gme2_business_key_dec("B1", "", &out), kBadArgument},
        {"hmac without buffer", gme_sm3_hmac("abc", 3, nullptr), kBadArgument},
        {"hmac of negative length", gme_sm3_hmac("abc", -1, mac), kBadArgument},
        {"verify without hmac", gme_sm3_hmac_verify("abc", 3, ""), kBadArgument},
        {"cleanup of no record", sse_out_data_st_cleanup(nullptr), kBadArgument},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    EXPECT_EQ(out.data, nullptr);

    // A file where the data folder should be.
    const QString blocked = folder.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(sse_api_mac_init("B1", blocked.toUtf8().constData()), kDataFolder);
    EXPECT_EQ(sse_api_mac_init("B1", (blocked + QStringLiteral("/sse")).toUtf8().constData()), kDataFolder);
}

TEST_F(CryptoSdk, PacketsAreSm4CbcWithHmacSm3AsOpenSslComputesThem)
{
    const std::string businessId = "DORVAN-BIZ-7";
    setUp(businessId, "3", "token-for-tests");
    const Keys keys = opensslKeys(businessId, "3", "token-for-tests");
    Bytes header;
    appendLengthPrefixed(header, "001");
    appendLengthPrefixed(header, businessId);

    std::mt19937 rng(4117);
    for (size_t size : {0u, 1u, 15u, 16u, 17u, 1000u}) {
        Bytes data = randomBytes(rng, size);
        const std::string text(data.begin(), data.end());
        int n = -1;
        const std::string packet = encrypt(businessId, text, &n);
        ASSERT_EQ(n, kOk) << size;
        ASSERT_EQ(packet.substr(0, 3), "001");
        const Bytes bytes = fromHex(packet.substr(3));
        ASSERT_EQ(bytes.size(), 16 + (size / 16 + 1) * 16 + 32) << size;
        EXPECT_EQ(toHex(bytes), packet.substr(3)) << "upper-case hex";

        const Bytes iv(bytes.begin(), bytes.begin() + 16);
        const Bytes cipher(bytes.begin() + 16, bytes.end() - 32);
        const Bytes mac(bytes.end() - 32, bytes.end());
        Bytes macInput = header;
        macInput.insert(macInput.end(), bytes.begin(), bytes.end() - 32);
        EXPECT_EQ(mac, opensslHmacSm3(keys.packetMac, macInput)) << size;
        EXPECT_EQ(opensslSm4(true, false, true, keys.cipher.data(), iv.data(), cipher), data) << size;

        std::string plain = "stale";
        EXPECT_EQ(decrypt(businessId, packet, &plain), kOk) << size;
        EXPECT_EQ(plain, text) << size;
    }
    // A fresh IV each time: the same data never gives the same packet.
    EXPECT_NE(encrypt(businessId, "same"), encrypt(businessId, "same"));
}

TEST_F(CryptoSdk, ChangedForeignOrMalformedPacketsAreRefused)
{
    setUp("BIZ-A", "1", "token-a");
    setUp("BIZ-B", "1", "token-b");
    const std::string packet = encrypt("BIZ-A", "转账 100.00 元");
    ASSERT_FALSE(packet.empty());
    std::string plain;
    ASSERT_EQ(decrypt("BIZ-A", packet, &plain), kOk);
    EXPECT_EQ(plain, "转账 100.00 元");

    std::string changed = packet;
    changed[40] = changed[40] == '0' ? '1' : '0';
    std::string lowerCase = packet;
    for (char &c : lowerCase)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Case {
        const char *what;
        std::string business;
        std::string packet;
        int expected;
    };
    const Case cases[] = {
        {"one digit changed", "BIZ-A", changed, kMismatch},
        {"another business's key", "BIZ-B", packet, kMismatch},
        {"hex in lower case", "BIZ-A", lowerCase, kOk},
        {"another version", "BIZ-A", "002" + packet.substr(3), kBadVersion},
        {"cut short", "BIZ-A", packet.substr(0, packet.size() - 2), kBadPacket},
        {"odd length", "BIZ-A", packet.substr(0, packet.size() - 1), kBadPacket},
        {"not hex", "BIZ-A", packet.substr(0, 10) + "XY" + packet.substr(12), kBadPacket},
        {"version only", "BIZ-A", "001", kBadPacket},
        {"business without key", "BIZ-C", packet, kNoBusinessKey},
    };
    for (const Case &c : cases) {
        std::string out;
        EXPECT_EQ(decrypt(c.business, c.packet, &out), c.expected) << c.what;
        if (c.expected != kOk) {
            EXPECT_TRUE(out.empty()) << c.what;
        }
    }
}

TEST_F(CryptoSdk, HmacIsHmacSm3UnderTheKeySetUpLast)
{
    setUp("BIZ-H", "2", "token-h");
    const Keys keys = opensslKeys("BIZ-H", "2", "token-h");
    const std::string data = "amount=100.00&payee=张三";
    char mac[kHmacBufferSize];
    std::memset(mac, 0, sizeof mac);
    ASSERT_EQ(gme_sm3_hmac(data.data(), static_cast<int32_t>(data.size()), mac), kOk);
    EXPECT_EQ(std::string(mac), toHex(opensslHmacSm3(keys.hmac, Bytes(data.begin(), data.end()))));
    EXPECT_EQ(std::strlen(mac), 64u);

    std::string lower(mac);
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string changedData = data;
    changedData[0] = 'A';
    std::string changedMac(mac);
    changedMac[63] = changedMac[63] == '0' ? '1' : '0';
    EXPECT_EQ(gme_sm3_hmac_verify(data.data(), data.size(), mac), kOk);
    EXPECT_EQ(gme_sm3_hmac_verify(data.data(), data.size(), lower.c_str()), kOk);
    EXPECT_EQ(gme_sm3_hmac_verify(changedData.data(), changedData.size(), mac), kMismatch);
    EXPECT_EQ(gme_sm3_hmac_verify(data.data(), data.size(), changedMac.c_str()), kMismatch);
    EXPECT_EQ(gme_sm3_hmac_verify(data.data(), data.size(), changedMac.substr(0, 62).c_str()), kMismatch);

    // Another business set up later takes over the HMAC functions.
    setUp("BIZ-I", "2", "token-i");
    EXPECT_EQ(gme_sm3_hmac_verify(data.data(), data.size(), mac), kMismatch);
}

TEST_F(CryptoSdk, DataFolderHoldsOneOwnerOnlyRecordPerBusinessWithoutSecrets)
{
    const QString nested = folder.filePath(QStringLiteral("a/b/sse"));
    ASSERT_EQ(sse_api_mac_init("BIZ-R", nested.toUtf8().constData()), kOk);
    const QString record = nested + QStringLiteral("/42495A2D52.state");  // hex of "BIZ-R"
    ASSERT_TRUE(QFileInfo::exists(record));
    EXPECT_EQ(QFileInfo(record).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);

    ASSERT_EQ(sse_gme_business_key_setup("BIZ-R", "7", "secret-token-r"), kOk);
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("keyVersion=7\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("keyCheck=")) << text.toStdString();
    EXPECT_FALSE(text.contains("secret-token-r"));
    const Keys keys = opensslKeys("BIZ-R", "7", "secret-token-r");
    for (const Bytes *key : {&keys.cipher, &keys.packetMac, &keys.hmac})
        EXPECT_FALSE(text.contains(QByteArray::fromStdString(toHex(*key)).left(16)));
    EXPECT_EQ(QDir(nested).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // The key survives a new initialisation of its business (another window's start).
    ASSERT_EQ(sse_api_mac_init("BIZ-R", nested.toUtf8().constData()), kOk);
    std::string plain;
    EXPECT_EQ(decrypt("BIZ-R", encrypt("BIZ-R", "still here"), &plain), kOk);
    EXPECT_EQ(plain, "still here");
}

TEST_F(CryptoSdk, CleanupEmptiesTheRecord)
{
    setUp("BIZ-C", "1", "t");
    SdkOutData out = {nullptr, 0};
    ASSERT_EQ(sse_gme2_business_key_enc("BIZ-C", "001", "abc", 3, 0, &out), kOk);
    ASSERT_NE(out.data, nullptr);
    EXPECT_EQ(out.size, std::strlen(out.data));
    EXPECT_EQ(sse_out_data_st_cleanup(&out), kOk);
    EXPECT_EQ(out.data, nullptr);
    EXPECT_EQ(out.size, 0u);
    EXPECT_EQ(sse_out_data_st_cleanup(&out), kOk);
}
