/*
 * Implements Twofish, RSA and SHA on Botan, together with the secret-memory helpers and the system
 * random source they use. Start checks a method's settings and hands out a fresh TCipherTransform
 * for one run. The transform collects input in Update and produces the rest in Finish, or in
 * FinishSecret when the output is secret. Twofish encrypts each 16-byte block separately with RFC
 * 1423 padding. RSA keeps DER keys, parses them again for each run and applies OAEP to at most
 * 4096 input bytes. Botan's exceptions are reported as Error with a kind such as Damaged, Crypto
 * or KeyMismatch.
 */
#include "CipherMethods.h"

#include <botan/block_cipher.h>
#include <botan/data_src.h>
#include <botan/hash.h>
#include <botan/mem_ops.h>
#include <botan/pk_keys.h>
#include <botan/pkcs8.h>
#include <botan/pubkey.h>
#include <botan/rsa.h>
#include <botan/system_rng.h>
#include <botan/x509_key.h>

#include <algorithm>
#include <cstring>

namespace qorva {
namespace {

// OAEP with SHA-256 for both the label hash and MGF1; the same name works in Botan 2 and 3.
constexpr const char* kOaep = "OAEP(SHA-256)";
// OAEP with SHA-256 uses 66 bytes of the modulus, so a 2048-bit (256-byte) key takes at most 190
// input bytes.
constexpr std::size_t kOaepOverhead = 2 * 32 + 2;
constexpr std::size_t kBlock = 16;

// An empty key is a missing setting (Internal), while anything unreadable or not RSA is Damaged.
// Error is rethrown unchanged before the std::exception catch wraps Botan's message.
std::unique_ptr<Botan::Public_Key> LoadPublic(const Bytes& der) {
  if (der.empty()) throw Error(ErrorKind::Internal, "No RSA public key set.");
  try {
    Botan::DataSource_Memory src(der.data(), der.size());
    std::unique_ptr<Botan::Public_Key> key(Botan::X509::load_key(src));
    if (!key || key->algo_name() != "RSA")
      throw Error(ErrorKind::Damaged, "The public key is not an RSA key.");
    return key;
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throw Error(ErrorKind::Damaged, std::string("The RSA public key cannot be read: ") + e.what());
  }
}

// The same checks for unencrypted PKCS#8 private keys.
std::unique_ptr<Botan::Private_Key> LoadPrivate(const Bytes& der) {
  if (der.empty()) throw Error(ErrorKind::Internal, "No RSA private key set.");
  try {
    Botan::DataSource_Memory src(der.data(), der.size());
    std::unique_ptr<Botan::Private_Key> key(Botan::PKCS8::load_key(src));
    if (!key || key->algo_name() != "RSA")
      throw Error(ErrorKind::Damaged, "The private key is not an RSA key.");
    return key;
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throw Error(ErrorKind::Damaged, std::string("The RSA private key cannot be read: ") + e.what());
  }
}

void CheckAction(int action) {
  if (action != efpEncrypt && action != efpDecrypt)
    throw Error(ErrorKind::Internal, "Unknown cipher action " + std::to_string(action) + ".");
}

// Twofish on each 16-byte block alone, with RFC 1423 padding (n bytes of value n, n = 1..16,
// always present, so the ciphertext is a whole number of blocks and never empty).
class TwofishFreeBlocks : public TCipherTransform {
 public:
  // An unavailable algorithm or a bad key length throws inside Botan and becomes a Crypto error.
  // Only the cipher's key schedule keeps the key; the argument is not stored.
  TwofishFreeBlocks(const SecretBytes& key, bool encrypt) : encrypt_(encrypt) {
    try {
      cipher_ = Botan::BlockCipher::create_or_throw("Twofish");
      cipher_->set_key(key.data(), key.size());
    } catch (const std::exception& e) {
      throw Error(ErrorKind::Crypto, std::string("Twofish is not available: ") + e.what());
    }
  }

