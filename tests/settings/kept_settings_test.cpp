// A registration created beside surviving ones of ours keeps the user's
// settings, by the rule of where each comes from: the start-up (as the quiet
// start, the dialog and vornctl set run it) on a configured machine that has
// lost some of its registrations. A first install, and `create`, which
// removes ours first, get the defaults.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/registration_session.h"
#include "store/registration_maintenance.h"
#include "tests/store/registration_fixture.h"
#include "tests/support/device_constants.h"

namespace vorn::testing {
namespace {

constexpr char kIni[] = "C:\\windows\\ZIVORN.ini";
// The position in this list is the index into each array of four pin values here: Configure puts
// pins[0] into Pins6And14, and Read and Expect fill pins[0] for "Pins 6, 14". Reordering one
// without the others would compare different pairs.
constexpr const char* kPinNames[] = {"DWCAN J1962 Pins 6, 14", "DWCAN J1962 Pins 3, 11", "DWCAN J1962 Pins 12, 13",
                                     "DWCAN J1962 Pins 1, 9"};

// What one registration holds of the user's settings.
struct Held {
  std::optional<std::string> address;  // API 04.04 only
  std::optional<std::uint32_t> port;   // API 04.04 only
  std::optional<std::uint32_t> logging;
  std::array<std::optional<std::uint32_t>, 4> pins;
  // The optionals keep a missing value apart from a stored 0: a registration without "Logging"
  // does not equal one whose "Logging" is 0.
  bool operator==(const Held& o) const {
    return address == o.address && port == o.port && logging == o.logging && pins == o.pins;
  }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Held's namespace. A
// failed comparison then shows the settings, with "-" for a missing one, instead of raw bytes.
void PrintTo(const Held& held, std::ostream* out) {
  *out << "{" << held.address.value_or("-") << " port " << (held.port ? std::to_string(*held.port) : "-") << " logging "
       << (held.logging ? std::to_string(*held.logging) : "-") << " pins";
  for (const auto& pin : held.pins) *out << " " << (pin ? std::to_string(*pin) : "-");
  *out << "}";
}

struct Place {
  RegView view;
  const char* path;
  bool api0404;
};
// The damage cases pick places by index: 0 and 2 are the API 04.04 keys of the 32-bit and the
// 64-bit view, 1 and 3 the API 05.00 keys. A new order here changes what each case deletes.
constexpr Place kPlaces[] = {{RegView::Own32, kDevice0404, true},
                             {RegView::Own32, kDevice0500, false},
                             {RegView::Native64, kDevice0404, true},
                             {RegView::Native64, kDevice0500, false}};

class KeptSettingsTest : public RegistrationTest {
 protected:
  // Without WOW64 the session obtains the 32-bit view's keys alone, and half of kPlaces would have
  // nothing to compare.
  KeptSettingsTest() { system_.wow64 = true; }

  // A machine set up by the dialog's OK: address, logging and pins of the user's.
  static void Configure(RegistrationEnvironment& env, const std::string& address, LoggingFlags logging,
                        std::array<std::uint32_t, 4> pins) {
    RegistrationSession session(env);
    DeviceSettings settings;
    // A failed ASSERT leaves Configure only, not the test that called it. StartUp creates the four
    // registrations in the empty registry and fills the settings; the port is not changed
    // afterwards, so it stays at the default 7000.
    ASSERT_TRUE(session.StartUp(settings).empty());
    settings.Logging = logging;
    settings.PinSwitch.Pins6And14 = pins[0];
    settings.PinSwitch.Pins3And11 = pins[1];
    settings.PinSwitch.Pins12And13 = pins[2];
    settings.PinSwitch.Pins1And9 = pins[3];
    settings.IPAddress = address;
    ASSERT_TRUE(session.SaveSettings(settings).empty());
    // The damage deletes keys next, so no handle of this session is left open on them.
    session.CloseKeys();
  }

