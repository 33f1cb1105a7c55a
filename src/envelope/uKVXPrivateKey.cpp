#include "uKVXPrivateKey.h"

#include <botan/alg_id.h>
#include <botan/base64.h>
#include <botan/ber_dec.h>
#include <botan/data_src.h>
#include <botan/pem.h>
#include <botan/pkcs8.h>
#include <botan/rsa.h>
#include <botan/system_rng.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>

#include "CipherMethods.h"
#include "errors.h"
#include "platform.h"
#include "version.h"

namespace qorva {

// Kept even where nothing reads it, so that a test can tell that the holder's programs do
// not carry this reader.
[[gnu::used]] const char kPrivateKeyReaderMark[] = "qorva private key file reader";

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kKeyFileLimit = 64 * 1024;
constexpr std::size_t kDataLine = 75;
const char* const kKinds[] = {"PUBLIC KEY BLOCK", "PRIVATE KEY BLOCK"};

// A key's text, wiped on every way out of the scope that holds it.
struct WipedText {
  std::string text;
  ~WipedText() { Wipe(text.data(), text.size()); }
};

// The lines of a key file or block, likewise.
struct WipedLines {
  std::vector<std::string> lines;
  ~WipedLines() { WipeLines(lines); }
};

// A key's DER bytes, likewise.
struct WipedDer {
  std::vector<std::uint8_t> bytes;
  ~WipedDer() { Wipe(bytes.data(), bytes.size()); }
};

// How long deriving a protected key's encryption key from its pass phrase should take.
constexpr std::chrono::milliseconds kKeyDerivationTime{400};
const char* const kKeyEncryption = "PBES2(AES-256/CBC,SHA-256)";

std::mutex gMutex;
std::vector<std::vector<std::string>> gKeys;

std::string Marker(const char* word, KeyBlockType type) {
  return std::string("-----") + word + " QORVA " + kKinds[static_cast<int>(type)] + "-----";
}

// The lines of a key file's text without their line breaks, from the first line that is not
// empty to the last that is not blank. Each line is made once at its full size, and the list
// is reserved in full, so that no part of a key is left behind in memory given back.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t last = 0;  // lines up to here are kept: the rest are blank
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::size_t length = end - at;
    lines.emplace_back();
    std::string& line = lines.back();
    line.reserve(length);
    for (std::size_t i = at; i < at + length; ++i)
      if (text[i] != '\r') line += text[i];
    if (line.empty() && lines.size() == 1)
      lines.pop_back();
    else if (line.find_first_not_of(" \t") != std::string::npos)
      last = lines.size();
    at = end + 1;
  }
  WipeLines(lines, last);
  lines.resize(last);
  return lines;
}

bool IsBase64Line(const std::string& line) {
  if (line.empty()) return false;
  for (char ch : line) {
    const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                    (ch >= '0' && ch <= '9') || ch == '+' || ch == '/' || ch == '=';
    if (!ok) return false;
  }
  return true;
}

// Refuses DER that is not an unencrypted PKCS#8 RSA private key with a 2048-bit modulus.
void CheckPrivateKey(const std::vector<std::uint8_t>& der, const std::string& name) {
  std::unique_ptr<Botan::Private_Key> key;
  try {
    Botan::DataSource_Memory src(der.data(), der.size());
    key = Botan::PKCS8::load_key(src);
  } catch (const std::exception& e) {
    throw Error(ErrorKind::Damaged, name + " holds no readable private key: " + e.what());
  }
  if (!key || key->algo_name() != "RSA")
    throw Error(ErrorKind::Damaged, name + " holds a " +
                                        (key ? key->algo_name() : std::string("unknown")) +
                                        " key; envelopes are opened with RSA keys");
  if (key->key_length() != 2048)
    throw Error(ErrorKind::Damaged, name + " holds a " + std::to_string(key->key_length()) +
                                        "-bit RSA key; envelopes are sealed for 2048-bit keys");
  Botan::System_RNG rng;
  if (!key->check_key(rng, false))
    throw Error(ErrorKind::Damaged, name + " holds a damaged RSA key");
}

std::vector<std::uint8_t> Decode(const std::string& base64, const std::string& name) {
  try {
    const auto bytes = Botan::base64_decode(base64);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  } catch (const std::exception&) {
    throw Error(ErrorKind::Damaged, name + ": the key's Base64 data is damaged");
  }
}

