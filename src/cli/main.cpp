// qorva: checks holder report files and seals them into envelopes from the command line.
#include "command.h"

int main(int argc, char** argv) {
  return qorva::cli::RunProgram("qorva", argc, argv, &qorva::cli::QorvaMain);
}
