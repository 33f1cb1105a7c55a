#include "uKVXPrivateKey.h"

namespace qorva {

// Built line by line, so a key never sits in the program as one text.

// Pairs with Get_Public_Key.
std::vector<std::string> Get_New_Private_Key() {
  std::vector<std::string> block;
  block.push_back("-----BEGIN QORVA PRIVATE KEY BLOCK-----");
  block.push_back("Version: 1.1.0.0++2026-12-11 11:40:00");
  block.push_back("");
  block.push_back("MIIEugIBADANBgkqhkiG9w0BAQEFAASCBKQwggSgAgEAAoIBAQChsby3I5e03UH0Dl5UP0epIzE");
  block.push_back("uIrVRupyjTsgvynU11yCW87sXjmPx3Dd0zPsQjvNAUMOxZ4sSvyPECW7JVOYpIb2sLtlmTUVLfw");
  block.push_back("OT1v1ACGOFQPT4vzMVI7uaiXTcMgIhnlpTkykD7jRVbxPd/VacbDkAPaPolNhyTu2VblW4taSPE");
  block.push_back("rxPz9ZkkRB1wKl4a0d+HTgdmDu3sfPS/LJ4XDqERwxE4h3uD521tDr1OwpbxMqk0ct92/yTyGHl");
  block.push_back("7Qg2lu92l9abzPl0YSToP5vyacvwheyOMjgo4OpcI2KJzXmlYommZFA3BBtnOVVsrzAPURQS3NK");
  block.push_back("KYOSzbixNK/iRbCQ1AgMBAAECggEAEct6Pdt8bCq3gfD835+xNsOJO48VTl/PskdOz7ejy5+X1h");
  block.push_back("UPv4lrpWf7cG7IqKtayPa6erEvBIqlmIMDPsQJqngspCDpyxDw8dySG7ia2Wuy7CzYaPG94PM0R");
  block.push_back("88d3cfhJSsEvNLivix+dPKLCLDDUea1JTojakrLQVU/X2UrqO6jwUsg9qAMJrgpdwOgzQbLb9B0");
  block.push_back("GeMzTN3KpCSgg1MOjK/PmYiGfC2IK2zC2q6Xz8vzsGpumLVdkBPCRte/hk3Zi9Qh3bcXutzhATX");
  block.push_back("2JGSC0DpX5TU9ishLEOpejnYklPgcSjit/rH8VQWGkmvOYd2zwNAvqOknNbWEPHb8Rmh7ZwKBgQ");
  block.push_back("DZzd/R87goBzsQVUMqPFV0oyj0aBEBNtEPVNfCEE9hlmAWQSeqOLZ/L6KAkw3MDqjdOY2SeHc9P");
  block.push_back("LqA8OrkjV9aEbi2xjRHOovM1CcFnxCqPUUcIGit3u3xcQEm9ITgnpaIrviQVDMgtELWUEOB4JK7");
  block.push_back("Yo0G4ctlc/eQJO4W+F1BzwKBgQC+DNu7tjGHVFzTl/EW7iepINh5yizNEsFbHaT+48MGQ5//mnv");
  block.push_back("/8A3y0ICi/rl/dEj4P9XamirvmJmfoHqKGDqWjxpf43nfJSL0zHz8rXGvplPsXFrceWkMXJww3r");
  block.push_back("alKVfpYwEMD3foAuHsqjkk3kIPaTOmWdjp29v7jDzuoMBOuwKBgA0ww6pSaUe7UF9n2n53UvGSZ");
  block.push_back("AuRNd5t9HFKQRrWpAgT9FPEtGNBtgOz3dKNlVtTU/S55JIHS6lgwSbH8GHREgJBan9fN5FMwWSx");
  block.push_back("QH+9p2O3/DR83foRszVZE6nJSzbTQ+iZOCJ9hu8nG5khGUWHVTuV91aAXDITuN147xZjCjrPAn9");
  block.push_back("CEjZSDAUsByg+Z5RpZGJlagXYUXFB2kNeae/yrTwf8WKuegah89Lll5chE21p4gN8SrUOSoqiwW");
  block.push_back("qnFCOF3uZ/cUC6FVtJOJ/ueyj4r1PWvPxwL6tm+s6KfafPVZ4pzTXC7ahviPEmt9nTbVpwdtSAh");
  block.push_back("xJtws6mfsj7qsWEMF6rAoGAffFSbzXSA6MvBA0R648urg7EyxsUzFttSPsjYTPsPtEN6TD72OgC");
  block.push_back("POP/cqhn8XzevidjBJJekj1GgQdAvjidnq43XhhpHAikysXFaRWn9U7x8mb/LBBHT9hqgZpwHZH");
  block.push_back("huKgOiUZ+H9neTj6zAejd0f6pxaEUQEIbxxU5j8Nw+Jk=");
  block.push_back("");
  block.push_back("-----END QORVA PRIVATE KEY BLOCK-----");
  return block;
}

// The earlier key pair, still tried for envelopes sealed with its public key.
std::vector<std::string> Get_Private_Key() {
  std::vector<std::string> block;
  block.push_back("-----BEGIN QORVA PRIVATE KEY BLOCK-----");
  block.push_back("Version: 1.0.0.0++2025-06-02 09:15:00");
  block.push_back("");
  block.push_back("MIIEvAIBADANBgkqhkiG9w0BAQEFAASCBKYwggSiAgEAAoIBAQCvoiSodqnL4P9wtvdbdVZ5A3S");
  block.push_back("4hSSEYzKeJYEcnof8HftDcAMHj2jEnwpAKGo8e+k5WiEciUKxbSj+8qkDsNGtp7PldhKkvKOmGP");
  block.push_back("D4Rpln0P7KRUMckWYOgWSYj9XqNx3cHz/nVFGOlzCNmOePIlS52HYn1GdSSCnZdOYopgVDpe+3Q");
  block.push_back("nmn5OvvQQS2snMuF7AmifwrVeNvJ/9+We90bdgMpQ7WhYOo9NH5Egg/8NyA0VQdVG3u2atZE8TJ");
  block.push_back("AHBjDHCYv8/ZLC6dNgLDxd3KSalZjEZCrH9ns872S3CYqHJXEXdssu351JvYynn0LTyPARTGAGM");
  block.push_back("l5fK8vk9MeJ11agRfAgMBAAECggEANF6XKqpTX+kDkcLkx98ZfTT0GU8N//GqNrC9KmD08E6qTM");
  block.push_back("X6CUeQOEyp3E6Qut9BwCmpRN6Cxe/kMPz/O4v+QZcHU6zcy0U6UL0QIR+//044oux7IeoS8dFQQ");
  block.push_back("xNkeBWeMDQbNGmWdfuL7TTCGxJkDBRIywCRHF5LKD2soUM7v5scxU4iSln0vHdqBnRFXD22H0C6");
  block.push_back("kJVl/obXJwThFP1VRt/Ez6AlVarxIL9nSmE34QVH8yX0UJiUTLaNbwB7dXD5CUyfSlgiv7OE/Ix");
  block.push_back("nrWtdTEIPvCQb01My9Vu+kNb/D5nF/+3t155JbrdRDiBYWUK/rhhapYNHWJqsrq6+OTP7aQKBgQ");
  block.push_back("Dh9RGS7gIZ2K4cC0Okas7KXStCVZ+1UZpIHARMJShEffEU3EU43G7WNvaIjARGTGuS9S//tnPfC");
  block.push_back("jX4aPWAbXHiaVeWKBE5DsTV1C6MHrhWA0iT4Wj6odm+1HesC5QEVt5yZr8pBgF+hvAwzb5yRwz3");
  block.push_back("X6QKn43452VtAAA8Myt1aQKBgQDG/DGnPfyJExSl5iazCSyOjVBD+u4eFOV8dfBRlcJafwp+wdy");
  block.push_back("B7XKJ5pxuhkutuSJppcaS4YLZc06QY1hZAV5keF4IObW9AtC4ZP9kP63tYCMrNUgNQmwndN4V1L");
  block.push_back("mDxbIGpSDvin1kUs5E6bUgSjSfImitNP+H6hxnDyy/FYEKhwKBgBXiERikuklchcgrgxqKSYqpq");
  block.push_back("UXcWwJJa+Kt6/Cf7J1tgQqfJokSOB3A5vFkdgmE3yo1WreuKNyh9YYgTB5q+wuNXjEpojlfZ8q5");
  block.push_back("qORjGUEjQkUoIG2dfSQRGaHs4SHmc9aqgrrrXPuu/9YKJvaUUPooJg/tUeeYKWd8B4nM/tl5AoG");
  block.push_back("ASJWB/0GLNu0w4Ps9Lp2wFSfTGZkU9wAkXewfh4MbbCtfRrGsn/BfkZH/igmO3YXk2ajQ8I82Td");
  block.push_back("/TzrOObJklN3z4wANdGd9HB5w/1O+toCMrcP10lPGfxhzJTilUqo6Yy/e8NeTMrKXP/C9MFMU8w");
  block.push_back("Leqe1QTyh5J0gYlCmbrtU0CgYBXid/aPsZI7zCgX+6gEdR4oeeeX8A3bXYq5SW6xOtCpc1h/1Bs");
  block.push_back("jqYJ1t3iFgoQ/0wPhGgbuklYhzFtqlReSoiXUPEUHKKn0y9AFI7d3O5gej7vkfHD0HEnptDYaCR");
  block.push_back("3RCUo7L97CPw7ilWQhY+jGM2RI1+lWjm2sm3mKZ0Y8b9DdQ==");
  block.push_back("");
  block.push_back("-----END QORVA PRIVATE KEY BLOCK-----");
  return block;
}

}  // namespace qorva
