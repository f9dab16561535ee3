#pragma once
// Facts about the machine and the process for the platform-information and
// debugger commands.

#include <cstdint>
#include <string>

namespace vxl::platform {

// 32 bits identifying this machine: the low bits of a hash of
// /etc/machine-id, else of the root file system's id. False when neither
// can be read.
bool machineSerial(uint32_t& serial);
// The same hash over any identity text (exposed for tests).
uint32_t hashIdentity(const std::string& text);

// Remaining charge of the first battery in percent (0..100), or 255 when
// the machine has no battery or its charge is unknown. `powerSupplyFolder`
// is the sysfs power-supply class folder.
int batteryPercent(const std::string& powerSupplyFolder = "/sys/class/power_supply");

// The user's language setting: the first non-empty one of LC_ALL,
// LC_MESSAGES and LANG; empty when none is set.
std::string userLanguageSetting();

// True while another process traces this one (a debugger is attached).
bool debuggerAttached();
// Hands a message to the attached debugger: standard error, one line.
void writeDebuggerMessage(const std::string& message);

// Whether the current GL context offers an entry point of this name.
bool glEntryPointExists(const char* name);

}  // namespace vxl::platform
