#include "uKVXPrivateKey.h"

#include <botan/alg_id.h>
#include <botan/base64.h>
#include <botan/ber_dec.h>
#include <botan/data_src.h>
#include <botan/mem_ops.h>
#include <botan/pem.h>
#include <botan/pkcs8.h>
#include <botan/rsa.h>
#include <botan/system_rng.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>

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
  ~WipedText() { Botan::secure_scrub_memory(text.data(), text.size()); }
};

// How long deriving a protected key's encryption key from its pass phrase should take.
constexpr std::chrono::milliseconds kKeyDerivationTime{400};
const char* const kKeyEncryption = "PBES2(AES-256/CBC,SHA-256)";

std::mutex gMutex;
std::vector<std::vector<std::string>> gKeys;

std::string Marker(const char* word, KeyBlockType type) {
  return std::string("-----") + word + " QORVA " + kKinds[static_cast<int>(type)] + "-----";
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char ch : text) {
    if (ch == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (ch != '\r') {
      line += ch;
    }
  }
  if (!line.empty()) lines.push_back(line);
  while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos)
    lines.pop_back();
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

std::vector<std::string> ParseArmoured(std::vector<std::string> lines, const std::string& name) {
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
  std::string data;
  for (std::size_t i = 3; i + 2 < lines.size(); ++i) {
    if (!IsBase64Line(lines[i]))
      throw Error(ErrorKind::Damaged,
                  name + ": line " + std::to_string(i + 1) + " is no Base64 data line");
    data += lines[i];
  }
  auto der = Decode(data, name);
  CheckPrivateKey(der, name);
  std::fill(der.begin(), der.end(), 0);
  std::fill(data.begin(), data.end(), '\0');
  return lines;
}

std::vector<std::string> ParsePem(const std::string& text, const std::string& name) {
  std::vector<std::uint8_t> der;
  try {
    Botan::DataSource_Memory src(text);
    const auto bytes = Botan::PEM_Code::decode_check_label(src, "PRIVATE KEY");
    der.assign(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    throw Error(ErrorKind::Damaged, name + " is no readable PEM private key: " + e.what());
  }
  CheckPrivateKey(der, name);
  auto block = ArmourKeyBlock(der, KeyBlockType::Private, KeyVersionTag());
  std::fill(der.begin(), der.end(), 0);
  return block;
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
  std::vector<std::uint8_t> der(plain.begin(), plain.end());
  try {
    CheckPrivateKey(der, name);
  } catch (...) {
    Botan::secure_scrub_memory(der.data(), der.size());
    throw;
  }
  auto block = ArmourKeyBlock(der, KeyBlockType::Private, KeyVersionTag());
  Botan::secure_scrub_memory(der.data(), der.size());
  return block;
}

}  // namespace

std::vector<std::string> ParsePrivateKey(const std::string& text, const std::string& name,
                                         const PassPhraseFn& passPhrase) {
  std::vector<std::string> lines = SplitLines(text);
  std::size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
  const std::string head = lines.empty() ? std::string() : lines[0];
  if (head == Marker("BEGIN", KeyBlockType::Private)) return ParseArmoured(std::move(lines), name);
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
  std::string data = Botan::base64_encode(der.data(), der.size());
  for (std::size_t at = 0; at < data.size(); at += kDataLine)
    block.push_back(data.substr(at, kDataLine));
  std::fill(data.begin(), data.end(), '\0');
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
  std::string text;
  for (const auto& line : block) text += line + "\n";
  return text;
}

void UsePrivateKeys(std::vector<std::vector<std::string>> blocks) {
  std::lock_guard<std::mutex> lock(gMutex);
  for (auto& block : gKeys)
    for (auto& line : block) Botan::secure_scrub_memory(line.data(), line.size());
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

  const auto pair = TRSAEncryptionMethod::GenerateKeyPair(2048);  // exponent 65537
  const std::string tag = KeyVersionTag();
  {
    WipedText privateText;
    if (passPhrase.empty()) {
      privateText.text = KeyFileText(ArmourKeyBlock(pair.privateKey, KeyBlockType::Private, tag));
    } else {
      Botan::DataSource_Memory src(pair.privateKey.data(), pair.privateKey.size());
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
