/*
 * Runs real HTTPS requests from the client against a TLS server in the same process, once with no
 * CA named and once with the server's own certificate given as the CA. The fixture's members are
 * built in declaration order and depend on it: the certificate files must be on disk before the
 * server loads them, and the server must exist before the loopback helper starts listening. Both
 * tests then drive the request by polling the client until it is done.
 */
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "platform/net/HttpClient.h"
#include "tests/platform/net/LoopbackServer.h"

namespace platform {
namespace {

using testsupport::WithTimeout;

namespace fs = std::filesystem;

/// A throw-away self-signed certificate for 127.0.0.1 and its key, written as
/// PEM files; no CA in the system store has signed it.
class SelfSignedCertificate {
 public:
  SelfSignedCertificate() {
    // The process id keeps test processes that run side by side from overwriting or deleting each
    // other's files.
    folder = fs::temp_directory_path() / ("qm-tls-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // The version field counts from zero, so 2 means X.509 v3, the version that may carry the
    // extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from a minute ago to an hour from now, both counted from the current time.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject are the same name, which makes the certificate self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    // The alternative name lets the host check match the IP address in the URL, and CA:TRUE lets
    // the certificate act as its own trust anchor when passed as the CA file.
    for (auto [nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
      // The certificate stores its own copy of the extension, so this one is freed each round; -1
      // appends.
      X509_add_ext(cert, extension, -1);
      X509_EXTENSION_free(extension);
    }
    // Signing comes after every field is set, because the signature covers them all. X509_sign
    // returns the signature's size, or 0 on failure.
    signedOk = X509_sign(cert, key, EVP_sha256()) > 0;
    if (FILE* f = std::fopen(CertPath().c_str(), "w")) {
      PEM_write_X509(f, cert);
      std::fclose(f);
    }
    if (FILE* f = std::fopen(KeyPath().c_str(), "w")) {
      PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
      std::fclose(f);
    }
    // The certificate holds its own reference to the key, so both are released here.
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  ~SelfSignedCertificate() { fs::remove_all(folder); }
  std::string CertPath() const { return (folder / "cert.pem").string(); }
  std::string KeyPath() const { return (folder / "key.pem").string(); }
  bool signedOk = false;

 private:
  fs::path folder;
};

class HttpsTest : public ::testing::Test {
 protected:
  SelfSignedCertificate certificate;
  httplib::SSLServer server{certificate.CertPath().c_str(), certificate.KeyPath().c_str()};
  testsupport::LoopbackServer loopback{server};
  HttpClient client;

  std::unique_ptr<HttpRequest> Fetch(const HttpGetSettings& settings) {
    auto request = client.Get(loopback.Url("/hello", "https"), settings);
    // Up to 5000 polls with a 1 ms sleep give at least five seconds. The request may come back
    // unfinished if that runs out.
    for (int i = 0; i < 5000 && !request->IsDone(); ++i) {
      client.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return request;
  }
};

TEST_F(HttpsTest, CertificateOutsideTheSystemStoreIsRefused) {
  // These checks tell a broken setup apart from a refusal, since either would end in a connection
  // error.
  ASSERT_TRUE(certificate.signedOk);
  ASSERT_TRUE(server.is_valid());
  ASSERT_TRUE(loopback.Running());
  auto request = Fetch(WithTimeout(5.0));
  EXPECT_EQ(request->Result(), HttpResult::ConnectionError) << request->Error();
  EXPECT_EQ(request->Body(), "");
}

TEST_F(HttpsTest, TrustedCertificateCompletesTheRequest) {
  ASSERT_TRUE(loopback.Running());
  HttpGetSettings settings;
  settings.TimeoutSeconds = 5.0;
  // The only difference in trust from the refused case: the server's certificate is named as the
  // CA.
  settings.CaFile = certificate.CertPath();
  auto request = Fetch(settings);
  EXPECT_EQ(request->Result(), HttpResult::Success) << request->Error();
  EXPECT_EQ(request->Body(), "hello, balloons");
}

}  // namespace
}  // namespace platform
