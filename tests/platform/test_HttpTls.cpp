// TLS verification stays on: a server whose certificate no authority signed is refused.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/HttpClient.h"
#include "tests/support/TempFolder.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

// A self-signed certificate for 127.0.0.1, written as PEM files.
void WriteSelfSigned(const fs::path& cert, const fs::path& key) {
    // ASSERT_NE in a helper returns from the helper alone, so a failed key generation does not by
    // itself stop the calling test.
    EVP_PKEY* pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    ASSERT_NE(pkey, nullptr);
    X509* x = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    // Both times are offsets in seconds from now, so the certificate is valid from this moment for
    // 3600 s, one hour. Expiry is therefore no reason for the refusal the test expects.
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, pkey);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer equals subject, and the key that signs is the one inside the certificate: that makes
    // it self-signed. Signing comes last because the signature covers the fields set above.
    X509_set_issuer_name(x, name);
    X509_sign(x, pkey, EVP_sha256());
    FILE* c = std::fopen(cert.c_str(), "wb");
    PEM_write_X509(c, x);
    std::fclose(c);
    FILE* k = std::fopen(key.c_str(), "wb");
    // With no cipher and no password the key is written unencrypted, so the server can load it
    // without asking for a passphrase.
    PEM_write_PrivateKey(k, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(k);
    X509_free(x);
    EVP_PKEY_free(pkey);
}

TEST(HttpTls, AnUnverifiableCertificateIsAnError) {
    const TempFolder folder;
    const fs::path& dir = folder.Path();
    WriteSelfSigned(dir / "cert.pem", dir / "key.pem");
    httplib::SSLServer server((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
    ASSERT_TRUE(server.is_valid());
    // A complete, ordinary answer waits behind the handshake. A client that skipped verification
    // would receive it, and both the error and the empty-body checks below would fail.
    server.Get("/ad/show.php", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"code":0,"data":{"showAdBar":1,"showInterstitial":2,"noAdCount":3}})",
                        "application/json");
    });
    // The port is bound before the thread starts, so its number is known here and the client has
    // something to connect to however late the thread runs.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });

    HttpClient client;
    client.SetNetworkEnabled(true);
    HttpRequest r = client.Get("https://127.0.0.1:" + std::to_string(port) + "/ad/show.php");
    r.Wait();
    EXPECT_NE(r.Reply().error.find("certificate"), std::string::npos) << r.Reply().error;
    EXPECT_EQ(r.Reply().body, "");

    // Stopping makes listen_after_bind return. Joining first would wait forever, and destroying a
    // thread that is still joinable ends the process.
    server.stop();
    serving.join();
}

}  // namespace
}  // namespace qv::test
