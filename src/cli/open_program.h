// qorva-open's main(): opening an envelope with the administrator's private keys, or making
// a key pair. Kept out of qorva_cli: it links the private-key code, which the holder's
// programs never carry.
#pragma once

namespace qorva::cli {

int OpenMain(int argc, char** argv);

}  // namespace qorva::cli