  void Update(const std::uint8_t* in, std::size_t n, Bytes& out) override {
    if (n == 0) return;
    pending_.insert(pending_.end(), in, in + n);
    // Rounded down to whole blocks: with 20 pending bytes, 16 are processed and 4 kept.
    std::size_t whole = pending_.size() / kBlock * kBlock;
    // Decryption holds back the last whole block: only Finish knows it carries the padding.
    if (!encrypt_ && whole == pending_.size() && whole > 0) whole -= kBlock;
    if (whole == 0) return;
    Run(pending_.data(), whole, out);
    // Afterwards pending_ holds 0 to 15 bytes, or exactly 16 when decryption held a block back.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(whole));
  }

  void Finish(Bytes& out) override {
    if (encrypt_) {
      // Padding is always added: 4 pending bytes get twelve bytes of value 12, and 0 pending bytes
      // get a whole block of sixteen 16s.
      const std::size_t pad = kBlock - pending_.size() % kBlock;
      pending_.insert(pending_.end(), pad, static_cast<std::uint8_t>(pad));
      Run(pending_.data(), pending_.size(), out);
      pending_.clear();
      return;
    }
    // Decryption must end with exactly the held-back block. 0 pending bytes (no input at all) or 1
    // to 15 (a partial block) mean a bad length.
    if (pending_.size() != kBlock)
      throw Error(ErrorKind::Damaged,
                  "The encrypted data has a bad length (not a whole number of 16-byte blocks); the "
                  "file is truncated or damaged.");
    const std::size_t start = out.size();
    Run(pending_.data(), kBlock, out);
    pending_.clear();
    // The last plaintext byte gives the pad length, which must be 1 to 16 and match each of the
    // last pad bytes. A block ending 03 03 03 loses 3 bytes.
    const std::uint8_t pad = out.back();
    bool ok = pad >= 1 && pad <= kBlock;
    for (std::size_t i = 0; ok && i < pad; ++i) ok = out[start + kBlock - 1 - i] == pad;
    if (!ok) {
      // The decrypted last block is taken out of out before throwing. Output from earlier Update
      // calls stays.
      out.resize(start);
      throw Error(ErrorKind::Damaged,
                  "The encrypted data has bad padding; the key is wrong or the file is damaged.");
    }
    out.resize(start + kBlock - pad);
  }

 private:
  // Appends the result to out. Callers pass only whole blocks, since encrypt_n and decrypt_n take
  // a block count.
  void Run(const std::uint8_t* in, std::size_t n, Bytes& out) {
    const std::size_t at = out.size();
    out.resize(at + n);
    try {
      if (encrypt_)
        cipher_->encrypt_n(in, out.data() + at, n / kBlock);
      else
        cipher_->decrypt_n(in, out.data() + at, n / kBlock);
    } catch (const std::exception& e) {
      throw Error(ErrorKind::Crypto, std::string("Twofish failed: ") + e.what());
    }
  }

  bool encrypt_;
  std::unique_ptr<Botan::BlockCipher> cipher_;
  Bytes pending_;
};

// RSA input is a pass phrase (sealing) and its output one (opening): both stay in wiped
// memory; only the ciphertext goes to ordinary buffers.
class RsaOaep : public TCipherTransform {
 public:
  // Keeps its own copies of both DER keys and parses them only in Finish, so a stored key that no
  // longer loads fails there.
  RsaOaep(const Bytes& publicKey, const Bytes& privateKey, bool encrypt)
      : encrypt_(encrypt), public_(publicKey), private_(privateKey) {}
  ~RsaOaep() override { Wipe(private_.data(), private_.size()); }

  void Update(const std::uint8_t* in, std::size_t n, Bytes& out) override {
    (void)out;
    // RSA handles one message, so all input is gathered in wiped memory and nothing is output
    // before Finish. The 4096-byte cap is checked after appending.
    in_.insert(in_.end(), in, in + n);
    if (in_.size() > 4096) throw Error(ErrorKind::Damaged, "The data is too long for RSA.");
  }

