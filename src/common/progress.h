// Progress of long work (loading a report file, sealing or opening an envelope), and the one
// way to stop it. The work reports how much it has done of a total now and then; whoever
// listens (a progress dialog, a terminal line, a test) stops the work by throwing Cancelled
// from the listener. The work lets Cancelled pass, cleaning up on its way out as for any
// failure, so that a stopped run leaves nothing behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "errors.h"

namespace qorva {

class Progress {
 public:
  // Hears `done` of `total` (total 0: not known); may throw Cancelled.
  using Listener = std::function<void(std::uint64_t done, std::uint64_t total)>;

  Progress() = default;  // hears nothing, never stops
  Progress(std::nullptr_t) {}
  template <class F,
            class = std::enable_if_t<std::is_invocable_v<F&, std::uint64_t, std::uint64_t> &&
                                     !std::is_same_v<std::decay_t<F>, Progress>>>
  Progress(F&& listener) : listener_(std::forward<F>(listener)) {
    // A listener that answers false would never stop anything.
    static_assert(std::is_void_v<std::invoke_result_t<F&, std::uint64_t, std::uint64_t>>,
                  "a progress listener stops the work by throwing Cancelled");
  }

  // The work's report; passes on the listener's Cancelled.
  void operator()(std::uint64_t done, std::uint64_t total) const {
    if (listener_) listener_(done, total);
  }
  explicit operator bool() const { return static_cast<bool>(listener_); }

 private:
  Listener listener_;
};

}  // namespace qorva
