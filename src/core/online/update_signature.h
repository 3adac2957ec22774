#pragma once

#include <string>
#include <string_view>

namespace tessara {

// Updates are trusted by an Ed25519 signature over the exact bytes of the
// update description; the description in turn names the package by its
// SHA-256. The trusted public keys are PEM files "*.pub" in the folder
// "update-keys" of the installation, never in the data folder (which the
// program writes and a downloaded file could reach).

inline constexpr const char* UpdateKeysFolder = "update-keys";
inline constexpr const char* SignatureSuffix = ".sig";

inline constexpr const char* MsgNoTrustedKeys =
    "В папке \"{}\" нет ни одного ключа для проверки обновлений (файлов *.pub): обновление "
    "не может быть проверено";
inline constexpr const char* MsgSignatureUnavailable =
    "Не удалось получить подпись описания обновления \"{}\": {}";
inline constexpr const char* MsgSignatureMalformed =
    "Подпись описания обновления \"{}\" повреждена: ожидаются 64 байта в Base64";
inline constexpr const char* MsgNotSignedByTrustedKey =
    "Описание обновления не подписано ни одним из доверенных ключей папки \"{}\": "
    "обновление отклонено";

// The folder of the trusted keys of an installation: beside the executable
// for a portable copy, PREFIX/share/tessara/update-keys for a program
// installed into PREFIX/bin.
std::string TrustedKeysDir(const std::string& installDir);

// Makes a key pair: the private key (PKCS#8 PEM, readable by its owner only)
// and the public key (PEM). An existing file is never overwritten. Throws
// Error.
void GenerateUpdateKeys(const std::string& privatePem, const std::string& publicPem);
// The signature of bytes by the private key, as Base64 of its 64 bytes.
// Throws Error.
std::string SignUpdateBytes(const std::string& privatePem, std::string_view bytes);
// True when signatureBase64 is a valid signature of bytes by one of the
// public keys "*.pub" of keysDir. Throws Error (with the messages above)
// when there is no key to check with or the signature is malformed.
bool VerifyUpdateSignature(const std::string& keysDir, std::string_view bytes,
                           std::string_view signatureBase64, const std::string& signatureName);

}  // namespace tessara
