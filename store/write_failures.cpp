/*
 * Gathers the writes that failed and words them. RegistrationWrites passes each result to Record,
 * which adds failures to a list shared by reference; Add keeps a whole-key failure to one entry,
 * and the text functions build up from place to subject to full line.
 */
#include "store/write_failures.h"

#include <algorithm>

namespace vorn {

void WriteFailures::Add(WriteFailure failure) {
  // Registrations are matched by address, so two copies of one variant would count as different
  // keys.
  const auto sameKey = [&](const WriteFailure& listed) {
    return listed.registration == failure.registration && listed.value.empty();
  };
  if (failure.registration != nullptr && failure.value.empty() &&
      std::find_if(failures_.begin(), failures_.end(), sameKey) != failures_.end()) {
    return;
  }
  failures_.push_back(std::move(failure));
}

void WriteFailures::Append(WriteFailures&& more) {
  // Going through Add, rather than splicing the vectors, drops a key failure this list already
  // holds.
  for (WriteFailure& failure : more.failures_) Add(std::move(failure));
  more.failures_.clear();
}

std::string RegistrationPlace(const RegistrationVariant& variant) {
  return std::string("the API ") + variant.apiVersionText + " registration (" +
         (variant.view == RegView::Own32 ? "32" : "64") + "-bit view)";
}

std::string FailurePlace(const WriteFailure& failure) {
  return failure.registration == nullptr ? failure.file : RegistrationPlace(*failure.registration);
}

std::string FailureSubject(const WriteFailure& failure) {
  const std::string place = FailurePlace(failure);
  return failure.value.empty() ? place : "\"" + failure.value + "\" of " + place;
}

std::string DescribeFailure(const WriteFailure& failure) {
  return FailureSubject(failure) + ": Windows error " + std::to_string(failure.status.code());
}

void RegistrationWrites::Record(const char* name, RegResult result) {
  if (result.ok()) return;
  if (!key_.IsOpen()) {
    failures_.Add(WriteFailure{&variant_, {}, {}, notOpen_});
    return;
  }
  failures_.Add(WriteFailure{&variant_, {}, name, result});
}

}  // namespace vorn
