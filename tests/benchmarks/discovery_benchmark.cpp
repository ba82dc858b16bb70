/*
 * Times the response parser and the reference walk over the same corpora, and separately times
 * reducing a device list to its distinct addresses. Input is built before each timed loop, so its
 * cost stays out of the measurement, and results pass through DoNotOptimize so that the compiler
 * cannot drop the work. The item count is set after the loop, once the final number of iterations
 * is known, which gives rates per response or per list entry.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "discovery/address_list.h"
#include "discovery/response_parser.h"
#include "tests/benchmarks/parser_corpus.h"
#include "tests/benchmarks/reference_walker.h"
#include "tests/discovery/dns_packet_builder.h"

namespace {

using vorn::testing::Address;

void ParseTypicalResponse(benchmark::State& state) {
  const std::vector<std::uint8_t> packet = vorn::testing::TypicalResponse("VORN-0001", {10, 78, 0, 2}).Bytes();
  for (auto _ : state) {
    benchmark::DoNotOptimize(vorn::ParseResponse(packet.data(), packet.size()));
  }
  state.SetItemsProcessed(state.iterations());  // responses
}
BENCHMARK(ParseTypicalResponse);

// The corpora of scripts/parser-instructions.sh, by ParseResponse and by the
// reference walk; argument 0 is the single-device corpus, 1 the large one.
vorn::testing::Corpus CorpusOf(const benchmark::State& state) {
  return state.range(0) == 0 ? vorn::testing::SingleDeviceCorpus() : vorn::testing::LargeCorpus();
}

void ParseCorpus(benchmark::State& state) {
  const vorn::testing::Corpus corpus = CorpusOf(state);
  for (auto _ : state) {
    for (const std::vector<std::uint8_t>& datagram : corpus.datagrams) {
      benchmark::DoNotOptimize(vorn::ParseResponse(datagram.data(), datagram.size()));
    }
  }
  // One iteration parses the whole corpus, so the rate is scaled by its size: 12 datagrams for
  // argument 0 (four devices in three forms), 5 for argument 1.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(corpus.datagrams.size()));
}
BENCHMARK(ParseCorpus)->Arg(0)->Arg(1);

void ReferenceWalkCorpus(benchmark::State& state) {
  const vorn::testing::Corpus corpus = CorpusOf(state);
  for (auto _ : state) {
    for (const std::vector<std::uint8_t>& datagram : corpus.datagrams) {
      vorn::testing::ReferenceResult result;
      vorn::testing::ReferenceWalk(datagram.data(), datagram.size(), &result);
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(corpus.datagrams.size()));
}
BENCHMARK(ReferenceWalkCorpus)->Arg(0)->Arg(1);

// Every address arrives twice (once per interface that carried the query).
void UniqueAddresses(benchmark::State& state) {
  vorn::DiscoveredDevices devices;
  const auto count = static_cast<std::uint32_t>(state.range(0));
  // The second round repeats the whole list, so argument 1000 gives 2000 entries, with each
  // duplicate 1000 places behind its first occurrence.
  for (int round = 0; round < 2; ++round) {
    for (std::uint32_t i = 0; i < count; ++i) {
      // Spreading i over the lower three octets keeps addresses distinct beyond 256: i = 300
      // becomes 10.0.1.44.
      devices.push_back({Address(10, static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 8),
                                 static_cast<std::uint8_t>(i)),
                         "VORN"});
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(vorn::UniqueAddresses(devices));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(devices.size()));
}
BENCHMARK(UniqueAddresses)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