std::vector<std::string> ParseArmoured(const std::vector<std::string>& lines,
                                       const std::string& name) {
  const std::string begin = Marker("BEGIN", KeyBlockType::Private);
  const std::string end = Marker("END", KeyBlockType::Private);
  const bool layout = lines.size() >= 7 && lines[0] == begin && lines.back() == end &&
                      lines[1].rfind("Version: ", 0) == 0 && lines[2].empty() &&
                      lines[lines.size() - 2].empty();
  if (!layout)
    throw Error(ErrorKind::Damaged,
                name +
                    " is not in the armoured private key layout (begin line, "
                    "version line, empty line, Base64 lines, empty line, end line)");
  // Reserved in full, so that growing it leaves no part of the key behind.
  WipedText data;
  std::size_t length = 0;
  for (const auto& line : lines) length += line.size();
  data.text.reserve(length);
  for (std::size_t i = 3; i + 2 < lines.size(); ++i) {
    if (!IsBase64Line(lines[i]))
      throw Error(ErrorKind::Damaged,
                  name + ": line " + std::to_string(i + 1) + " is no Base64 data line");
    data.text += lines[i];
  }
  WipedDer der{Decode(data.text, name)};
  CheckPrivateKey(der.bytes, name);
  return lines;
}

std::vector<std::string> ParsePem(const std::string& text, const std::string& name) {
  WipedDer der;
  try {
    Botan::DataSource_Memory src(text);
    const auto bytes = Botan::PEM_Code::decode_check_label(src, "PRIVATE KEY");
    der.bytes.assign(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    throw Error(ErrorKind::Damaged, name + " is no readable PEM private key: " + e.what());
  }
  CheckPrivateKey(der.bytes, name);
  return ArmourKeyBlock(der.bytes, KeyBlockType::Private, KeyVersionTag());
}

// An encrypted PKCS#8 PEM key: its structure is checked first, so that a failure to decrypt
// it afterwards can only be the pass phrase's.
std::vector<std::string> ParseEncryptedPem(const std::string& text, const std::string& name,
                                           const PassPhraseFn& passPhrase) {
  try {
    Botan::DataSource_Memory src(text);
    const auto der = Botan::PEM_Code::decode_check_label(src, "ENCRYPTED PRIVATE KEY");
    Botan::AlgorithmIdentifier scheme;
    Botan::secure_vector<std::uint8_t> encrypted;
    Botan::BER_Decoder(der)
        .start_cons(Botan::SEQUENCE)
        .decode(scheme)
        .decode(encrypted, Botan::OCTET_STRING)
        .end_cons()
        .verify_end();
  } catch (const std::exception& e) {
    throw Error(ErrorKind::Damaged,
                name + " is no readable encrypted PEM private key: " + e.what());
  }
  if (!passPhrase)
    throw Error(ErrorKind::Damaged, name + " is protected by a pass phrase, and none was given");
  const SecretBytes phrase = passPhrase(name);
  WipedText pass{std::string(phrase.begin(), phrase.end())};  // Botan takes it as a string
  std::unique_ptr<Botan::Private_Key> key;
  try {
    Botan::DataSource_Memory src(text);
    key = Botan::PKCS8::load_key(src, pass.text);
  } catch (const std::exception&) {
    throw Error(ErrorKind::KeyMismatch, "wrong pass phrase for " + name);
  }
  const Botan::secure_vector<std::uint8_t> plain = Botan::PKCS8::BER_encode(*key);
  const WipedDer der{std::vector<std::uint8_t>(plain.begin(), plain.end())};
  CheckPrivateKey(der.bytes, name);
  return ArmourKeyBlock(der.bytes, KeyBlockType::Private, KeyVersionTag());
}

}  // namespace

std::vector<std::string> ParsePrivateKey(const std::string& text, const std::string& name,
                                         const PassPhraseFn& passPhrase) {
  const WipedLines lines{SplitLines(text)};
  const std::string head = lines.lines.empty() ? std::string() : lines.lines[0];
  if (head == Marker("BEGIN", KeyBlockType::Private)) return ParseArmoured(lines.lines, name);
  if (head == "-----BEGIN PRIVATE KEY-----") return ParsePem(text, name);
  if (head == "-----BEGIN ENCRYPTED PRIVATE KEY-----")
    return ParseEncryptedPem(text, name, passPhrase);
  if (head == "-----BEGIN RSA PRIVATE KEY-----")
    throw Error(ErrorKind::Damaged, name +
                                        " is a PKCS#1 key; convert it to PKCS#8 "
                                        "(openssl pkcs8 -topk8 -nocrypt -in FILE -out NEWFILE)");
  if (head.find("PUBLIC KEY") != std::string::npos)
    throw Error(ErrorKind::Damaged,
                name + " holds a public key; opening needs the private key (private.key)");
  throw Error(ErrorKind::Damaged,
              name +
                  " is not a private key file (expected an armoured private key "
                  "block, as qorva-open --new-keys writes, or a PEM PKCS#8 key)");
}