  static Held Read(const MemoryRegistry& registry, const Place& place) {
    Held held;
    const auto values = registry.Values(place.view, place.path);
    // A missing key gives a Held with nothing in it. That never equals what Expect builds, which
    // has at least logging and pins, so a registration that was not re-created fails the
    // comparison.
    if (!values) return held;
    for (const auto& value : *values) {
      if (place.api0404 && value.name == "IPAddress") held.address = TextOf(value.data);
      if (place.api0404 && value.name == "PortNum") held.port = NumberOf(value.data);
      if (value.name == "Logging") held.logging = NumberOf(value.data);
      for (std::size_t i = 0; i < 4; ++i) {
        if (value.name == kPinNames[i]) held.pins[i] = NumberOf(value.data);
      }
    }
    return held;
  }
};

// The counterpart of Read: address and port stay empty for an API 05.00 place, just as Read leaves
// them.
Held Expect(bool api0404, const std::string& address, std::uint32_t port, std::uint32_t logging,
            std::array<std::uint32_t, 4> pins) {
  Held held;
  if (api0404) {
    held.address = address;
    held.port = port;
  }
  held.logging = logging;
  for (std::size_t i = 0; i < 4; ++i) held.pins[i] = pins[i];
  return held;
}

TEST_F(KeptSettingsTest, RecreatedRegistrationsTakeTheUsersSettingsFromWhereTheRuleSays) {
  constexpr std::array<std::uint32_t, 4> kUsersPins = {9, 10, 11, 12};
  constexpr std::array<std::uint32_t, 4> kDefaultPins = {1, 2, 3, 4};
  constexpr LoggingFlags kUsersLogging = LogError | LogAppend;
  struct Case {
    const char* title;
    std::function<void(MemoryRegistry&, MemoryProfileFiles&)> damage;
    // What every registration holds afterwards, and ZIVORN.ini.
    std::string address;
    std::uint32_t port;
    std::uint32_t logging;
    std::array<std::uint32_t, 4> pins;
    std::string ini;
  };
  const auto drop = [](std::vector<Place> places) {
    // The list is captured by value because the returned function runs long after drop's own
    // parameter is gone.
    return [places](MemoryRegistry& registry, MemoryProfileFiles&) {
      for (const Place& place : places) {
        ASSERT_TRUE(registry.DeleteKeyByPath(place.path, place.view).ok()) << place.path;
      }
    };
  };
  const Case cases[] = {
      {"the 32-bit view's API 04.04 key lost: from the 64-bit view's", drop({kPlaces[0]}), "10.1.2.3", 7000,
       kUsersLogging, kUsersPins, "10.1.2.3"},
      {"the 64-bit view's API 04.04 key lost: from the 32-bit view's", drop({kPlaces[2]}), "10.1.2.3", 7000,
       kUsersLogging, kUsersPins, "10.1.2.3"},
      {"both API 04.04 keys lost: the address from ZIVORN.ini, the rest from API 05.00", drop({kPlaces[0], kPlaces[2]}),
       "10.1.2.3", 7000, kUsersLogging, kUsersPins, "10.1.2.3"},
      {"all but the 64-bit view's API 05.00 key lost", drop({kPlaces[0], kPlaces[1], kPlaces[2]}), "10.1.2.3", 7000,
       kUsersLogging, kUsersPins, "10.1.2.3"},
      {"the 32-bit API 04.04 key lost, and the 64-bit one holds another port and address",
       [](MemoryRegistry& registry, MemoryProfileFiles&) {
         // The surviving API 04.04 key is given values that ZIVORN.ini does not have, which shows
         // the order of the sources: the other view's key wins over the file, and the file keeps
         // its 10.1.2.3.
         ASSERT_TRUE(registry.DeleteKeyByPath(kDevice0404, RegView::Own32).ok());
         registry.SeedNumber(RegView::Native64, kDevice0404, "PortNum", 7100);
         registry.SeedText(RegView::Native64, kDevice0404, "IPAddress", "10.9.9.9");
       },
       "10.9.9.9", 7100, kUsersLogging, kUsersPins, "10.1.2.3"},
      {"every registration lost: a first install, ZIVORN.ini gets the default",
       drop({kPlaces[0], kPlaces[1], kPlaces[2], kPlaces[3]}), "192.168.1.1", 7000, 0, kDefaultPins, "192.168.1.1"},
      {"create: the installer's removal, then a first install",
       [](MemoryRegistry& registry, MemoryProfileFiles&) {
         // The removal gets a system description of its own, as this lambda captures nothing of
         // the fixture. It has to report WOW64 too, so that the 64-bit view's registrations go as
         // well.
         MemorySystemInfo system;
         system.wow64 = true;
         ASSERT_TRUE(RemoveAllRegistrations(registry, system).empty());
       },
       "192.168.1.1", 7000, 0, kDefaultPins, "192.168.1.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Each case starts from an empty registry and empty settings files, so one case's damage
    // cannot reach the next.
    MemoryRegistry registry;
    MemoryProfileFiles profiles(system_);
    RegistrationEnvironment env{registry, profiles, system_, versions_};
    Configure(env, "10.1.2.3", kUsersLogging, kUsersPins);
    c.damage(registry, profiles);

    // A second session stands for the next start of the program: it finds what the damage left,
    // re-creates the rest and fills the settings shown.
    RegistrationSession session(env);
    DeviceSettings shown;
    EXPECT_TRUE(session.StartUp(shown).empty());
    session.CloseKeys();
    EXPECT_EQ(shown.IPAddress, c.address) << "the dialog shows the user's address";
    for (const Place& place : kPlaces) {
      // All four places are compared, not just the re-created ones, so a start-up that altered a
      // surviving registration would fail here too.
      EXPECT_EQ(Read(registry, place), Expect(place.api0404, c.address, c.port, c.logging, c.pins))
          << place.path << (place.view == RegView::Own32 ? " 32" : " 64");
    }
    EXPECT_EQ(profiles.Get(kIni, "DeviceInformation1", "IPAddress"), c.ini);
  }
}

}  // namespace
}  // namespace vorn::testing
