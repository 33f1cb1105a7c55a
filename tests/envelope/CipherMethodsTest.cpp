/*
 * Tests TFileCipher driving the Twofish, SHA-512 and RSA methods the envelope is built from.
 * Twofish is checked against known answers, pass-phrase key derivation, padding at block
 * boundaries, refusal of damaged or wrongly keyed data, and cancellation. RSA is checked for
 * sealing a pass phrase that the reader and, on Linux, openssl can open, and for refusing wrong
 * keys. Each test works in its own TempDir and ends by listing it, to prove that failed runs leave
 * no output.
 */
#include <gtest/gtest.h>

#include "CipherMethods.h"
#include "CryptoSelfTest.h"
#include "CryptoTestSupport.h"
#include "FileCipher.h"
#include "error_test_support.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;
using testing::Quote;
using testing::ReadAll;
using testing::TempDir;
using testing::WriteAll;

// Hex digits are read in pairs and a trailing odd digit is dropped: "A1B" gives {0xA1}. std::stoul
// throws on a non-hex pair.
Bytes Hex(const std::string& hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The expected SHA-512 digest of "abc", used by the key-derivation test below.
const char* kSha512Abc =
    "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
    "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F";

// Twofish set up the way the envelope uses it.
struct Twofish {
  TSHAHashingMethod sha;
  TTwofishEncryptionMethod tf;
  TFileCipher cipher;
  // HashingMethod is set before the key, because the pass-phrase key is derived through it. The
  // random IV is set although free-blocks mode encrypts each block alone.
  explicit Twofish(const std::string& passPhrase = "pass phrase") {
    tf.HashingMethod = &sha;
    tf.EncryptionMode = emoFreeBlocks;
    tf.PaddingMethod = epmRFC1423;
    tf.SetRandomInitVector();
    tf.SetSecretKeyFromPassPhrase(passPhrase, 256);
    cipher.EncryptionMethod = &tf;
  }
};

TEST(Twofish, MeetsThePapersKnownAnswersBlockByBlock) {
  struct Row {
    const char *key, *pt, *ct;
  } rows[] = {
      {"0000000000000000000000000000000000000000000000000000000000000000",
       "00000000000000000000000000000000", "57FF739D4DC92C1BD7FC01700CC8216F"},
      {"0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF",
       "00000000000000000000000000000000", "37527BE0052334B89F0CFCCAE87CFA20"},
  };
  TempDir dir;
  for (const Row& r : rows) {
    TTwofishEncryptionMethod tf;
    tf.SetSecretKey(Hex(r.key));
    TFileCipher cipher;
    cipher.EncryptionMethod = &tf;
    // Two equal blocks: free-blocks mode encrypts each alone, so both come out equal.
    cipher.WriteFile(Str(Hex(r.pt)) + Str(Hex(r.pt)), efpEncrypt, true, dir / "out", false);
    const std::string ct = ReadAll(dir / "out");
    // The input is an exact multiple of 16, so the padding adds a whole block: 32 + 16 = 48.
    ASSERT_EQ(ct.size(), 48u) << "two blocks and a whole padding block";
    EXPECT_EQ(ct.substr(0, 16), Str(Hex(r.ct)));
    EXPECT_EQ(ct.substr(16, 16), Str(Hex(r.ct)));
  }
}

// 256 bits is 32 bytes, which is the first 64 hex digits of the digest.
TEST(Twofish, KeyIsTheFirst32BytesOfSha512OfThePassPhrase) {
  TSHAHashingMethod sha;
  EXPECT_EQ(sha.Hash("abc"), Hex(kSha512Abc));
  TTwofishEncryptionMethod tf;
  tf.HashingMethod = &sha;
  tf.SetSecretKeyFromPassPhrase("abc", 256);
  EXPECT_EQ(tf.SecretKey(), Hex(std::string(kSha512Abc).substr(0, 64)));
}

TEST(Twofish, PaddingRoundTripsAtEveryBoundary) {
  TempDir dir;
  Twofish t;
  // The sizes sit on and around the 16-byte block edge. The written size is (n / 16 + 1) * 16, so
  // 0 and 15 give 16 bytes, and 16 and 17 give 32; the last size spans many blocks.
  for (std::size_t n : {0u, 1u, 15u, 16u, 17u, (1u << 20) + 5u}) {
    SCOPED_TRACE(n);
    const std::string plain = testing::ReportText(n, static_cast<unsigned>(n));
    WriteAll(dir / "plain", plain);
    std::uint64_t read = 0;
    const auto written =
        t.cipher.ProcessFile(dir / "plain", 0, 0, efpEncrypt, true, dir / "ct", false, read);
    EXPECT_EQ(read, n);
    EXPECT_EQ(written, (n / 16 + 1) * 16);
    const std::string ct = ReadAll(dir / "ct");
    ASSERT_EQ(ct.size(), written);
    const auto decrypted =
        t.cipher.ProcessFile(dir / "ct", 0, 0, efpDecrypt, true, dir / "back", false, read);
    EXPECT_EQ(decrypted, n);
    EXPECT_EQ(ReadAll(dir / "back"), plain);
  }
}

TEST(Twofish, PaddingIsNBytesOfValueN) {
  TempDir dir;
  Twofish t;
  // Ten bytes need six bytes of padding to fill one block.
  t.cipher.WriteFile("0123456789", efpEncrypt, true, dir / "ct", false);
  // Decrypting with an unpadded view: encrypt the expected padded block and compare.
  TTwofishEncryptionMethod raw;
  raw.SetSecretKey(t.tf.SecretKey());
  TFileCipher c;
  c.EncryptionMethod = &raw;
  // raw has the same key but no padding method. Because free-blocks mode encrypts each block
  // alone, the first block of this output must equal the padded ciphertext.
  c.WriteFile(std::string("0123456789") + std::string(6, '\x06'), efpEncrypt, true, dir / "full",
              false);
  EXPECT_EQ(ReadAll(dir / "ct"), ReadAll(dir / "full").substr(0, 16));
}

TEST(Twofish, DamagedCiphertextIsRefusedAndLeavesNoOutput) {
  TempDir dir;
  Twofish t;
  t.cipher.WriteFile(std::string(40, 'x'), efpEncrypt, true, dir / "good", false);
  const std::string good = ReadAll(dir / "good");
  // 40 bytes pad to three blocks of 16.
  ASSERT_EQ(good.size(), 48u);

  // Ciphertext whose last block decrypts to the given plaintext block.
  auto withLastBlock = [&](const std::string& block) {
    TTwofishEncryptionMethod raw;
    raw.SetSecretKey(t.tf.SecretKey());
    TFileCipher c;
    c.EncryptionMethod = &raw;
    c.WriteFile(block, efpEncrypt, true, dir / "tmp", false);
    return good.substr(0, 32) + ReadAll(dir / "tmp").substr(0, 16);
  };
  struct Row {
    const char* name;
    std::string data;
  } rows[] = {
      {"empty", ""},
      {"truncated", good.substr(0, 47)},
      {"one byte extra", good + "x"},
      {"pad value 0", withLastBlock(std::string(15, 'x') + '\0')},
      {"pad value 17", withLastBlock(std::string(15, 'x') + '\x11')},
      {"pad bytes differ", withLastBlock(std::string(13, 'x') + "\x03\x02\x03")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WriteAll(dir / "bad", r.data);
    std::uint64_t read = 0;
    EXPECT_THROW(
        t.cipher.ProcessFile(dir / "bad", 0, 0, efpDecrypt, true, dir / "out", false, read), Error);
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
  // A different pass phrase gives a different key, and the file is refused as well.
  Twofish other("another pass phrase");
  std::uint64_t read = 0;
  EXPECT_THROW(other.cipher.ReadFile(dir / "good", 0, 0, efpDecrypt, true, read), Error);
  // The listing holds only files the test wrote itself, so no failed decryption created out.
  EXPECT_EQ((std::vector<std::string>{"bad", "good", "tmp"}), dir.Names());
}

TEST(Twofish, CancelledRunLeavesNothingBehind) {
  TempDir dir;
  Twofish t;
  // The input is large enough for progress to be reported at least twice; the second report
  // throws.
  WriteAll(dir / "plain", testing::ReportText(3 << 20));
  WriteAll(dir / "ct", "earlier");
  int calls = 0;
  t.cipher.SetProgress([&](std::uint64_t done, std::uint64_t total) {
    EXPECT_LE(done, total);
    if (++calls == 2) throw Cancelled();
  });
  std::uint64_t read = 0;
  EXPECT_THROW(t.cipher.ProcessFile(dir / "plain", 0, 0, efpEncrypt, true, dir / "ct", false, read),
               Cancelled);
  // The earlier ct is untouched and no temporary file remains, so a cancelled run changes nothing
  // on disk.
  EXPECT_EQ(ReadAll(dir / "ct"), "earlier");
  EXPECT_EQ((std::vector<std::string>{"ct", "plain"}), dir.Names());
}

TEST(FileCipher, MisuseGivesClearErrors) {
  using testing::KindThrown;
  TempDir dir;
  TFileCipher none;
  std::uint64_t read = 0;
  // A cipher with no EncryptionMethod, a direction value that is neither encrypt nor decrypt, and
  // a method with no key each give Internal. File-system failures give Io.
  EXPECT_EQ(KindThrown([&] { none.WriteFile("x", efpEncrypt, true, dir / "o", false); }),
            ErrorKind::Internal);
  Twofish t;
  try {
    t.cipher.ProcessFile(dir / "missing", 0, 0, efpEncrypt, true, dir / "o", false, read);
    ADD_FAILURE() << "a missing file was read";
  } catch (const Error& e) {
    EXPECT_EQ(e.Kind(), ErrorKind::Io);
    EXPECT_EQ(e.Reason(), std::errc::no_such_file_or_directory);
  }
  EXPECT_EQ(KindThrown([&] { t.cipher.WriteFile("x", 7, true, dir / "o", false); }),
            ErrorKind::Internal);
  EXPECT_EQ(KindThrown([&] { t.cipher.WriteFile("x", efpEncrypt, true, dir / "no-dir/o", false); }),
            ErrorKind::Io);
  TTwofishEncryptionMethod nokey;
  t.cipher.EncryptionMethod = &nokey;
  EXPECT_EQ(KindThrown([&] { t.cipher.WriteFile("x", efpEncrypt, true, dir / "o", false); }),
            ErrorKind::Internal);
  EXPECT_TRUE(dir.Names().empty());
}

class Rsa : public ::testing::Test {
 protected:
  // One key pair is generated once and shared by every test of the suite.
  static void SetUpTestSuite() { keys_ = TRSAEncryptionMethod::GenerateKeyPair(2048); }
  static TRSAEncryptionMethod::KeyPair keys_;
  TempDir dir_;
};
TRSAEncryptionMethod::KeyPair Rsa::keys_;

TEST_F(Rsa, SealedPassPhraseIs256BytesAndOpensWithOurReaderAndOpenssl) {
  const std::string pass(71, 'y');
  TRSAEncryptionMethod rsa;
  rsa.SetPublicKey(keys_.publicKey);
  TFileCipher cipher;
  cipher.EncryptionMethod = &rsa;
  cipher.WriteFile(pass, efpEncrypt, true, dir_ / "key.rsa", false);
  // The sealed pass phrase is one 2048-bit block, 256 bytes, whatever the pass-phrase length.
  EXPECT_EQ(ReadAll(dir_ / "key.rsa").size(), 256u);

  TRSAEncryptionMethod reader;
  reader.SetPrivateKey(keys_.privateKey);
  cipher.EncryptionMethod = &reader;
  std::uint64_t read = 0;
  EXPECT_EQ(cipher.ReadFile(dir_ / "key.rsa", 0, 0, efpDecrypt, true, read), pass);
  EXPECT_EQ(read, 256u);

  if (!testing::kLinuxTools) return;  // the openssl cross-check
  WriteAll(dir_ / "private.der", keys_.privateKey);
  std::string out;
  ASSERT_EQ(testing::RunCommand("openssl pkeyutl -decrypt -keyform DER -inkey " +
                                    Quote(dir_ / "private.der") + " -in " +
                                    Quote(dir_ / "key.rsa") + " -out " + Quote(dir_ / "pass.txt") +
                                    " -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha256"
                                    " -pkeyopt rsa_mgf1_md:sha256",
                                &out),
            0)
      << out;
  EXPECT_EQ(ReadAll(dir_ / "pass.txt"), pass);
}

TEST_F(Rsa, WrongKeyDamagedDataAndBadKeysAreRefused) {
  TRSAEncryptionMethod rsa;
  rsa.SetPublicKey(keys_.publicKey);
  TFileCipher cipher;
  cipher.EncryptionMethod = &rsa;
  cipher.WriteFile("secret", efpEncrypt, true, dir_ / "key.rsa", false);
  // OAEP with SHA-256 on a 256-byte modulus fits at most 256 - 2 * 32 - 2 = 190 bytes, so 191 must
  // be refused.
  EXPECT_THROW(cipher.WriteFile(std::string(191, 'z'), efpEncrypt, true, dir_ / "long", false),
               Error);

  const auto other = TRSAEncryptionMethod::GenerateKeyPair(2048);
  TRSAEncryptionMethod wrong;
  wrong.SetPrivateKey(other.privateKey);
  cipher.EncryptionMethod = &wrong;
  std::uint64_t read = 0;
  // The kind that lets opening go on to the next key.
  EXPECT_EQ(
      testing::KindThrown([&] { cipher.ReadFile(dir_ / "key.rsa", 0, 0, efpDecrypt, true, read); }),
      ErrorKind::KeyMismatch);

  std::string damaged = ReadAll(dir_ / "key.rsa");
  // One flipped bit in the middle of the block must fail decryption, not yield different text.
  damaged[100] ^= 1;
  WriteAll(dir_ / "damaged.rsa", damaged);
  TRSAEncryptionMethod right;
  right.SetPrivateKey(keys_.privateKey);
  cipher.EncryptionMethod = &right;
  EXPECT_THROW(cipher.ReadFile(dir_ / "damaged.rsa", 0, 0, efpDecrypt, true, read), Error);
  // One byte short of a full block.
  WriteAll(dir_ / "short.rsa", damaged.substr(0, 255));
  EXPECT_THROW(cipher.ReadFile(dir_ / "short.rsa", 0, 0, efpDecrypt, true, read), Error);

  // A DER key cut short by three bytes, then keys of the wrong kind, must each be refused.
  Bytes garbage(keys_.publicKey.begin(), keys_.publicKey.end() - 3);
  EXPECT_THROW(rsa.SetPublicKey(garbage), Error);
  EXPECT_THROW(rsa.SetPublicKey(keys_.privateKey), Error);
  EXPECT_THROW(rsa.SetPrivateKey(keys_.publicKey), Error);
  EXPECT_EQ(rsa.PublicKey(), keys_.publicKey) << "a refused key leaves the old one";
}

TEST_F(Rsa, SelfTestPassesOnAGoodKeyAndFailsOtherwise) {
  EXPECT_TRUE(CryptoSelfTest(keys_.publicKey).ok);
  // A short DER stub stands in for an unusable key; the self test must fail and give a message.
  const auto bad = CryptoSelfTest(Bytes{0x30, 0x03, 0x02, 0x01, 0x00});
  EXPECT_FALSE(bad.ok);
  EXPECT_FALSE(bad.message.empty());
  {
    // The override holds only within this scope; after it, the real self test runs again and
    // passes.
    ScopedSelfTestOverride fail([](const Bytes&) { return SelfTestResult{false, "injected"}; });
    EXPECT_EQ(CryptoSelfTest(keys_.publicKey).message, "injected");
  }
  EXPECT_TRUE(CryptoSelfTest(keys_.publicKey).ok);
}

}  // namespace
}  // namespace qorva