std::vector<std::string> ReadPrivateKeyFile(const std::string& path,
                                            const PassPhraseFn& passPhrase) {
  WipedText text{platform::ReadOwnerOnlyFile(path, kKeyFileLimit)};
  return ParsePrivateKey(text.text, path, passPhrase);
}

std::vector<std::string> ArmourKeyBlock(const std::vector<std::uint8_t>& der, KeyBlockType type,
                                        const std::string& versionTag) {
  std::vector<std::string> block{Marker("BEGIN", type), "Version: " + versionTag, ""};
  const WipedText data{Botan::base64_encode(der.data(), der.size())};
  // Reserved in full: a short last line lives in the list itself, and growing the list would
  // leave a copy of it behind.
  block.reserve(block.size() + data.text.size() / kDataLine + 3);
  for (std::size_t at = 0; at < data.text.size(); at += kDataLine)
    block.push_back(data.text.substr(at, kDataLine));
  block.push_back("");
  block.push_back(Marker("END", type));
  return block;
}

std::string KeyVersionTag() {
  const std::time_t now = std::time(nullptr);
  char when[32] = {};
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::gmtime(&now));
  return std::string(QORVA_VERSION) + "++" + when;
}

std::string KeyFileText(const std::vector<std::string>& block) {
  // Reserved in full: the text may be a private key, and growing it would leave copies.
  std::size_t length = 0;
  for (const auto& line : block) length += line.size() + 1;
  std::string text;
  text.reserve(length);
  for (const auto& line : block) {
    text += line;
    text += '\n';
  }
  return text;
}

void UsePrivateKeys(std::vector<std::vector<std::string>> blocks) {
  std::lock_guard<std::mutex> lock(gMutex);
  for (auto& block : gKeys) WipeLines(block);
  gKeys = std::move(blocks);
}

void UsePrivateKeyFiles(const std::vector<std::string>& paths, const PassPhraseFn& passPhrase) {
  std::vector<std::vector<std::string>> blocks;
  for (const auto& path : paths) blocks.push_back(ReadPrivateKeyFile(path, passPhrase));
  UsePrivateKeys(std::move(blocks));
}

std::size_t PrivateKeyCount() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gKeys.size();
}

std::vector<std::string> PrivateKeyBlock(std::size_t i) {
  std::lock_guard<std::mutex> lock(gMutex);
  return i < gKeys.size() ? gKeys[i] : std::vector<std::string>{};
}

std::vector<std::string> Get_New_Private_Key() { return PrivateKeyBlock(0); }
std::vector<std::string> Get_Private_Key() { return PrivateKeyBlock(1); }

void WriteNewKeyPair(const std::string& dir, const SecretBytes& passPhrase) {
  const fs::path folder = platform::PathFromUtf8(dir);
  const std::string pub = platform::PathToUtf8(folder / "public.key");
  const std::string priv = platform::PathToUtf8(folder / "private.key");
  std::error_code ec;
  for (const auto& path : {pub, priv}) {
    if (fs::exists(fs::symlink_status(platform::PathFromUtf8(path), ec)))
      throw Error(ErrorKind::Io, path + " exists; it is not replaced (choose an empty folder)",
                  std::make_error_code(std::errc::file_exists));
  }
  if (!fs::exists(folder, ec)) {
    if (!fs::create_directory(folder, ec))
      throw Error(ErrorKind::Io, WithReason("cannot create the folder " + dir, ec), ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  } else if (!fs::is_directory(folder, ec)) {
    throw Error(ErrorKind::Io, dir + " is not a folder");
  }

  auto pair = TRSAEncryptionMethod::GenerateKeyPair(2048);  // exponent 65537
  const WipedDer privateDer{std::move(pair.privateKey)};
  const std::string tag = KeyVersionTag();
  {
    WipedText privateText;
    if (passPhrase.empty()) {
      WipedLines block{ArmourKeyBlock(privateDer.bytes, KeyBlockType::Private, tag)};
      privateText.text = KeyFileText(block.lines);
    } else {
      Botan::DataSource_Memory src(privateDer.bytes.data(), privateDer.bytes.size());
      const auto key = Botan::PKCS8::load_key(src);
      const WipedText pass{std::string(passPhrase.begin(), passPhrase.end())};
      Botan::System_RNG rng;
      privateText.text =
          Botan::PKCS8::PEM_encode(*key, rng, pass.text, kKeyDerivationTime, kKeyEncryption);
    }
    platform::WriteNewFile(priv, privateText.text, 0600);
  }
  const std::string publicText =
      KeyFileText(ArmourKeyBlock(pair.publicKey, KeyBlockType::Public, tag));
  try {
    platform::WriteNewFile(pub, publicText, 0644);
  } catch (const Error&) {
    fs::remove(platform::PathFromUtf8(priv), ec);  // both files or neither
    throw;
  }
}

}  // namespace qorva
