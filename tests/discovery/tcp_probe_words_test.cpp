// What the probe prints, and how Winsock's connection errors are read.

#include <gtest/gtest.h>

#include "discovery/tcp_probe.h"

namespace vorn::testing {
namespace {

TEST(ProbeResultWord, OneWordOrPhrasePerResult) {
  EXPECT_EQ(ProbeResultWord(ProbeResult::Reachable), "reachable");
  EXPECT_EQ(ProbeResultWord(ProbeResult::Refused), "refused");
  EXPECT_EQ(ProbeResultWord(ProbeResult::TimedOut), "timed out");
  EXPECT_EQ(ProbeResultWord(ProbeResult::Unreachable), "unreachable");
}

TEST(ClassifyConnectError, RefusalTimeOutOrUnreachable) {
  const struct {
    int error;
    ProbeResult result;
  } cases[] = {
      {10061, ProbeResult::Refused},      // WSAECONNREFUSED
      {10060, ProbeResult::TimedOut},     // WSAETIMEDOUT
      {10051, ProbeResult::Unreachable},  // WSAENETUNREACH
      {10065, ProbeResult::Unreachable},  // WSAEHOSTUNREACH
      {10050, ProbeResult::Unreachable},  // WSAENETDOWN
      {10049, ProbeResult::Unreachable},  // WSAEADDRNOTAVAIL
      {10013, ProbeResult::Unreachable},  // WSAEACCES: a firewall's refusal to send
      {0, ProbeResult::Unreachable},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyConnectError(WindowsStatus(c.error)), c.result) << c.error;
}

}  // namespace
}  // namespace vorn::testing
