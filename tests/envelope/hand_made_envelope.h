// Envelopes built by hand from their parts, as an attacker holding the public key could.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CipherMethods.h"
#include "FileCipher.h"
#include "ZipArchive.h"
#include "envelope_test_support.h"
#include "error_test_support.h"
#include "test_keys.h"

namespace qorva {

// An archive of the given files, under their bare names, in this order.
inline void Pack(const std::string& archive, const std::vector<std::string>& files) {
  TZipArchive zip;
  zip.FilesToProcess = "";
  for (const auto& f : files) zip.AddFilesToProcess(f);
  zip.ZipFilename = archive;
  ASSERT_EQ(zip.Zip(), xerSuccess) << qorva::testing::MessageOf(zip.LastError());
}

// An envelope made by hand with the newer public key: `inner` is Twofish-encrypted as
// the inner archive under `passPhrase`, which is sealed beside it.
inline void HandMadeEnvelope(const ScratchDir& dir, const std::string& inner,
                             const std::string& passPhrase, const std::string& envelope,
                             const Bytes& publicKey = NewerKeys().publicDer) {
  TSHAHashingMethod sha;
  sha.HashSize = 512;
  TTwofishEncryptionMethod twofish;
  twofish.HashingMethod = &sha;
  twofish.SetSecretKeyFromPassPhrase(passPhrase, 256);
  TRSAEncryptionMethod rsa;
  rsa.SetPublicKey(publicKey);
  TFileCipher cipher;
  std::uint64_t read = 0;
  cipher.EncryptionMethod = &twofish;
  cipher.ProcessFile(inner, 0, 0, efpEncrypt, true, dir / "HZTFile.two", false, read);
  cipher.EncryptionMethod = &rsa;
  cipher.WriteFile(passPhrase, efpEncrypt, true, dir / "TwoFishKey.RSA", false);
  Pack(envelope, {dir / "HZTFile.two", dir / "TwoFishKey.RSA"});
  std::filesystem::remove(dir / "HZTFile.two");
  std::filesystem::remove(dir / "TwoFishKey.RSA");
}

}  // namespace qorva
