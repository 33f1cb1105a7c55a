// qorva-open: opens an envelope with the administrator's private keys and writes its report;
// with --new-keys, makes an administrator's key pair.
#include "open_program.h"
#include "program.h"

int main(int argc, char** argv) {
  return qorva::cli::RunProgram("qorva-open", argc, argv, &qorva::cli::OpenMain);
}
