/*
 * Creates, uses and checks Ed25519 keys kept in PEM files for update packages. GenerateUpdateKeys
 * makes a key pair and writes both halves to new files, removing the private one if the public one
 * cannot be written. SignUpdateBytes signs bytes with a private key and returns the 64-byte
 * signature in base64. VerifyUpdateSignature accepts the bytes when any .pub key among the plain
 * files of a folder verifies the signature, and TrustedKeysDir picks that folder from the
 * installation's layout.
 */
#include "online/update_signature.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/platform.h"
#include "model/error.h"
#include "model/files.h"
#include "online/base64.h"

namespace tessara {

namespace fs = std::filesystem;

namespace {

// Length in bytes of an Ed25519 signature.
constexpr size_t kSignatureBytes = 64;

struct KeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct BioDeleter {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// Returns the earliest queued OpenSSL error as text and clears the rest of the queue; gives a
// generic text when the queue is empty.
std::string OpenSslText() {
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (e == 0) return "ошибка OpenSSL";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return buf;
}

// The private key is written as unencrypted PEM; the memory BIO's data is copied into the string
// before the BIO is freed.
std::string Pem(EVP_PKEY* key, bool isPrivate) {
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
    const int ok =
        isPrivate ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                  : PEM_write_bio_PUBKEY(bio.get(), key);
    if (!bio || ok != 1) throw Error(OpenSslText());
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(n));
}

KeyPtr ReadKey(const std::string& path, bool isPrivate) {
    const std::string text = ReadFileBytes(path);
    std::unique_ptr<BIO, BioDeleter> bio(
        BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    KeyPtr key(isPrivate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                         : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // Anything but an Ed25519 key is refused, and the error queue is cleared so its stale errors
    // do not surface in a later OpenSslText.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) {
        ERR_clear_error();
        throw Error(fmt::format("Файл \"{}\" не содержит {} ключа Ed25519 в формате PEM", path,
                                isPrivate ? "закрытого" : "открытого"));
    }
    return key;
}

// A new file, never one that exists (a key is not overwritten by mistake).
void WriteNewFile(const std::string& path, const std::string& bytes, mode_t mode) {
    // O_EXCL with O_NOFOLLOW fails on any existing name, including a link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) throw Error(ErrnoText(errno) + ": " + path);
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                    ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    // A partly written file is removed, so no truncated key stays behind.
    if (!ok) {
        ::unlink(path.c_str());
        throw Error(ErrnoText(err) + ": " + path);
    }
}

}  // namespace

// In an installed layout the keys lie beside the installation's folder, under share/tessara;
// otherwise they are inside the installation folder.
std::string TrustedKeysDir(const std::string& installDir) {
    if (IsInstalledLayout(installDir))
        return (fs::path(installDir).parent_path() / "share" / "tessara" / UpdateKeysFolder)
            .string();
    return JoinPath(installDir, UpdateKeysFolder);
}

void GenerateUpdateKeys(const std::string& privatePem, const std::string& publicPem) {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
        throw Error(OpenSslText());
    const KeyPtr key(raw);
    const std::string priv = Pem(key.get(), true), pub = Pem(key.get(), false);
    // Checked before the private file is written, so an existing public file stops the call before
    // anything is created.
    if (FileExists(publicPem)) throw Error(ErrnoText(EEXIST) + ": " + publicPem);
    WriteNewFile(privatePem, priv, 0600);
    try {
        WriteNewFile(publicPem, pub, 0644);
    } catch (...) {
        ::unlink(privatePem.c_str());
        throw;
    }
}

std::string SignUpdateBytes(const std::string& privatePem, std::string_view bytes) {
    const KeyPtr key = ReadKey(privatePem, true);
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    unsigned char sig[kSignatureBytes];
    size_t len = sizeof sig;
    // Ed25519 signs in one pass with no separate digest, hence the null digest arguments and the
    // one-shot EVP_DigestSign.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), sig, &len, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size()) != 1 ||
        len != kSignatureBytes)
        throw Error(OpenSslText());
    return Base64Encode(std::string_view(reinterpret_cast<const char*>(sig), len));
}

bool VerifyUpdateSignature(const std::string& keysDir, std::string_view bytes,
                           std::string_view signatureBase64, const std::string& signatureName) {
    std::vector<std::string> keys;
    std::error_code ec;
    // A missing folder leaves ec set and the list empty, which leads to the no-keys error below.
    for (const auto& e : fs::directory_iterator(keysDir, ec)) {
        // A key is a plain file of the folder; a link could lead anywhere.
        if (e.path().extension() == ".pub" && e.is_regular_file(ec) && !e.is_symlink(ec))
            keys.push_back(e.path().string());
    }
    // Sorted so that keys are tried in the same order every time.
    std::sort(keys.begin(), keys.end());
    if (keys.empty()) throw Error(fmt::format(fmt::runtime(MsgNoTrustedKeys), keysDir));

    std::string sig;
    try {
        // A base64 error is treated like a wrong length, so any malformed signature gives the same
        // error.
        sig = Base64DecodeStrict(signatureBase64);
    } catch (const Error&) {
        sig.clear();
    }
    if (sig.size() != kSignatureBytes)
        throw Error(fmt::format(fmt::runtime(MsgSignatureMalformed), signatureName));

    // The first key that verifies accepts the bytes; the result is false only when no key does.
    for (const std::string& path : keys) {
        KeyPtr key;
        try {
            key = ReadKey(path, false);
        } catch (const Error&) {
            continue;  // a damaged key file trusts nothing
        }
        std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
        if (ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
            EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.data()),
                             sig.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                             bytes.size()) == 1)
            return true;
        // Clears a failed verification's errors so they do not show up in a later OpenSslText.
        ERR_clear_error();
    }
    return false;
}

}  // namespace tessara
