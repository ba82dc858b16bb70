// Every command that writes (VORNConfig.exe's create, quiet start, OK and
// delete, and vornctl set), with the power going at each of its writes in
// turn: the failure is reported, other vendors' keys stay, no user setting
// falls back to a default, and a quiet start followed by the same command
// brings the machine to the state of a run without faults.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ctl/registry_repair.h"
#include "ctl/registry_services.h"
#include "settings/pin_pairs.h"
#include "settings/registration_session.h"
#include "store/registration_maintenance.h"
#include "tests/store/registration_fixture.h"
#include "tests/support/device_constants.h"
#include "tests/support/fake_settings_lock.h"
#include "tests/support/fault_injection.h"

namespace vorn::testing {
namespace {

// Everything the commands may touch: both views' keys with their values, and ZIVORN.ini.
struct MachineState {
  std::map<std::string, std::vector<MemoryRegistry::StoredValue>> keys;
  std::map<std::string, MemoryProfileFiles::Section> rp1210;
  bool operator==(const MachineState& other) const { return keys == other.keys && rp1210 == other.rp1210; }
};

// A configured 64-bit machine: our four registrations with the user's
// settings, ZIVORN.ini, and another vendor's keys on both sides of ours.
class Machine {
 public:
  // `damaged`: then one registration is missing, a path names a removed
  // folder and the two views disagree on the address.
  explicit Machine(bool damaged = false) {
    system_.wow64 = true;
    for (const RegView view : {RegView::Own32, RegView::Native64}) {
      for (const char* parent : {kParent0404, kParent0500}) {
        for (const char* other : {"Acme - Box", "Zulu - Box"}) {
          const std::string path = std::string(parent) + "\\" + other;
          SeedDeviceKey(registry_, view, path, "Acme", "Box");
          registry_.SeedNumber(view, path, "Logging", 5);
        }
      }
    }
    RegistrationSession first(env_);
    EXPECT_TRUE(first.ObtainRegistrations().empty());
    first.CloseKeys();
    for (const RegView view : {RegView::Own32, RegView::Native64}) {
      registry_.SeedText(view, kDevice0404, "IPAddress", "10.1.2.3");
      registry_.SeedNumber(view, kDevice0404, "PortNum", 7100);
      for (const char* device : {kDevice0404, kDevice0500}) {
        registry_.SeedNumber(view, device, "Logging", LogError | LogAppend);
        registry_.SeedNumber(view, device, "DWCAN J1962 Pins 1, 9", 9);
      }
    }
    profiles_.Seed("ZIVORN.ini", "DeviceInformation1", "IPAddress", "10.1.2.3");
    if (damaged) {
      IgnoreResult(registry_.DeleteKeyByPath(kDevice0500, RegView::Native64), "the damage");
      registry_.SeedText(RegView::Native64, kDevice0404, "IPAddress", "10.9.9.9");
      registry_.SeedText(RegView::Own32, kDevice0500, "ConfigApplication", "C:\\Removed\\VORNConfig.exe");
    }
    profiles_.Seed("ZIVORN.ini", "VendorInformation", "DebugLevel", "1");
    profiles_.Seed("ZIVORN.ini", "VendorInformation", "DebugMode", "1");
    plan_.FailFrom(0);  // the count starts with the command
  }

  RegistrationEnvironment& Env() { return env_; }
  FaultPlan& Plan() { return plan_; }

  MachineState State() const {
    MachineState state;
    for (const RegView view : {RegView::Own32, RegView::Native64}) {
      for (const std::string& key : registry_.AllKeys(view)) {
        state.keys[(view == RegView::Own32 ? "32 " : "64 ") + key] = registry_.Values(view, key).value();
      }
    }
    for (const std::string& section : profiles_.Sections("ZIVORN.ini")) {
      state.rp1210[section] = profiles_.GetSection("ZIVORN.ini", section).value();
    }
    return state;
  }

