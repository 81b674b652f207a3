// The choice of terminal for the process's standard input and output.
#include "platform/host/devices/console/Terminal.h"

#include <unistd.h>

#include "platform/host/devices/console/AnsiTerminal.h"
#include "platform/host/devices/console/PlainTerminal.h"

std::unique_ptr<Terminal> OpenStandardTerminal() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO))
    return std::make_unique<AnsiTerminal>();
  return std::make_unique<PlainTerminal>(STDIN_FILENO, STDOUT_FILENO);
}
