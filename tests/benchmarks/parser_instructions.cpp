// Parses a benchmark corpus a given number of times, with ParseResponse or
// with the reference walk, for callgrind to count the instructions:
//
//   parser_instructions single|large ours|reference ROUNDS
//
// Prints the number of responses one round parses. The difference between
// two runs' counts, divided by the extra responses, is the cost of one parse
// without the start-up (scripts/parser-instructions.sh does this). Before
// counting, both parsers must agree on every datagram of the corpus, so that
// the two do the same work.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "discovery/mdns_query.h"
#include "discovery/response_parser.h"
#include "tests/benchmarks/parser_corpus.h"
#include "tests/benchmarks/reference_walker.h"

namespace {

using vorn::testing::Corpus;
using vorn::testing::ReferenceResult;

// Keeps the compiler from dropping or hoisting a parse whose result is unused.
template <typename T>
void Keep(const T& value) {
  asm volatile("" : : "r"(&value) : "memory");
}

bool Agree(const Corpus& corpus) {
  for (std::size_t i = 0; i < corpus.datagrams.size(); ++i) {
    const std::vector<std::uint8_t>& datagram = corpus.datagrams[i];
    if (datagram.size() > vorn::kMdnsPacketSize) {
      std::fprintf(stderr, "%s #%zu: %zu bytes do not fit the receive buffer\n", corpus.name.c_str(), i,
                   datagram.size());
      return false;
    }
    const std::optional<vorn::DiscoveredDevice> ours = vorn::ParseResponse(datagram.data(), datagram.size());
    ReferenceResult reference;
    const bool found = vorn::testing::ReferenceWalk(datagram.data(), datagram.size(), &reference) != 0;
    if (!ours || !found || ours->address != reference.address ||
        ours->label != std::string_view(reference.label, reference.labelLength)) {
      std::fprintf(stderr, "%s #%zu: the parsers disagree (or found no device)\n", corpus.name.c_str(), i);
      return false;
    }
  }
  return true;
}

// One loop each, chosen once, so that a round costs the parses and the loop alone.
[[gnu::noinline]] void ParseWithOurs(const Corpus& corpus, long rounds) {
  for (long round = 0; round < rounds; ++round) {
    for (const std::vector<std::uint8_t>& datagram : corpus.datagrams) {
      Keep(vorn::ParseResponse(datagram.data(), datagram.size()));
    }
  }
}

[[gnu::noinline]] void ParseWithReference(const Corpus& corpus, long rounds) {
  for (long round = 0; round < rounds; ++round) {
    for (const std::vector<std::uint8_t>& datagram : corpus.datagrams) {
      ReferenceResult result;
      vorn::testing::ReferenceWalk(datagram.data(), datagram.size(), &result);
      Keep(result);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s single|large ours|reference ROUNDS\n", argv[0]);
    return 2;
  }
  const std::string corpusName = argv[1], parser = argv[2];
  const long rounds = std::strtol(argv[3], nullptr, 10);
  if ((corpusName != "single" && corpusName != "large") || (parser != "ours" && parser != "reference") || rounds < 0) {
    std::fprintf(stderr, "usage: %s single|large ours|reference ROUNDS\n", argv[0]);
    return 2;
  }
  const Corpus corpus = corpusName == "single" ? vorn::testing::SingleDeviceCorpus() : vorn::testing::LargeCorpus();
  if (!Agree(corpus)) return 1;

  if (parser == "ours") {
    ParseWithOurs(corpus, rounds);
  } else {
    ParseWithReference(corpus, rounds);
  }
  std::printf("%zu\n", corpus.datagrams.size());
  return 0;
}
