// qorva's commands: add a command here, beside its <name>_command.cpp.
#include "command.h"

namespace qorva::cli {

std::span<const Command* const> Commands() {
  static constexpr const Command* kCommands[] = {&kCheckCommand, &kEncryptCommand, &kShowCommand,
                                                 &kMaskCommand};
  return kCommands;
}

}  // namespace qorva::cli
