// The host machine's command line.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/host/Device.h"

struct Options {
  // Every start of the machine makes its devices anew, in this order.
  std::vector<std::function<std::unique_ptr<Device>()>> Devices;

  std::string VariablesDirectory;
  std::string SmbiosFile;
  std::string PciFile;
  std::string DebugFile;
  std::string Application = "Shell";
  std::u16string Arguments;
  unsigned AdapterCount = 0;
  bool WantsHelp = false;
};

// Throws a std::runtime_error whose text is the one line that the user reads.
Options ParseOptions(std::span<const char* const> Words);

std::string UsageText();