 private:
  MemoryRegistry registry_;
  MemorySystemInfo system_;
  MemoryProfileFiles profiles_{system_};
  FakeFileVersions versions_{system_};
  FaultPlan plan_;
  FaultingRegistry faultingRegistry_{registry_, plan_};
  FaultingProfileFiles faultingProfiles_{profiles_, plan_};
  RegistrationEnvironment env_{faultingRegistry_, faultingProfiles_, system_, versions_};
};

WriteFailures QuietStart(RegistrationEnvironment& env) {
  RegistrationSession session(env);
  DeviceSettings settings;
  return session.StartUp(settings);
}

WriteFailures Create(RegistrationEnvironment& env) {
  WriteFailures failures = RemoveAllRegistrations(env.registry, env.system);
  failures.Append(QuietStart(env));
  return failures;
}

WriteFailures Delete(RegistrationEnvironment& env) { return RemoveAllRegistrations(env.registry, env.system); }

// OK after the user typed an address, switched logging on and moved a pin pair.
WriteFailures SaveChanges(RegistrationEnvironment& env) {
  RegistrationSession session(env);
  DeviceSettings settings;
  WriteFailures failures = session.StartUp(settings);
  settings.PinSwitch.Pins6And14 = 11;
  settings.IPAddress = "10.7.7.7";
  failures.Append(session.SaveSettings(settings));
  return failures;
}

// vornctl set, as a deployment script gives it: every kind of setting.
class AnyFileOpens final : public ctl::FileWriteCheck {
 public:
  WindowsStatus OpenForWriting(const std::string&) override { return kWindowsSuccess; }
};
WriteFailures VornctlSet(RegistrationEnvironment& env) {
  ctl::RequestedChanges changes;
  changes.address = "10.7.7.8";
  changes.logging = LogTrace | LogAppend;
  changes.channels[1] = 10;
  AnyFileOpens files;
  FakeSettingsLock lock;
  ctl::RegistrySettingsWriter writer(env, files, lock);
  const ctl::SetOutcome outcome = writer.Apply(changes);
  // Its report is text; what counts here is whether it reported.
  WriteFailures reported;
  if (!outcome.Succeeded()) reported.Add(WriteFailure{nullptr, "(vornctl set)", {}, WindowsStatus(1)});
  return reported;
}

// vornctl repair on a damaged machine.
class NoRegisteredFiles final : public RegisteredFiles {
 public:
  bool Exists(const std::string&, RegView) override { return false; }
  std::vector<std::uint8_t> ReadStart(const std::string&, RegView, std::size_t) override { return {}; }
};
WriteFailures VornctlRepair(RegistrationEnvironment& env) {
  AnyFileOpens files;
  NoRegisteredFiles registered;
  FakeSettingsLock lock;
  ctl::RegistryRepairer repairer(env, registered, files, lock);
  const ctl::RepairOutcome outcome = repairer.Repair(std::nullopt, false);
  // Its report is text; what counts here is whether it reported a write it
  // could not make (the missing driver files remain either way).
  WriteFailures reported;
  if (!outcome.failures.empty() || !outcome.obstacles.empty()) {
    reported.Add(WriteFailure{nullptr, "(vornctl repair)", {}, WindowsStatus(1)});
  }
  return reported;
}

struct Command {
  const char* name;
  std::function<WriteFailures(RegistrationEnvironment&)> run;
  bool removes;  // a registration may be gone afterwards
  // The quiet start re-creates a registration the failed command removed,
  // and a fresh registration seeds ZIVORN.ini with the default address,
  // which the command run again leaves: the registry is compared, not the file.
  bool recoveryReseedsRp1210;
  bool damaged = false;  // runs on a damaged machine
};

const Command kCommands[] = {
    {"create", Create, true, false},
    {"quiet start", QuietStart, false, false},
    {"OK with changed settings", SaveChanges, false, false},
    {"vornctl set", VornctlSet, false, false},
    {"delete", Delete, true, true},
    {"vornctl repair", VornctlRepair, false, false, true},
};

// The places of the user's settings: values of our keys, and ZIVORN.ini's entries.
std::vector<std::pair<std::string, std::string>> UserSettings() {
  std::vector<std::pair<std::string, std::string>> places;
  for (const char* view : {"32 ", "64 "}) {
    for (const char* device : {kDevice0404, kDevice0500}) {
      const std::string key = view + std::string(device);
      if (device == kDevice0404) {
        places.emplace_back(key, "IPAddress");
        places.emplace_back(key, "PortNum");
      }
      places.emplace_back(key, "Logging");
      for (const PinPair& pair : kPinPairs) places.emplace_back(key, pair.valueName);
    }
  }
  return places;
}

std::optional<std::vector<std::uint8_t>> Setting(const MachineState& state, const std::string& key,
                                                 const std::string& value) {
  const auto found = state.keys.find(key);
  if (found == state.keys.end()) return std::nullopt;
  for (const auto& stored : found->second) {
    if (stored.name == value) return stored.data;
  }
  return std::nullopt;
}

bool IsOtherVendors(const std::string& key) { return key.find("Box") != std::string::npos; }

TEST(PowerLoss, EveryWriteOfEveryCommandMayFailWithoutHarm) {
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.name);
    Machine clean(command.damaged);
    const MachineState before = clean.State();
    EXPECT_TRUE(command.run(clean.Env()).empty());
    const int writes = clean.Plan().Writes();
    const std::vector<int> faults = clean.Plan().Succeeded();
    const MachineState expected = clean.State();
    ASSERT_FALSE(faults.empty());