  void Finish(Bytes& out) override {
    if (encrypt_) {
      // Called outside the try, so its Damaged or Internal error keeps its kind instead of
      // becoming Crypto.
      auto key = LoadPublic(public_);
      try {
        Botan::RandomNumberGenerator& rng = Botan::system_rng();
        Botan::PK_Encryptor_EME enc(*key, rng, kOaep);
        // Overlong input is an Internal error naming both sizes, for example 200 bytes against 190
        // for a 2048-bit key.
        if (in_.size() > enc.maximum_input_size())
          throw Error(ErrorKind::Internal, "The data is too long for the RSA key (" +
                                               std::to_string(in_.size()) + " bytes; at most " +
                                               std::to_string(enc.maximum_input_size()) + ").");
        // OAEP draws randomness from the system RNG, so each run gives a different ciphertext of
        // the modulus length.
        const auto ct = enc.encrypt(in_.data(), in_.size(), rng);
        out.insert(out.end(), ct.begin(), ct.end());
      } catch (const Error&) {
        throw;
      } catch (const std::exception& e) {
        throw Error(ErrorKind::Crypto, std::string("RSA encryption failed: ") + e.what());
      }
      return;
    }
    // Decrypted bytes come out of FinishSecret in wiped memory and only then are copied to the
    // ordinary buffer.
    SecretBytes secret;
    FinishSecret(secret);
    out.insert(out.end(), secret.begin(), secret.end());
  }

  void FinishSecret(SecretBytes& out) override {
    // Ciphertext is not secret, so encryption takes the base path through Finish.
    if (encrypt_) return TCipherTransform::FinishSecret(out);
    // A private key that fails to parse raises Damaged here, outside the try. Any failure inside
    // the decryption itself becomes KeyMismatch, whatever its cause.
    auto key = LoadPrivate(private_);
    try {
      Botan::PK_Decryptor_EME dec(*key, Botan::system_rng(), kOaep);
      const Botan::secure_vector<std::uint8_t> pt = dec.decrypt(in_.data(), in_.size());
      out.insert(out.end(), pt.begin(), pt.end());
    } catch (const std::exception&) {
      throw Error(ErrorKind::KeyMismatch,
                  "RSA decryption failed: the private key does not match or the data is damaged.");
    }
  }

