/*
 * Turns the raw option texts of `set` into one RequestedChanges, or into nothing and a message.
 * CheckSetArguments takes address, logging and pins in that order and stops at the first bad text,
 * so the caller gets one problem and no half-filled result. The items of all --pins texts land in
 * one channel array, which is how a pair repeated across two options is noticed.
 */
#include "ctl/set_arguments.h"

#include "base/printable_text.h"
#include "ctl/comma_list.h"
#include "ctl/logging_words.h"
#include "settings/dotted_ipv4.h"

namespace vorn::ctl {
namespace {

std::optional<std::size_t> PinPairIndex(std::string_view name) {
  for (std::size_t i = 0; i < kPinPairCount; ++i) {
    if (name == kPinPairs[i].name) return i;
  }
  return std::nullopt;
}

// 1 to 12 in plain decimal: no sign, blank or leading zero.
std::optional<std::uint32_t> ParseChannel(std::string_view text) {
  // Two characters at most keep the sum small, and the test for '0' refuses "0" and "07" alike.
  // "12" runs 1, then 1 * 10 + 2 = 12; "13" passes the loop and fails at the range check.
  if (text.empty() || text.size() > 2 || text[0] == '0') return std::nullopt;
  std::uint32_t channel = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    channel = channel * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (channel < kFirstChannel || channel > kLastChannel) return std::nullopt;
  return channel;
}

}  // namespace

std::string PinPairNames(std::string_view last) {
  std::string names;
  for (std::size_t i = 0; i < kPinPairCount; ++i) {
    // The last name is the one where i + 1 reaches the count, so `last` = " or " gives "6-14, 3-11
    // or 12-13".
    if (i > 0) names += i + 1 == kPinPairCount ? std::string(last) : ", ";
    names += kPinPairs[i].name;
  }
  return names;
}

std::string ChannelRange() { return std::to_string(kFirstChannel) + " to " + std::to_string(kLastChannel); }

namespace {

bool AddPinItem(std::string_view item, PinChannels& channels, std::string* error) {
  // Split at the first '=': "6-14=1=2" leaves "1=2" as the channel, which ParseChannel refuses.
  const std::size_t equals = item.find('=');
  if (equals == std::string_view::npos) {
    *error = "--pins: " + InQuotes(item) + " is not PAIR=CHANNEL (e.g. 6-14=1)";
    return false;
  }
  const std::string_view pair = item.substr(0, equals);
  const std::string_view channelText = item.substr(equals + 1);
  const std::optional<std::size_t> index = PinPairIndex(pair);
  if (!index) {
    *error = "--pins: " + InQuotes(pair) + " is not a pin pair (" + PinPairNames(", ") + ")";
    return false;
  }
  const std::optional<std::uint32_t> channel = ParseChannel(channelText);
  if (!channel) {
    *error = "--pins: channel " + InQuotes(channelText) + " for " + std::string(pair) + " is not " + ChannelRange();
    return false;
  }
  // A filled slot means the pair was named before, and repeating it is refused even with the same
  // channel.
  if (channels[*index]) {
    *error = "--pins: " + std::string(pair) + " is given twice";
    return false;
  }
  channels[*index] = channel;
  return true;
}

}  // namespace

bool RequestedChanges::Empty() const {
  // Presence counts here, not the value: logging 0 (off) is a change like any other.
  if (address || logging) return false;
  for (const auto& channel : channels) {
    if (channel) return false;
  }
  return true;
}

std::optional<RequestedChanges> CheckSetArguments(const SetArgumentTexts& texts, std::string* error) {
  RequestedChanges changes;
  if (texts.address) {
    if (const std::optional<std::string> problem = DottedIPv4Problem(*texts.address)) {
      *error = "--address: " + *problem;
      return std::nullopt;
    }
    changes.address = *texts.address;
  }
  if (texts.logging) {
    std::string why;
    changes.logging = ParseLoggingArgument(*texts.logging, &why);
    if (!changes.logging) {
      *error = "--logging: " + why;
      return std::nullopt;
    }
  }
  for (const std::string& list : texts.pins) {
    for (std::string_view item : SplitAtCommas(list)) {
      if (!AddPinItem(item, changes.channels, error)) return std::nullopt;
    }
  }
  if (changes.Empty()) {
    *error = "set: nothing to set: give --address, --logging or --pins";
    return std::nullopt;
  }
  return changes;
}

}  // namespace vorn::ctl