    for (const int n : faults) {
      SCOPED_TRACE("power lost at write " + std::to_string(n) + " of " + std::to_string(writes));
      Machine machine(command.damaged);
      machine.Plan().FailFrom(n);
      EXPECT_FALSE(command.run(machine.Env()).empty()) << "the failure is reported";
      const MachineState after = machine.State();
      // Nor does one refused write among others that take pass unseen.
      Machine refused(command.damaged);
      refused.Plan().FailOnly(n);
      EXPECT_FALSE(command.run(refused.Env()).empty()) << "a single refused write is reported";

      for (const auto& [key, values] : before.keys) {
        if (!IsOtherVendors(key)) continue;
        const auto kept = after.keys.find(key);
        EXPECT_TRUE(kept != after.keys.end() && kept->second == values) << key;
      }
      for (const auto& [key, value] : UserSettings()) {
        const auto now = Setting(after, key, value);
        const bool asBefore = now == Setting(before, key, value);
        const bool asAsked = now == Setting(expected, key, value);
        const bool removed = command.removes && !now;
        EXPECT_TRUE(asBefore || asAsked || removed) << key << " " << value;
      }
      for (const auto& [section, entries] : after.rp1210) {
        for (const auto& [entry, text] : entries) {
          const auto was = [&](const MachineState& state) {
            const auto found = state.rp1210.find(section);
            if (found == state.rp1210.end()) return false;
            for (const auto& [name, stored] : found->second) {
              if (name == entry) return stored == text;
            }
            return false;
          };
          EXPECT_TRUE(was(before) || was(expected)) << "ZIVORN.ini " << section << " " << entry << "=" << text;
        }
      }

      machine.Plan().FailFrom(0);
      EXPECT_TRUE(QuietStart(machine.Env()).empty());
      EXPECT_TRUE(command.run(machine.Env()).empty());
      MachineState recovered = machine.State();
      if (command.recoveryReseedsRp1210) {
        recovered.rp1210 = expected.rp1210;
        // Run again at once, the command alone reaches the whole state, the file's included.
        Machine rerun(command.damaged);
        rerun.Plan().FailFrom(n);
        EXPECT_FALSE(command.run(rerun.Env()).empty());
        rerun.Plan().FailFrom(0);
        EXPECT_TRUE(command.run(rerun.Env()).empty());
        EXPECT_TRUE(rerun.State() == expected) << "after the command again";
      }
      EXPECT_TRUE(recovered == expected) << "after a quiet start and the command again";
    }
  }
}

}  // namespace
}  // namespace vorn::testing