 private:
  bool encrypt_;
  Bytes public_, private_;
  SecretBytes in_;
};

// Maps a bit size to a Botan hash name. Any other size is a setting error.
const char* ShaName(int bits) {
  switch (bits) {
    case 160:
      return "SHA-1";
    case 256:
      return "SHA-256";
    case 384:
      return "SHA-384";
    case 512:
      return "SHA-512";
    default:
      throw Error(ErrorKind::Internal, "Unsupported SHA hash size " + std::to_string(bits) + ".");
  }
}

}  // namespace

void* SecureAllocate(std::size_t count, std::size_t size) {
  // A null result becomes std::bad_alloc, so SecureAllocator::allocate never returns null.
  void* p = Botan::allocate_memory(count, size);
  if (!p) throw std::bad_alloc();
  return p;
}

void SecureFree(void* p, std::size_t count, std::size_t size) noexcept {
  Botan::deallocate_memory(p, count, size);
}

void Wipe(void* p, std::size_t n) noexcept { Botan::secure_scrub_memory(p, n); }

void WipeLines(std::vector<std::string>& lines, std::size_t from) noexcept {
  // Wipes each string's bytes in place from index from on. A from past the end wipes nothing.
  for (std::size_t i = from; i < lines.size(); ++i) Wipe(lines[i].data(), lines[i].size());
}

void TSystemRandom::Fill(std::uint8_t* out, std::size_t n) {
  try {
    Botan::system_rng().randomize(out, n);
  } catch (const std::exception& e) {
    throw Error(ErrorKind::Crypto, std::string("The system random source failed: ") + e.what());
  }
}

unsigned TSystemRandom::Below(unsigned n) {
  // Each draw uses one random byte, so ranges outside 1 to 256 are refused.
  if (n == 0 || n > 256) throw Error(ErrorKind::Internal, "Random range out of bounds.");
  // Rejection keeps every value equally likely.
  const unsigned limit = 256 - 256 % n;
  for (;;) {
    // The pool starts empty, so the first call fills it; after all 256 bytes are used it is filled
    // again.
    if (pos_ == pool_.size()) {
      pool_.resize(256);
      Fill(pool_.data(), pool_.size());
      pos_ = 0;
    }
    const unsigned b = pool_[pos_++];
    // For n = 10, limit is 250: bytes 250 to 255 are drawn again, and 0 to 249 give each result 25
    // times. For powers of two up to 256 nothing is rejected.
    if (b < limit) return b % n;
  }
}

// The default when the plain output lands in an ordinary buffer: that buffer is wiped once copied
// into out.
void TCipherTransform::FinishSecret(SecretBytes& out) {
  Bytes plain;
  Finish(plain);
  out.insert(out.end(), plain.begin(), plain.end());
  Wipe(plain.data(), plain.size());
}

// The string's bytes are hashed as they are, with no change of encoding.
Bytes TSHAHashingMethod::Hash(const std::string& data) const {
  return Hash(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

Bytes TSHAHashingMethod::Hash(const std::uint8_t* data, std::size_t n) const {
  // HashSize is checked on every call, and a new Botan hash object is created each time, so no
  // state carries over between calls.
  const char* name = ShaName(HashSize);
  try {
    auto h = Botan::HashFunction::create_or_throw(name);
    h->update(data, n);
    const auto d = h->final();
    return Bytes(d.begin(), d.end());
  } catch (const std::exception& e) {
    throw Error(ErrorKind::Crypto, std::string("SHA hashing failed: ") + e.what());
  }
}

TTwofishEncryptionMethod::TTwofishEncryptionMethod() = default;
TTwofishEncryptionMethod::~TTwofishEncryptionMethod() = default;

// Like Hash, but the digest goes from Botan's secure_vector straight into SecretBytes.
SecretBytes TSHAHashingMethod::HashSecret(const std::uint8_t* data, std::size_t n) const {
  const char* name = ShaName(HashSize);
  try {
    auto h = Botan::HashFunction::create_or_throw(name);
    h->update(data, n);
    const Botan::secure_vector<std::uint8_t> d = h->final();
    return SecretBytes(d.begin(), d.end());
  } catch (const std::exception& e) {
    throw Error(ErrorKind::Crypto, std::string("SHA hashing failed: ") + e.what());
  }
}

void TTwofishEncryptionMethod::SetRandomInitVector() {
  // One Twofish block of random bytes.
  iv_.resize(kBlock);
  TSystemRandom::Fill(iv_.data(), iv_.size());
}

void TTwofishEncryptionMethod::SetSecretKeyFromPassPhrase(const SecretBytes& passPhrase,
                                                          int keyBits) {
  if (keyBits != 128 && keyBits != 192 && keyBits != 256)
    throw Error(ErrorKind::Internal,
                "Unsupported Twofish key size " + std::to_string(keyBits) + ".");
  if (!HashingMethod)
    throw Error(ErrorKind::Internal, "No hashing method set for the Twofish key.");
  const SecretBytes digest = HashingMethod->HashSecret(passPhrase.data(), passPhrase.size());
  const std::size_t n = static_cast<std::size_t>(keyBits) / 8;
  // SHA-512's 64 bytes cover any key size, while SHA-1's 20 bytes serve a 128-bit key but not 192
  // or 256.
  if (digest.size() < n)
    throw Error(ErrorKind::Internal,
                "The hash is too short for a " + std::to_string(keyBits) + "-bit key.");
  // The key is the digest's prefix: a 256-bit key from SHA-512 takes the first 32 of 64 bytes.
  key_.assign(digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(n));
}

void TTwofishEncryptionMethod::SetSecretKeyFromPassPhrase(const std::string& passPhrase,
                                                          int keyBits) {
  // The text is first copied into SecretBytes, a temporary that is wiped when freed, and then
  // takes the same path.
  SetSecretKeyFromPassPhrase(SecretFromText(passPhrase), keyBits);
}

void TTwofishEncryptionMethod::SetSecretKey(const Bytes& key) {
  if (key.size() != 16 && key.size() != 24 && key.size() != 32)
    throw Error(ErrorKind::Internal, "A Twofish key has 16, 24 or 32 bytes.");
  key_.assign(key.begin(), key.end());
}

// Only free-blocks mode with RFC 1423 padding is implemented. Other values of these public fields
// are refused here, not when they are set.
std::unique_ptr<TCipherTransform> TTwofishEncryptionMethod::Start(int action) const {
  CheckAction(action);
  if (EncryptionMode != emoFreeBlocks)
    throw Error(ErrorKind::Internal,
                "Unsupported encryption mode " + std::to_string(EncryptionMode) + ".");
  if (PaddingMethod != epmRFC1423)
    throw Error(ErrorKind::Internal,
                "Unsupported padding method " + std::to_string(PaddingMethod) + ".");
  if (key_.empty()) throw Error(ErrorKind::Internal, "No Twofish key set.");
  return std::make_unique<TwofishFreeBlocks>(key_, action == efpEncrypt);
}

// Twofish streams any length, so there is no limit.
std::uint64_t TTwofishEncryptionMethod::MaxInput(int) const { return UINT64_MAX; }

TRSAEncryptionMethod::TRSAEncryptionMethod() = default;
TRSAEncryptionMethod::~TRSAEncryptionMethod() { Wipe(private_.data(), private_.size()); }

void TRSAEncryptionMethod::SetPublicKey(const Bytes& der) {
  // Parsing first means a bad key throws and leaves the previous key in place.
  LoadPublic(der);
  public_ = der;
}

void TRSAEncryptionMethod::SetPrivateKey(const Bytes& der) {
  LoadPrivate(der);
  // The old private key is wiped before assignment, which may reuse or release its buffer.
  Wipe(private_.data(), private_.size());
  private_ = der;
}

std::unique_ptr<TCipherTransform> TRSAEncryptionMethod::Start(int action) const {
  CheckAction(action);
  if (action == efpEncrypt && public_.empty())
    throw Error(ErrorKind::Internal, "No RSA public key set.");
  if (action == efpDecrypt && private_.empty())
    throw Error(ErrorKind::Internal, "No RSA private key set.");
  return std::make_unique<RsaOaep>(public_, private_, action == efpEncrypt);
}

std::uint64_t TRSAEncryptionMethod::MaxInput(int action) const {
  // The keys were checked when they were set; a failure to load one again is said as such.
  if (action == efpEncrypt && !public_.empty()) {
    // key_length is in bits, rounded up to bytes: a 2048-bit key gives 256 - 66 = 190. A key too
    // small for the overhead gives 0.
    const std::size_t k = (LoadPublic(public_)->key_length() + 7) / 8;
    return k > kOaepOverhead ? k - kOaepOverhead : 0;
  }
  if (action == efpDecrypt && !private_.empty())
    return (LoadPrivate(private_)->key_length() + 7) / 8;
  // Without the key the action needs, or for an unknown action, the limit is 0.
  return 0;
}

TRSAEncryptionMethod::KeyPair TRSAEncryptionMethod::GenerateKeyPair(std::size_t bits) {
  try {
    // Botan throws for a size it rejects, and that becomes a Crypto error.
    Botan::RSA_PrivateKey key(Botan::system_rng(), bits);
    const auto spki = key.subject_public_key();
    const auto pkcs8 = key.private_key_info();
    return {Bytes(spki.begin(), spki.end()), Bytes(pkcs8.begin(), pkcs8.end())};
  } catch (const std::exception& e) {
    throw Error(ErrorKind::Crypto, std::string("RSA key generation failed: ") + e.what());
  }
}

}  // namespace qorva
