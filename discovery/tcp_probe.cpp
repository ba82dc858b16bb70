#include "discovery/tcp_probe.h"

namespace vorn {
namespace {

// winerror.h values, so that the table needs no Windows header.
struct ErrorMeaning {
  WindowsStatus winsockError;
  ProbeResult result;
};
constexpr ErrorMeaning kErrorMeanings[] = {
    {WindowsStatus(10061), ProbeResult::Refused},   // WSAECONNREFUSED: a host answered with a reset
    {WindowsStatus(10060), ProbeResult::TimedOut},  // WSAETIMEDOUT: the stack gave up before the bound
};
// Everything else (WSAENETUNREACH, WSAEHOSTUNREACH, WSAENETDOWN, WSAEHOSTDOWN,
// WSAEADDRNOTAVAIL, ...) leaves the address unreachable from here.

}  // namespace

std::string_view ProbeResultWord(ProbeResult result) {
  switch (result) {
    case ProbeResult::Reachable:
      return "reachable";
    case ProbeResult::Refused:
      return "refused";
    case ProbeResult::TimedOut:
      return "timed out";
    case ProbeResult::Unreachable:
      return "unreachable";
  }
  return "unreachable";
}

ProbeResult ClassifyConnectError(WindowsStatus winsockError) {
  for (const ErrorMeaning& meaning : kErrorMeanings) {
    if (meaning.winsockError == winsockError) return meaning.result;
  }
  return ProbeResult::Unreachable;
}

}  // namespace vorn
