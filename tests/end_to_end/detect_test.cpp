// Detect in VORNConfig.exe, end to end: the program under Wine in the test's
// program namespace, the devices answering from the device namespace
// (tests/discovery/mdns_peer.py: a real python3-zeroconf responder, or crafted
// datagrams). No query leaves the namespaces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/discovery/dns_packet_builder.h"
#include "tests/discovery/malformed_datagrams.h"
#include "tests/discovery/test_network_win32.h"
#include "tests/end_to_end/program_fixture.h"

namespace vorn::testing {
namespace {

constexpr char kCaption[] = "VORN Config Utility";
constexpr char kPrompt[] = "Please power on and connect the device(s).\r\nDetect may take some time.";
constexpr char kCompleted[] = "Detect completed.\r\nPlease select the device IP address from the dropdown list.";
constexpr int kDetect = 1023, kDeviceList = 1024, kMarker = 1025;

// What Detect saw, in the order it happens. Everything starts empty or false, so a run that stops
// early, for instance because no prompt appeared, fails ExpectCompleteRun.
struct DetectRun {
  std::string prompt;
  bool disabledWhileSearching = false;
  bool markerBlinked = false;
  bool completed = false;
  bool markerHiddenAtReport = false;
  std::vector<std::string> listAtReport;
  bool enabledAfterReport = false;
};

// The list's items. Asked in the wide form: the list belongs to another
// process, and Wine hands narrow item texts across processes as wide ones.
std::vector<std::string> ListItems(HWND dialog) {
  HWND list = ::GetDlgItem(dialog, kDeviceList);
  std::vector<std::string> items;
  const int count = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::wstring text(static_cast<std::size_t>(::SendMessageW(list, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    const int length = static_cast<int>(::SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data())));
    text.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
    items.emplace_back(text.begin(), text.end());  // addresses: ASCII only
  }
  return items;
}

class DetectInProgram : public TestNetworkTest {
 protected:
  void SetUp() override {
    TestNetworkTest::SetUp();
    // A skip or a failed ASSERT in the base only returns from the base's SetUp, so it has to be
    // checked again here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    CleanMachine();
  }
  void TearDown() override {
    CleanMachine();
    TestNetworkTest::TearDown();
  }

  // Clicks Detect and answers both Info boxes as a user would.
  static DetectRun Detect(Program& program, HWND dialog) {
    DetectRun run;
    // The click must not hold up this thread, which has to find and answer the prompt that the
    // click opens.
    PostClick(dialog, kDetect);
    HWND prompt = program.WaitForWindow("Info");
    if (!prompt) return run;
    run.prompt = ControlText(prompt, 0xFFFF);
    Click(prompt, IDOK);

    // 600 polls of 50 ms make at least 30 s, which leaves room above that ceiling.
    for (int polls = 0; polls < 600; ++polls) {  // the search ends within the 20 s ceiling
      // No waiting here, so that the dialog and the marker are sampled on each round while the
      // search runs.
      HWND box = program.WaitForWindow("Info", 0);
      // Both boxes are titled "Info", so the text tells the report from a prompt that is still
      // closing.
      if (box && ControlText(box, 0xFFFF) == kCompleted) {
        run.completed = true;
        // The marker and the list are read while the report is still open, before the click lets
        // the program go on.
        run.markerHiddenAtReport = !::IsWindowVisible(::GetDlgItem(dialog, kMarker));
        run.listAtReport = ListItems(dialog);
        Click(box, IDOK);
        break;
      }
      // One sighting is enough: the flag stays set, because the marker and the dialog's state
      // change between polls.
      if (!::IsWindowEnabled(dialog)) run.disabledWhileSearching = true;
      if (::IsWindowVisible(::GetDlgItem(dialog, kMarker))) run.markerBlinked = true;
      ::Sleep(50);
    }
    // The dialog may take a moment to be enabled again after the box closes; this allows about 2
    // s.
    for (int polls = 0; polls < 100 && !run.enabledAfterReport; ++polls) {
      run.enabledAfterReport = ::IsWindowEnabled(dialog) != FALSE;
      ::Sleep(20);
    }
    return run;
  }

  static void ExpectCompleteRun(const DetectRun& run) {
    EXPECT_EQ(run.prompt, kPrompt);
    EXPECT_TRUE(run.completed);
    EXPECT_TRUE(run.disabledWhileSearching);
    EXPECT_TRUE(run.markerBlinked);
    EXPECT_TRUE(run.markerHiddenAtReport);
    EXPECT_TRUE(run.enabledAfterReport);
  }
};

TEST_F(DetectInProgram, ListsEachAddressOnceFirstSelectedAndSurvivesMalformedDatagrams) {
  const DnsPacket alpha = TypicalResponse("alpha", {10, 78, 0, 3});
  const DnsPacket beta = TypicalResponse("beta", {10, 78, 0, 20});
  ArmCrafted("multicast", WithMalformedBetween({beta, alpha, beta}, 0xFFFF));

  Program program("");
  HWND dialog = program.WaitForWindow(kCaption);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ListItems(dialog), std::vector<std::string>{"192.168.1.1"}) << "the stored address";

  const DetectRun run = Detect(program, dialog);
  ExpectCompleteRun(run);
  const std::vector<std::string> expected = {"10.78.0.20", "10.78.0.3"};
  EXPECT_EQ(run.listAtReport, expected) << "order of first arrival, not the list's sort order";
  // Read again after the report was closed, to show that closing it did not change the list.
  EXPECT_EQ(ListItems(dialog), expected);
  EXPECT_EQ(ControlText(dialog, kDeviceList), "10.78.0.20");

  // OK saves the address the search put into the field.
  Click(dialog, 1000);
  ASSERT_TRUE(program.Wait(kProgramEndWait));
  EXPECT_EQ(ReadKey(kView32, kDevice0404)->at("IPAddress"), Text("10.78.0.20"));
}

TEST_F(DetectInProgram, FindsARealResponderAndAnEmptyNetworkLeavesTheListEmpty) {
  Program program("");
  HWND dialog = program.WaitForWindow(kCaption);
  ASSERT_NE(dialog, nullptr);

  // Nothing has been armed or started on the peer yet, so this search gets no answer and must
  // still run through to its report.
  const DetectRun nothing = Detect(program, dialog);
  ExpectCompleteRun(nothing);
  EXPECT_TRUE(nothing.listAtReport.empty()) << "the stored address is gone too";
  EXPECT_EQ(ControlText(dialog, kDeviceList), "");

  // Started only now, so that the first search could not find it. The same dialog searches again,
  // which also shows that an empty result does not prevent a later one.
  StartResponder("VORN-0042", "10.78.0.42");
  const DetectRun found = Detect(program, dialog);
  ExpectCompleteRun(found);
  EXPECT_EQ(found.listAtReport, std::vector<std::string>{"10.78.0.42"});
  EXPECT_EQ(ControlText(dialog, kDeviceList), "10.78.0.42");
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(program.Wait(kProgramEndWait));
}

}  // namespace
}  // namespace vorn::testing
